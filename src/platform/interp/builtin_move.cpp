// move: a rename where it can be one. Across file systems the entry is
// copied whole first and the source removed only after the copy is complete;
// a copy that fails is removed again and the source stays as it was. The
// removal leaves a folder that is another mount, with what it holds, and
// any file that changed since it was copied.
// Replacing a file takes an answer (or /y).
#include <cerrno>

#include "platform/interp/builtin_support.h"
#include "platform/files/files.h"
#include "platform/interp/interp.h"
#include "platform/files/paths.h"
#include "platform/interp/progress.h"

namespace {

bool MoveAcrossFileSystems(const std::string& srcPath, const std::string& landing) {
  static const std::string noInput;
  Answers none{noInput};
  TreeCopy job;
  job.recurse = true;
  job.overwriteReadOnly = true;  // asked and checked before
  job.wholeOrNothing = true;
  job.syncData = true;
  job.followNamedLink = false;
  job.answers = &none;
  CopyEntry(job, srcPath, landing);
  if (job.stopped) {
    // Stopped by the user: what is whole at the destination stays there and
    // its source goes; everything else keeps its source.
    RemoveMovedSource(job, srcPath, landing);
    InterpError(StoppedText(job.filesCopied, "verplaatst", "moved"));
    return false;
  }
  if (job.failed) {
    // A file never reaches its name half done; a folder this job made is
    // all partial copy.
    if (job.madeTop) RemoveTree(landing);
    return false;
  }
  // The entry is safe at its new place now. A file that was written to
  // while it was copied stays where it was, and its copy goes: the copy
  // would lack what was written. What cannot be removed of the source is
  // reported and stays, and the move is not counted.
  if (builtinFaults.beforeSourceRemoved) builtinFaults.beforeSourceRemoved();
  return RemoveMovedSource(job, srcPath, landing);
}

}  // namespace

int BuiltinMove(const std::vector<Word>& args, const std::string& input, std::string& out) {
  if (WorkStopped()) return 1;  // the user stopped the group of commands this one belongs to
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
  EntryLook src;
  if (!ResolveExact(source, srcPath) || !LookAtEntry(srcPath, src)) {
    InterpError(FileNotFoundText());
    return 1;
  }
  bool folder = src.folder;
  const char* dutchWords = folder ? "map(pen) verplaatst." : "bestand(en) verplaatst.";
  const char* englishWords = folder ? "dir(s) moved." : "file(s) moved.";
  if (folder && IsDriveRoot(srcPath)) {
    InterpError(ErrorText(EACCES));
    return 1;
  }

  std::string landing;
  std::string destPath;
  bool destExists = false;
  EntryLook dest;
  if (!ResolveDestination(destination, srcPath, destPath, destExists)) return 1;
  if (destExists && LookAtEntry(destPath, dest) && SameEntry(dest, src)) {
    // The entry itself, a folder found case-blind or by its shown name: the move can
    // only change the case of its name, and a '?' never goes into a name.
    std::string destFolder, typedName;
    SplitLastName(destination, destFolder, typedName);
    landing = NameAllowed(typedName) ? JoinPath(ParentPath(destPath), Cp850ToUtf8(typedName)) : destPath;
    if (landing != srcPath && RenameEntry(srcPath, landing, true) != 0) {
      InterpError(ErrorText(errno));
      return 1;
    }
    out += CountLine(1, dutchWords, englishWords);
    return 0;
  }
  if (!LandingIn(destination, srcPath, destPath, destExists, landing)) return 1;

  bool replace = false;
  EntryLook existing;
  if (LookAtEntry(landing, existing)) {
    if (SameEntry(existing, src)) {
      // Moved into the folder it is in; where the system finds names
      // case-blind, a new case of the name alone also arrives here.
      if (RenamesOnlyTheCase(srcPath, landing) && RenameEntry(srcPath, landing, true) != 0) {
        InterpError(ErrorText(errno));
        out += CountLine(0, dutchWords, englishWords);
        return 1;
      }
      out += CountLine(1, dutchWords, englishWords);
      return 0;
    }
    if (folder || existing.folder) {
      InterpError(ErrorText(EACCES));
      out += CountLine(0, dutchWords, englishWords);
      return 1;
    }
    Answers answers = QuestionsFrom(input);
    bool all = false;
    if (askOverwrite && !AskOverwrite(answers, out, ShownPath(landing), all)) {
      out += CountLine(0, dutchWords, englishWords);
      return 1;
    }
    if (!existing.writable) {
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
  bool moved = MoveAcrossFileSystems(srcPath, landing);
  out += CountLine(moved ? 1 : 0, dutchWords, englishWords);
  return moved ? 0 : 1;
}
