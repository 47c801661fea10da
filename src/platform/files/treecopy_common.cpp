// What both tree-copy engines say and decide alike.
#include "platform/files/treecopy_parts.h"

#include <cerrno>

#include "platform/interp/builtin_support.h"
#include "platform/interp/interp.h"
#include "platform/interp/questions.h"

// Turns the outcomes of a copy, move or removal into user messages and flags on the shared
// TreeCopy job. The return value settles the current entry, while job.failed ends the whole walk.
// A declined or changed file sets a flag of its own and leaves failed clear, so the next entry
// still gets its turn.
BuiltinFaults builtinFaults;

void ReportFailure(const std::string& systemPath, int error) {
  InterpError(ShownPath(systemPath) + " - " + ErrorText(error));
}

bool Fail(TreeCopy& job, const std::string& systemPath, int error) {
  ReportFailure(systemPath, error);
  job.failed = true;
  return false;
}

bool Stopped(TreeCopy& job) {
  // failed is set as well, because the way back up through the folders tests that flag.
  job.stopped = true;
  job.failed = true;
  return false;
}

const char* CyclicCopyText() { return Say("Kan geen cyclische kopie uitvoeren.", "Cannot perform a cyclic copy."); }

bool SkipSpecial(TreeCopy& job, const std::string& systemPath) {
  if (job.wholeOrNothing) {
    InterpError(ShownPath(systemPath) + " - " +
                Say("geen gewoon bestand, niet verplaatst.", "not a regular file, not moved."));
    job.failed = true;
    return false;
  }
  InterpError(ShownPath(systemPath) + " - " +
              Say("geen gewoon bestand, overgeslagen.", "not a regular file, skipped."));
  return true;
}

void ListCopied(TreeCopy& job, const std::string& shownRelative) {
  // Counted even when quiet: CopyFolderInto compares the count before and after to see whether a
  // folder it made stayed empty.
  ++job.filesCopied;
  if (!job.listNames || !job.out) return;
  std::string shown = job.shownSource;
  if (!shownRelative.empty()) {
    // "D:\" and "a.txt" give "D:\a.txt", "D:\x" gives "D:\x\a.txt".
    if (!shown.empty() && !EndsInSeparator(shown)) shown += '\\';
    shown += shownRelative;
  }
  *job.out += shown + "\r\n";
}

bool MayReplaceTarget(TreeCopy& job, bool sameFile, bool targetIsFolder, bool readOnly, const std::string& dstPath) {
  // The POSIX engine compares device and inode, so another hard link to the source is refused too.
  if (sameFile) {
    InterpError(Say("Het bestand kan niet op zichzelf worden gekopieerd.",
                    "The file cannot be copied onto itself."));
    job.failed = true;
    return false;
  }
  if (targetIsFolder) return Fail(job, dstPath, EISDIR);
  if (job.askOverwrite && !job.overwriteAll && job.answers && job.out &&
      !AskOverwrite(*job.answers, *job.out, ShownPath(dstPath), job.overwriteAll)) {
    job.declined = true;
    return false;
  }
  // Tested after the question, so a yes to overwriting does not override read-only.
  if (readOnly && !job.overwriteReadOnly) return Fail(job, dstPath, EACCES);
  return true;
}

void ReportChangedWhileCopied(TreeCopy& job, const std::string& systemPath) {
  // failed stays clear, so a folder copy goes on with its next entry.
  job.incomplete = true;
  if (!job.wholeOrNothing) {
    InterpError(ShownPath(systemPath) + " - " +
                Say("gewijzigd tijdens het kopi\x89ren.", "changed while being copied."));
  }
}

void ReportChangedSinceMoved(const std::string& systemPath) {
  InterpError(ShownPath(systemPath) + " - " +
              Say("gewijzigd tijdens het verplaatsen; het bestand blijft staan.",
                  "changed while being moved; the file stays."));
}

void ReportMountStays(const std::string& systemPath) {
  InterpError(ShownPath(systemPath) + " - " +
              Say("Hier is een ander volume gekoppeld; de map blijft staan.",
                  "Another volume is mounted here; the folder stays."));
}
