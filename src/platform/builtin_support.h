// Internal to the file built-ins (dir, copy, xcopy, move, rd, md, attrib,
// label, chkdsk, start and external programs): the pieces they share.
//
// Every walk through a tree (xcopy /e, a move across file systems, rd /s,
// dir /s) goes from folder handle to folder handle (OpenFolderAt,
// ReadFolder), so no depth of tree is too deep, and no link below the entry
// the user named is ever followed. Only an entry that has really gone
// (ENOENT) is passed over; any other failure stops the job with the
// interpreter's message. Only regular files are ever opened for reading,
// and a file copy gets its name only once it is whole.
//
//     Answers answers = QuestionsFrom(input);
//     TreeCopy job;
//     job.recurse = true;
//     job.answers = &answers;
//     job.out = &out;
//     CopyEntry(job, "/data/Foto", "/mnt/d/Foto");
//     out += CountLine(job.filesCopied, "bestand(en) gekopieerd.", "File(s) copied.");
//     if (!job.failed) RemoveTree("/data/Foto");
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/interp.h"

// What the test machine cannot produce on demand: a file system without
// unnamed files (O_TMPFILE); tmpfs and ramfs, which a test can mount, both
// have them. Tests switch it on; the program never does.
struct BuiltinFaults {
  bool noUnnamedFiles = false;
};
extern BuiltinFaults builtinFaults;

// A descriptor that is closed when it goes out of scope, so that a walk
// left early (or a question unwound by a test's key script) leaves none open.
struct Handle {
  int fd = -1;
  Handle() = default;
  explicit Handle(int descriptor) : fd(descriptor) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (fd >= 0) close(fd);
  }
};

// Opens the folder name inside the open folder parentFd without following a
// link; -1 with errno set.
int OpenFolderAt(int parentFd, const std::string& name);
// An entry of a folder as its directory entry gives it: the name and the
// kind (DT_DIR, DT_REG, DT_LNK, ... or DT_UNKNOWN).
struct FolderItem {
  std::string name;
  unsigned char type;
};
// The entries of an open folder, "." and ".." left out; false with errno
// set when the folder cannot be read to its end.
bool ReadFolder(int folderFd, std::vector<FolderItem>& items);
// A path for the calls that take only paths (extended attributes), naming
// the entry of an open folder however deep that folder lies; folderPath is
// used where the system offers no such names.
std::string HandlePath(int folderFd, const std::string& folderPath, const std::string& name);
// True when the folder name (entry its lstat) in the open folder parentFd is
// the root of another mount than the folder holding it: a removal stops
// there, since the files beyond belong to another file system.
bool IsMountRoot(int parentFd, const std::string& name, const struct stat& entry);

// The answers a command reads to its questions. When its standard input is
// redirected or piped, they are the lines of that input (an exhausted input
// answers "", and an empty answer means No); otherwise each question is
// asked on the console at the cursor and answered on the keyboard.
struct Answers {
  const std::string& text;
  std::size_t position = 0;
  bool keyboard = false;
};
// The answers for the built-in now running, with the input it was given.
Answers QuestionsFrom(const std::string& input);
std::string NextAnswer(Answers& answers);
// True while answers are left: a question asked once more must stop when
// the input has ended.
bool InputLeft(const Answers& answers);
// Asks one question: on the console with the answer from the keyboard, or
// on standard output with the next line of the input. False when no answer
// can come (Escape, or the input ended before the question).
bool Ask(Answers& answers, std::string& out, const std::string& question, std::string& answer);
// Asks whether the file shownTarget may be replaced: true for yes (J or Y),
// and sets all for "Alle"/"All"; No (N), an empty answer or Escape is false.
// Another answer is asked again.
bool AskOverwrite(Answers& answers, std::string& out, const std::string& shownTarget, bool& all);
// Asks a yes/no question (j/n in Dutch, y/n in English) on standard output;
// false when the input ends first.
bool AskYesNo(Answers& answers, std::string& out, const std::string& question);

// False, with the message given, when a switch is not one of known.
bool KnownSwitches(const Switches& parsed, std::initializer_list<const char*> known,
                   const char* dutchMessage = "Ongeldige parameter - /",
                   const char* englishMessage = "Invalid switch - /");

// "        1 bestand(en) gekopieerd." and its relatives: the count right-aligned
// in nine columns, then the text.
std::string CountLine(int count, const char* dutchWords, const char* englishWords);

// The interpreter's words for a failed system call.
std::string ErrorText(int error);
// The usual messages, in the interpreter's words.
const char* FileNotFoundText();
const char* PathNotFoundText();
const char* SyntaxErrorText();
const char* BadNameText();

// How the user sees an entry in a message: its Windows path, or at least its
// shown name when it lies outside every drive.
std::string ShownPath(const std::string& posixPath);

// The last component of a POSIX path and the folder before it ("/" for a
// top-level entry).
std::string BaseName(const std::string& posixPath);
std::string ParentPath(const std::string& posixPath);
std::string JoinPath(const std::string& folder, const std::string& name);
// A typed Windows path cut before its last name ("D:\X\", "D:", "" for a
// bare name) and that name ("" for a root); separators at the end are
// passed over.
void SplitLastName(const std::string& winPath, std::string& folder, std::string& name);
// The real name a typed last name stands for when it is the source's shown
// form holding '?' ("??.txt" for "文件.txt"), or that form with the copy mark
// ("??(Kopie).txt"); "" otherwise.
std::string RealNameFor(const std::string& typedName, const std::string& srcPath);
// True unless a typed name holds a character Windows forbids in names
// (* ? " < > | : and the control characters): no new entry may be made with
// one, so that none can show like a neighbour.
bool NameAllowed(const std::string& typedName);
// The existing entry a typed destination names. Its last name is taken
// exactly, as for any entry a command may replace; only a folder that
// merely takes the source in under the source's own name (entersFolder)
// may also be found case-blind. False when there is none.
bool FindDestination(const std::string& destination, bool entersFolder, std::string& posixPath);
// The entry a typed destination of copy, xcopy or move names. A last name
// RealNameFor maps stands for that real name; otherwise an existing entry is
// found by FindDestination (a folder entered), and a new name is taken as
// typed. exists tells which. False, with the message given, when
// the folder before the last name is missing or a new name is forbidden.
bool ResolveDestination(const std::string& destination, const std::string& srcPath, std::string& posixPath,
                        bool& exists);
// Where a copy or move of srcPath to the typed destination lands: inside an
// existing folder under the source's own name, else the destination itself.
// False, with the message given, when it cannot.
bool LandingPath(const std::string& destination, const std::string& srcPath, std::string& landing);
// The same for a destination ResolveDestination has resolved already.
bool LandingIn(const std::string& destination, const std::string& srcPath, const std::string& destPath,
               bool exists, std::string& landing);
// True when the Windows path names a folder by its form ("D:\", "x\").
bool EndsInSeparator(const std::string& winPath);
// True when inner is outer or lies inside it, comparing resolved folders.
bool IsInsideOrSame(const std::string& inner, const std::string& outer);

// True for "/" and for the root of a mapped drive: never moved or removed.
bool IsDriveRoot(const std::string& posixPath);

// rename(2); noReplace refuses to replace an existing target (EEXIST).
int RenameEntry(const std::string& from, const std::string& to, bool noReplace);

// A copy of one entry or a whole tree. Links are copied as links and never
// entered; FIFOs, sockets and devices are never opened. A walk goes into
// folders that are other mounts: a copy must be whole.
struct TreeCopy {
  bool recurse = false;            // into subfolders (/s, /e)
  bool emptyFolders = true;        // /e: make folders that get no file
  bool hidden = true;              // /h: hidden and system entries too
  bool overwriteReadOnly = false;  // /r
  bool keepReadOnly = true;        // /k; without it copies are writable
  bool askOverwrite = false;       // no /y: ask before replacing a file
  bool listNames = false;          // no /q: one line per file copied
  bool wholeOrNothing = false;     // move: any entry not copied fails the job
  bool syncData = false;           // move: data on disk before the source goes
  bool followNamedLink = true;     // a named link to a folder stands for the folder
  std::string shownSource;         // the source as typed, for listed names
  Answers* answers = nullptr;
  std::string* out = nullptr;
  bool overwriteAll = false;
  // Folders whose stale scratch files were looked for in this job.
  std::set<std::pair<dev_t, ino_t>> swept;
  // Results.
  bool madeTop = false;   // the folder named as the destination was made by this job
  int filesCopied = 0;
  bool failed = false;    // a message was given and the job stopped
  bool declined = false;  // an overwrite was answered No
};
// Copies the entry srcPath (file, link or folder) to dstPath. A folder's
// content goes into dstPath, made when missing. A file reaches its name
// only when it is whole, and replaces an existing one in one step.
bool CopyEntry(TreeCopy& job, const std::string& srcPath, const std::string& dstPath);

// Removes an entry and, for a folder, everything in it, never following a
// link; read-only files and folders go too. A folder that is another mount
// stays, with all it holds, and is named in a message. Reports what could
// not be removed and returns false then.
bool RemoveTree(const std::string& posixPath);

// Makes the folder winPath and any missing folders before it. existed tells
// that the last one was already there. posixPath is the folder's POSIX path.
// lastName, when given, is the real name of the last folder (RealNameFor).
// A new folder whose name is forbidden is refused with
// the message.
bool MakeFolders(const std::string& winPath, std::string& posixPath, bool& existed,
                 const std::string& lastName = "");
