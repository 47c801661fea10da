// Internal to the file built-ins: the tree-copy engine behind copy, xcopy
// and a move across file systems, and the tree removal behind rd /s.
//
// Every walk through a tree (xcopy /e, a move across file systems, rd /s,
// dir /s) goes from folder handle to folder handle (on Linux by
// descriptors, folderhandle_posix.h; on Windows by the folder walk,
// folderwalk.h), so no depth of tree is too deep, and no link, junction or
// other reparse point below the entry the user named is ever followed.
// Only an entry that has really gone (ENOENT) is passed over; any other
// failure stops the job with the interpreter's message. Only regular files
// are ever opened for reading, and a file copy gets its name only once it
// is whole: it is written under a scratch name in the destination folder
// (on Linux an unnamed file where the file system has them) and renamed
// into place. Paths are system paths (paths.h).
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

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/files.h"
#include "platform/interp/questions.h"

// What the test machine cannot produce on demand: a file system without
// unnamed files (O_TMPFILE); tmpfs and ramfs, which a test can mount, both
// have them. Tests switch it on; the program never does.
// beforeSourceRemoved runs between a move's copy and the removal of its
// source, where a test changes a source file as a writer would;
// afterFileData runs once a file's data is copied and before its copy is
// given its name, with the source's path, where a test changes the source
// as a writer would while it is being copied.
struct BuiltinFaults {
  bool noUnnamedFiles = false;
  void (*beforeSourceRemoved)() = nullptr;
  void (*afterFileData)(const std::string& sourcePath) = nullptr;
};
extern BuiltinFaults builtinFaults;

// Within one job an entry is its device and inode (its birth time cannot
// change while the job holds it in view).
struct ByDeviceAndInode {
  bool operator()(const FileIdentity& a, const FileIdentity& b) const {
    return a.device != b.device ? a.device < b.device : a.inode < b.inode;
  }
};
using IdentitySet = std::set<FileIdentity, ByDeviceAndInode>;

// Removes the scratch files ("zv~HOST~PID~N") that copies of this host
// left in the folder when they were killed: those whose process is gone.
// A copy into a folder does it there first, start-up in the folders the
// program uses.
void RemoveDeadScratchFiles(const std::string& systemFolder);

// Renames an entry in one step, without copying; noReplace refuses to
// replace an existing target (EEXIST). 0, or -1 with errno set (EXDEV when
// the two lie on different volumes).
int RenameEntry(const std::string& from, const std::string& to, bool noReplace);

// True when the system takes both paths for one entry and only the case
// of the name differs: never on Linux, where "a" and "A" are two entries.
bool RenamesOnlyTheCase(const std::string& from, const std::string& to);

// What move asks of an entry before it acts, a link not followed: a real
// folder (not a link or junction to one), a link, a file its owner may
// write to, and which entry it is.
struct EntryLook {
  bool folder = false;
  bool link = false;
  bool writable = true;
  FileIdentity identity;
};
// False when there is no such entry.
bool LookAtEntry(const std::string& systemPath, EntryLook& look);
inline bool SameEntry(const EntryLook& a, const EntryLook& b) {
  return a.identity.device == b.identity.device && a.identity.inode == b.identity.inode;
}

// The folder xcopy made for a folder's copy is that folder's copy: where
// files have owners and the program runs as the administrator of them, it
// keeps the source folder's owner, as what is copied into it does.
void KeepFolderOwner(const std::string& sourceFolder, const std::string& madeFolder);

// What a file was when a move copied it, and which file its copy is: the
// source goes only while it is still that file.
struct CopiedFile {
  std::int64_t size;
  std::int64_t modified;  // its last write, in nanoseconds since 1970
  FileIdentity copy;
};

// A copy of one entry or a whole tree. Links are never entered: on Linux
// they are copied as links; on Windows a link or junction is named and
// passed over (a move across volumes that meets one fails whole and keeps
// its source). FIFOs, sockets and devices are never opened. A walk goes into
// folders that are other mounts: a copy must be whole. A folder met again
// in its own walk (a mount leading back to the source or into the
// destination) is not entered: it is named as failed and the copy goes on.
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
  IdentitySet swept;
  // The folders this job copies into, which its walk must never enter.
  IdentitySet destinations;
  // Move: each source file copied, by identity.
  std::map<FileIdentity, CopiedFile, ByDeviceAndInode> copied;
  // Pairs of source and destination devices found unable to share blocks
  // (no clone) or to copy in the kernel: not asked again in this job.
  std::set<std::pair<std::uint64_t, std::uint64_t>> noClone;
  std::set<std::pair<std::uint64_t, std::uint64_t>> noKernelCopy;
  // Results.
  bool madeTop = false;   // the folder named as the destination was made by this job
  int filesCopied = 0;
  bool failed = false;    // a message was given and the job stopped
  bool declined = false;  // an overwrite was answered No
  bool incomplete = false;  // an entry was left out and named (a loop, a file changed while copied)
  bool stopped = false;     // the user stopped the work (Escape, "J")
};
// Copies the entry srcPath (file, link or folder) to dstPath. A folder's
// content goes into dstPath, made when missing. A file reaches its name
// only when it is whole, and replaces an existing one in one step.
bool CopyEntry(TreeCopy& job, const std::string& srcPath, const std::string& dstPath);

// True when the existing folder inner is outer or lies inside it, going up
// from inner folder by folder and comparing identities (device and inode),
// so that no link or mount hides it.
bool LiesInside(const std::string& inner, const std::string& outer);

// Removes the source of a move across file systems that job copied to
// dstPath, as RemoveTree does, but only the files that are still what was
// copied: a file changed, replaced or added since stays with the folders
// holding it, its copy is removed, and it is named. False when anything
// stays.
bool RemoveMovedSource(const TreeCopy& job, const std::string& srcPath, const std::string& dstPath);

// Removes an entry and, for a folder, everything in it, never following a
// link; read-only files and folders go too. A folder that is another mount
// stays, with all it holds, and is named in a message. Reports what could
// not be removed and returns false then.
bool RemoveTree(const std::string& systemPath);

