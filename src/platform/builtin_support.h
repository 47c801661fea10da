// Internal to the file built-ins (copy, xcopy, move, rd, md, attrib, label,
// chkdsk, start and external programs): the pieces they share. No walk
// follows a link below the entry the user named (removal goes through folder
// descriptors opened without following), so that no link can lead a copy or
// a removal outside the tree the user pointed at; only regular files are
// ever opened for reading.
//
//     Answers answers{input};
//     TreeCopy job;
//     job.recurse = true;
//     job.answers = &answers;
//     job.out = &out;
//     CopyEntry(job, "/data/Foto", "/mnt/d/Foto", "");
//     out += CountLine(job.filesCopied, "bestand(en) gekopieerd.", "File(s) copied.");
//     if (!job.failed) RemoveTree("/data/Foto");
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/interp.h"

// Faults the test machine cannot produce on demand: a second file system and
// a full disk. Tests switch them on; the program never does.
struct BuiltinFaults {
  bool renameCrossDevice = false;  // every rename of move reports EXDEV
  std::int64_t spaceLeft = -1;     // bytes still writable by copies; -1: no limit
};
extern BuiltinFaults builtinFaults;

// The answers a command reads from its standard input, one line each; an
// exhausted input answers "" (the program feeds no answers to copy and move,
// so an empty answer must mean No).
struct Answers {
  const std::string& text;
  std::size_t position = 0;
};
std::string NextAnswer(Answers& answers);
// True while answers are left: a question asked once more must stop when
// the input has ended.
bool InputLeft(const Answers& answers);
// Asks the overwrite question on out and reads the answer: true for yes, and
// sets all for "Alle"/"All". An answer that is neither is asked again.
bool AskOverwrite(Answers& answers, std::string& out, const std::string& shownTarget, bool& all);
// Asks a yes/no question (j/n in Dutch, y/n in English); false when the
// input ends first.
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

// How the user sees an entry in a message: its Windows path, or at least its
// shown name when it lies outside every drive.
std::string ShownPath(const std::string& posixPath);

// The last component of a POSIX path and the folder before it ("/" for a
// top-level entry).
std::string BaseName(const std::string& posixPath);
std::string ParentPath(const std::string& posixPath);
std::string JoinPath(const std::string& folder, const std::string& name);
// Where a copy or move of srcPath to the typed destination lands: inside an
// existing folder under the source's own name, else the destination itself.
// False, with the message given, when the destination's folder is missing.
bool LandingPath(const std::string& destination, const std::string& srcPath, std::string& landing);
// True when the Windows path names a folder by its form ("D:\", "x\").
bool EndsInSeparator(const std::string& winPath);
// True when inner is outer or lies inside it, comparing resolved folders.
bool IsInsideOrSame(const std::string& inner, const std::string& outer);

// True for "/" and for the root of a mapped drive: never moved or removed.
bool IsDriveRoot(const std::string& posixPath);

// rename(2) with the cross-device fault seam; noReplace refuses to replace an
// existing target (EEXIST).
int RenameEntry(const std::string& from, const std::string& to, bool noReplace);

// A copy of one entry or a whole tree. Links are copied as links and never
// entered; FIFOs, sockets and devices are never opened.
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
  // Results.
  int filesCopied = 0;
  bool failed = false;    // a message was given and the job stopped
  bool declined = false;  // an overwrite was answered No
};
// Copies the regular file srcPath to dstPath (a new name, or an existing file
// that is replaced whole only once the copy is complete). The partial copy is
// removed on failure; the source is never changed.
bool CopyFileTo(TreeCopy& job, const std::string& srcPath, const std::string& dstPath);
// Copies the entry srcPath (file, link or folder) to dstPath. A folder's
// content goes into dstPath, made when missing.
bool CopyEntry(TreeCopy& job, const std::string& srcPath, const std::string& dstPath,
               const std::string& shownRelative);

// Removes an entry and, for a folder, everything in it, never following a
// link; read-only files and folders go too. Reports what could not be
// removed and returns false then.
bool RemoveTree(const std::string& posixPath);

// Makes the folder winPath and any missing folders before it. existed tells
// that the last one was already there. posixPath is the folder's POSIX path.
bool MakeFolders(const std::string& winPath, std::string& posixPath, bool& existed);
