// copy and xcopy. Names are never patterns: the program quotes every name,
// and a "*" or "?" in it is part of the name on this file system. A file is
// replaced only on an answer (or /y), and a new entry never takes a name
// Windows forbids.
#include <cerrno>

#include "platform/interp/builtin_support.h"
#include "platform/files/files.h"
#include "platform/interp/interp.h"
#include "platform/files/paths.h"
#include "platform/interp/progress.h"

namespace {

// xcopy's question when the destination of a copy does not exist yet; true
// when the answer makes it a folder. An answer for a file sets asFile.
bool AskFolderOrFile(Answers& answers, std::string& out, const std::string& destination, bool& asFile) {
  char folderLetter = EnglishOutput() ? 'd' : 'm';
  char fileLetter = EnglishOutput() ? 'f' : 'b';
  asFile = false;
  std::string question =
      Say("Geeft ", "Does ") + destination +
      Say(" een bestandsnaam\r\nof mapnaam op het doel op\r\n(B = bestand, M = map)? ",
          " specify a file name\r\nor directory name on the target\r\n(F = file, D = directory)? ");
  std::string answer;
  while (Ask(answers, out, question, std::string{folderLetter, fileLetter}, answer)) {
    char letter = answer.empty() ? 0 : static_cast<char>(answer[0] | 0x20);
    if (letter == folderLetter) return true;
    if (letter == fileLetter) {
      asFile = true;
      return false;
    }
  }
  return false;
}

// True when the destination, existing or still to be made, lies in the
// source folder: the copy would never end.
bool LandsInside(const std::string& destination, const std::string& srcPath) {
  std::string path = destination;
  std::string posixPath;
  while (!ResolveExisting(path, posixPath)) {
    std::size_t before = path.size();
    while (EndsInSeparator(path)) path.pop_back();
    std::size_t cut = path.find_last_of("\\/:");
    if (cut == std::string::npos) {
      path = CurrentFolder();
      if (!ResolveExisting(path, posixPath)) return false;
      break;
    }
    path.resize(cut + 1);
    if (path.size() >= before) return false;  // an unmapped drive
  }
  return LiesInside(posixPath, srcPath);
}

}  // namespace

int BuiltinCopy(const std::vector<Word>& args, const std::string& input, std::string& out) {
  if (WorkStopped()) return 1;  // the user stopped the group of commands this one belongs to
  Switches parsed = ParseSwitches(args);
  if (!KnownSwitches(parsed, {"y", "-y", "a", "b", "v", "d", "z", "l", "n"})) return 1;
  if (parsed.names.empty() || parsed.names.size() > 2) {
    InterpError(SyntaxErrorText());
    return 1;
  }
  const std::string& source = parsed.names[0];
  std::string destination = parsed.names.size() == 2 ? parsed.names[1] : CurrentFolder();
  Answers answers = QuestionsFrom(input);
  TreeCopy job;
  job.askOverwrite = !HasSwitch(parsed, "y") || HasSwitch(parsed, "-y");
  job.answers = &answers;
  job.out = &out;
  job.shownSource = source;

  std::string srcPath;
  if (!ResolveExisting(source, srcPath)) {
    InterpError(FileNotFoundText());
  } else if (IsFolder(srcPath)) {
    // A folder as the source stands for the files in it, as a pattern would.
    std::string destPath;
    if (!FindDestination(destination, false, destPath) || !IsFolder(destPath)) {
      InterpError(PathNotFoundText());
    } else {
      job.hidden = false;
      job.listNames = true;
      CopyEntry(job, srcPath, destPath);
    }
  } else {
    std::string landing;
    if (LandingPath(destination, srcPath, landing)) CopyEntry(job, srcPath, landing);
  }
  if (job.stopped) InterpError(StoppedText(job.filesCopied, "gekopieerd", "copied"));
  out += CountLine(job.filesCopied, "bestand(en) gekopieerd.", "file(s) copied.");
  return job.filesCopied > 0 && !job.failed ? 0 : 1;
}

int BuiltinXcopy(const std::vector<Word>& args, const std::string& input, std::string& out) {
  if (WorkStopped()) return 4;  // the user stopped the group of commands this one belongs to
  Switches parsed = ParseSwitches(args);
  if (!KnownSwitches(parsed, {"e", "s", "i", "q", "h", "r", "k", "y", "-y", "c", "f"})) return 4;
  if (parsed.names.empty() || parsed.names.size() > 2) {
    InterpError(Say("Ongeldig aantal parameters", "Invalid number of parameters"));
    return 4;
  }
  const std::string& source = parsed.names[0];
  std::string destination = parsed.names.size() == 2 ? parsed.names[1] : CurrentFolder();
  Answers answers = QuestionsFrom(input);
  TreeCopy job;
  job.recurse = HasSwitch(parsed, "s") || HasSwitch(parsed, "e");
  job.emptyFolders = HasSwitch(parsed, "e");
  job.hidden = HasSwitch(parsed, "h");
  job.overwriteReadOnly = HasSwitch(parsed, "r");
  job.keepReadOnly = HasSwitch(parsed, "k");
  job.askOverwrite = !HasSwitch(parsed, "y") || HasSwitch(parsed, "-y");
  job.listNames = !HasSwitch(parsed, "q");
  job.answers = &answers;
  job.out = &out;
  job.shownSource = source;

  std::string srcPath;
  bool found = ResolveExisting(source, srcPath);
  if (found && !job.hidden && !IsFolder(srcPath) && (ReadAttributes(srcPath) & (ATTR_HIDDEN | ATTR_SYSTEM)))
    found = false;
  if (!found) {
    InterpError(Say("Bestand niet gevonden - ", "File not found - ") + source);
    out += CountLine(0, "bestand(en) gekopieerd.", "File(s) copied.");
    return 4;
  }

  if (IsFolder(srcPath) && LandsInside(destination, srcPath)) {
    InterpError(Say("Kan geen cyclische kopie uitvoeren.", "Cannot perform a cyclic copy."));
    out += CountLine(0, "bestand(en) gekopieerd.", "File(s) copied.");
    return 4;
  }
  // A destination that is the source's shown name stands for its real one.
  std::string destFolder, destName;
  SplitLastName(destination, destFolder, destName);
  std::string realName = RealNameFor(destName, srcPath);
  std::string destPath;
  bool destExists = false;
  if (realName.empty()) {
    destExists = FindDestination(destination, !IsFolder(srcPath), destPath);
  } else if (ResolveExisting(destFolder.empty() ? "." : destFolder, destPath)) {
    destPath = JoinPath(destPath, realName);
    destExists = SystemEntryExists(destPath);
  }
  bool destIsFolder = destExists && IsFolder(destPath);
  bool ready = true;
  if (!destExists) {
    bool asFile = false;
    bool makeFolder = EndsInSeparator(destination) || (IsFolder(srcPath) && HasSwitch(parsed, "i")) ||
                      AskFolderOrFile(answers, out, destination, asFile);
    bool existed = false;
    if (makeFolder && realName.empty() && destName != "." && destName != ".." && !destName.empty() &&
        !NameAllowed(destName)) {
      InterpError(BadNameText());
      ready = false;
    } else if (makeFolder) {
      // The last folder by its exact name: one that only shows alike in
      // another case is another folder, whose files are not replaced.
      bool plainName = !destName.empty() && destName != "." && destName != "..";
      std::string lastName = realName.empty() && plainName ? Cp850ToUtf8(destName) : realName;
      ready = destIsFolder = MakeFolders(destination, destPath, existed, lastName);
      if (ready && !existed && IsFolder(srcPath)) KeepFolderOwner(srcPath, destPath);
    } else if (asFile && !IsFolder(srcPath)) {
      ready = ResolveDestination(destination, srcPath, destPath, existed);
    } else {
      ready = false;
    }
  }

  if (ready && IsFolder(srcPath)) {
    if (!destIsFolder) {
      InterpError(ErrorText(EEXIST));
    } else {
      CopyEntry(job, srcPath, destPath);
    }
  } else if (ready) {
    std::string landing = destIsFolder ? JoinPath(destPath, BaseName(srcPath)) : destPath;
    CopyEntry(job, srcPath, landing);
  }
  if (job.stopped) InterpError(StoppedText(job.filesCopied, "gekopieerd", "copied"));
  out += CountLine(job.filesCopied, "bestand(en) gekopieerd.", "File(s) copied.");
  return job.failed || job.incomplete || !ready ? 4 : 0;
}
