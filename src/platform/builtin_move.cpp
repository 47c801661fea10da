// move: a rename where it can be one. Across file systems the entry is
// copied whole first and the source removed only after the copy is complete;
// a copy that fails is removed again and the source stays as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/builtin_support.h"
#include "platform/files.h"
#include "platform/interp.h"
#include "platform/paths.h"

namespace {

bool SameEntry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The last component as typed, in the file system's encoding.
std::string TypedLastName(const std::string& winPath) {
  std::string path = winPath;
  while (EndsInSeparator(path)) path.pop_back();
  std::size_t cut = path.find_last_of("\\/:");
  return Cp850ToUtf8(cut == std::string::npos ? path : path.substr(cut + 1));
}

bool MoveAcrossFileSystems(const std::string& srcPath, const struct stat& source, const std::string& landing) {
  static const std::string noInput;
  Answers none{noInput};
  TreeCopy job;
  job.recurse = true;
  job.overwriteReadOnly = true;  // asked and checked before
  job.wholeOrNothing = true;
  job.syncData = true;
  job.followNamedLink = false;
  job.answers = &none;
  CopyEntry(job, srcPath, landing, "");
  if (job.failed) {
    // A file is built beside its target and never reaches it half done; a
    // folder did not exist before, so all of it is the partial copy.
    struct stat left;
    if (S_ISDIR(source.st_mode) && lstat(landing.c_str(), &left) == 0 && S_ISDIR(left.st_mode)) RemoveTree(landing);
    return false;
  }
  // The entry is safe at its new place now; what cannot be removed of the
  // source is reported and stays.
  if (S_ISDIR(source.st_mode)) {
    RemoveTree(srcPath);
  } else if (unlink(srcPath.c_str()) != 0) {
    InterpError(ErrorText(errno));
  }
  return true;
}

}  // namespace

int BuiltinMove(const std::vector<Word>& args, const std::string& input, std::string& out) {
  Switches parsed = ParseSwitches(args);
  if (!KnownSwitches(parsed, {"y", "-y"})) return 1;
  if (parsed.names.empty() || parsed.names.size() > 2) {
    InterpError(SyntaxErrorText());
    return 1;
  }
  const std::string& source = parsed.names[0];
  std::string destination = parsed.names.size() == 2 ? parsed.names[1] : CurrentFolder();
  bool askOverwrite = !HasSwitch(parsed, "y") || HasSwitch(parsed, "-y");

  std::string srcPath;
  struct stat src;
  if (!ResolveExisting(source, srcPath) || lstat(srcPath.c_str(), &src) != 0) {
    InterpError(FileNotFoundText());
    return 1;
  }
  bool folder = S_ISDIR(src.st_mode);
  const char* dutchWords = folder ? "map(pen) verplaatst." : "bestand(en) verplaatst.";
  const char* englishWords = folder ? "dir(s) moved." : "file(s) moved.";
  if (folder && IsDriveRoot(srcPath)) {
    InterpError(ErrorText(EACCES));
    return 1;
  }

  std::string landing;
  std::string destPath;
  struct stat dest;
  if (ResolveExisting(destination, destPath) && lstat(destPath.c_str(), &dest) == 0 && SameEntry(dest, src)) {
    // The entry itself, found case-blind: the move can only change the case of its name.
    landing = JoinPath(ParentPath(destPath), TypedLastName(destination));
    if (landing != srcPath && RenameEntry(srcPath, landing, true) != 0) {
      InterpError(ErrorText(errno));
      return 1;
    }
    out += CountLine(1, dutchWords, englishWords);
    return 0;
  }
  if (!LandingPath(destination, srcPath, landing)) return 1;

  bool replace = false;
  struct stat existing;
  if (lstat(landing.c_str(), &existing) == 0) {
    if (SameEntry(existing, src)) {  // moved into the folder it is in
      out += CountLine(1, dutchWords, englishWords);
      return 0;
    }
    if (folder || S_ISDIR(existing.st_mode)) {
      InterpError(ErrorText(EACCES));
      out += CountLine(0, dutchWords, englishWords);
      return 1;
    }
    Answers answers{input};
    bool all = false;
    if (askOverwrite && !AskOverwrite(answers, out, ShownPath(landing), all)) {
      out += CountLine(0, dutchWords, englishWords);
      return 1;
    }
    if (!S_ISLNK(existing.st_mode) && (ReadAttributes(landing) & ATTR_READ_ONLY)) {
      InterpError(ErrorText(EACCES));
      out += CountLine(0, dutchWords, englishWords);
      return 1;
    }
    replace = true;
  }
  if (folder && IsInsideOrSame(ParentPath(landing), srcPath)) {
    InterpError(Say("Een map kan niet naar zichzelf of een eigen submap worden verplaatst.",
                    "A folder cannot be moved into itself or one of its subfolders."));
    out += CountLine(0, dutchWords, englishWords);
    return 1;
  }

  if (RenameEntry(srcPath, landing, !replace) == 0) {
    out += CountLine(1, dutchWords, englishWords);
    return 0;
  }
  if (errno != EXDEV) {
    InterpError(ErrorText(errno));
    out += CountLine(0, dutchWords, englishWords);
    return 1;
  }
  bool moved = MoveAcrossFileSystems(srcPath, src, landing);
  out += CountLine(moved ? 1 : 0, dutchWords, englishWords);
  return moved ? 0 : 1;
}
