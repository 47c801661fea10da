// rd and md over the file services. rd never follows a link: a link to a
// folder is removed as the link, and a tree is removed entry by entry from
// folder handle to folder handle (RemoveTree).
#include <cerrno>

#include "platform/interp/builtin_support.h"
#include "platform/interp/interp.h"
#include "platform/files/paths.h"
#include "platform/interp/progress.h"

namespace {

const char* InvalidFolderText() {
  return Say("De mapnaam is ongeldig.", "The directory name is invalid.");
}

}  // namespace

int BuiltinRd(const std::vector<Word>& args, const std::string& input, std::string& out) {
  Switches parsed = ParseSwitches(args);
  if (!KnownSwitches(parsed, {"s", "q"})) return 1;
  if (parsed.names.empty()) {
    InterpError(SyntaxErrorText());
    return 1;
  }
  bool tree = HasSwitch(parsed, "s");
  Answers answers{input};
  int status = 0;
  for (const std::string& name : parsed.names) {
    std::string posixPath;
    EntryKind kind = ENTRY_NONE;
    if (!ResolveExact(name, posixPath) || (kind = KindOfEntry(posixPath)) == ENTRY_NONE) {
      InterpError(FileNotFoundText());
      status = 1;
      continue;
    }
    if (kind == ENTRY_LINK_TO_FOLDER) {
      // A link to a folder goes as the link; what it points at stays whole.
      if (!RemoveLink(posixPath)) {
        InterpError(ErrorText(errno));
        status = 1;
      }
      continue;
    }
    if (kind != ENTRY_FOLDER) {
      InterpError(InvalidFolderText());
      status = 1;
      continue;
    }
    if (IsDriveRoot(posixPath)) {
      InterpError(ErrorText(EACCES));
      status = 1;
      continue;
    }
    if (!tree) {
      if (!RemoveEmptyFolder(posixPath)) {
        InterpError(ErrorText(errno));
        status = 1;
      }
      continue;
    }
    if (!HasSwitch(parsed, "q") &&
        !AskYesNo(answers, out, name + Say(", Weet u het zeker (J/N)? ", ", Are you sure (Y/N)? ")))
      continue;
    WorkCount(posixPath, true, false);
    if (!RemoveTree(posixPath)) status = 1;
  }
  return status;
}

int BuiltinMd(const std::vector<Word>& args, const std::string&, std::string&) {
  Switches parsed = ParseSwitches(args);
  if (!KnownSwitches(parsed, {})) return 1;
  if (parsed.names.empty()) {
    InterpError(SyntaxErrorText());
    return 1;
  }
  int status = 0;
  for (const std::string& name : parsed.names) {
    std::string posixPath;
    bool existed = false;
    if (name.find_first_not_of(' ') == std::string::npos) {
      InterpError(SyntaxErrorText());
      status = 1;
    } else if (!MakeFolders(name, posixPath, existed)) {
      status = 1;
    } else if (existed) {
      InterpError(Say("Er bestaat al een submap of bestand ", "A subdirectory or file ") + name +
                  Say(".", " already exists."));
      status = 1;
    }
  }
  return status;
}
