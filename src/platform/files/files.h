// The runtime's file services on Windows paths ("C:\Data\x.txt", or a name
// relative to the current folder). Paths are code page 850 strings; the
// platform maps them onto the POSIX file system through the drive map.
//
//     TextFile* f = OpenTextRead(TempPath("Z0105-1$.bin"));
//     std::string line;
//     while (f && ReadTextLine(f, line)) ...
//     CloseText(f);
//
// A file that cannot be opened gives nullptr; readers treat it as empty.
// Only regular files are opened for reading: a FIFO, socket, device or
// folder gives nullptr, never a block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TextFile;
struct BinaryFile;

// Text files: lines end in CR LF when written; reading drops a CR LF or a
// lone LF (and nothing else) from the end of each line.
TextFile* OpenTextRead(const std::string& path);
TextFile* OpenTextWrite(const std::string& path);   // created anew
TextFile* OpenTextAppend(const std::string& path);
bool ReadTextLine(TextFile* file, std::string& line);  // false at the end
void WriteTextLine(TextFile* file, const std::string& line);
// False when something written to the file could not be stored (a full
// disk): a caller that must know its file is whole asks here.
bool CloseText(TextFile* file);

// Raw bytes at 64-bit offsets (the viewer). Only a regular file is opened,
// and a read that would wait counts as the end of the file.
BinaryFile* OpenBinaryRead(const std::string& path);
// Why path cannot be read, in the interpreter's words, where a view of it
// as an empty file would mislead: a name that is the null device ("nul"),
// a link that leads nowhere or into a loop; "" otherwise (a file that can
// be read, one gone since it was listed, a FIFO or a device, which read as
// empty).
std::string ReadRefusal(const std::string& path);
std::int64_t BinaryFileSize(BinaryFile* file);
// True when the open file's size or time of change is no longer what it was
// when it was opened, or path now names another file (one written anew and
// renamed over it). A path that names nothing any more changes nothing: the
// open file keeps what it holds.
bool BinaryFileChanged(BinaryFile* file, const std::string& path);
// Reads up to count bytes at offset; returns how many were read (0 past the end).
std::size_t ReadBytesAt(BinaryFile* file, std::int64_t offset, void* buffer, std::size_t count);
void CloseBinary(BinaryFile* file);
// Writes bytes over the regular file at path from offset on, in place (a
// link is not followed); never past its end, so its length stays. False
// when not all of them could be written there.
bool WriteBytesAt(const std::string& path, std::int64_t offset, const std::string& bytes);

// Gives path the whole of text: written into a new file beside it, which
// then takes its place, so that no reader ever finds part of it. When text
// cannot be written whole (a full disk), path is removed instead, since an
// old content would mislead as much as a part; false then. An entry at path
// is replaced, never written through (a link is not followed).
bool ReplaceFile(const std::string& path, const std::string& text);

// Removes what copies of this host that were killed left in a folder
// while they wrote a file (where the file system has no unnamed files):
// the scratch files "zv~HOST~PID~N" whose process is gone.
void RemoveLeftScratchFiles(const std::string& folder);
// Whether an entry of this name (as stored) may be such a scratch file: a
// folder just listed whose entries show none need not be read again for
// them.
bool MayBeLeftScratchFile(const char* storedName);

// True when the POSIX form of path is longer than any path the system takes
// (PATH_MAX, 4096 bytes with its end): the tree walks reach such an entry
// from folder handle to folder handle, but it cannot become the current
// folder, which everything else names by its path.
bool PathTooLongToOpen(const std::string& path);

bool FileExists(const std::string& path);  // any kind of entry
bool RemoveFile(const std::string& path);
// Moves an entry (a file, or a folder with its tree) into the user's trash,
// where the desktop's tools can put it back; it never leaves its file
// system, so it moves at once whatever its size. shownTrash is the trash
// folder it went to (a Windows path where it lies on a drive). False with
// nothing moved when no trash can take it.
bool MoveToTrash(const std::string& path, std::string& shownTrash);
// Never replaces an existing entry. A new name Windows forbids (* ? " < >
// | : or a control character) is refused, so that no entry can come to
// show like a neighbour; a typed name that shows like the entry itself
// leaves it as it is.
bool RenameFile(const std::string& from, const std::string& to);

// Makes an empty file where no entry of that name exists; the test and the
// making are one step, so an entry that appears meanwhile keeps its content.
// A new name Windows forbids is refused, as is one ending in a separator;
// a typed name that shows like an existing entry is that entry.
//
//     if (CreateEmptyFile("leeg.txt") == NEW_FILE_EXISTS) ...say so...
// NEW_FILE_NO_ROOM: the file system has no room or no free inode for it.
enum NewFileResult { NEW_FILE_MADE, NEW_FILE_EXISTS, NEW_FILE_REFUSED, NEW_FILE_NO_ROOM };
NewFileResult CreateEmptyFile(const std::string& path);

// The identity of an entry: its device and inode, and its birth time where
// the file system keeps one (an inode number freed by a removal may go to
// the next file made at once; the birth time still tells them apart).
// Where it keeps none (ext2, ext3, small inodes) the status-change time and
// the inode's generation number stand in, folded into a negative value so
// that it is told from a birth time: a file made anew under a freed inode
// number is then another file too, and one only written to (or renamed,
// or its attributes changed) since counts as changed, which the commands
// treat as gone: they say so and do nothing. A
// routine that makes a file of its own among the user's entries (the
// archive listing, the copy a started file runs from) keeps it, so that it
// later removes exactly the file it made and never a user's entry that came
// to have the same name.
//
//     FileIdentity made;
//     if (ReadFileIdentity(name, made)) ...later: RemoveFileIfSame(name, made);
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  // Nanoseconds since 1970 of its birth; minus those of its last status
  // change where the file system keeps no birth time; 0 when unknown.
  std::int64_t birth = 0;
};
// False when there is no such entry (a symbolic link is not followed).
bool ReadFileIdentity(const std::string& path, FileIdentity& identity);
// Removes path only when it is a regular file and still the one identity
// names; false (and nothing touched) otherwise.
bool RemoveFileIfSame(const std::string& path, const FileIdentity& identity);

// Files the program makes among the user's or in the shared temp folder
// that must go however it ends: at its own end, and on a signal that ends
// it (SIGHUP while an archive is listed). Kept before the command that
// makes the file runs, with its identity once it is there; a file kept
// with an identity goes only while it is still that file, one kept
// without only while it is a plain file.
//
//     RemoveAtAnyEnd(path, FileIdentity());   // the lister may be killed
//     RunCommand(lister + ">" + name);
//     RemoveAtAnyEnd(path, made);             // now exactly this file
//     ...the viewer removes it...
//     NoLongerRemoveAtEnd(path);
//
// RemoveFilesAtEnd may run in a signal handler: it only unlinks.
void RemoveAtAnyEnd(const std::string& path, const FileIdentity& identity);
void NoLongerRemoveAtEnd(const std::string& path);
void RemoveFilesAtEnd();

// The entries of a folder (a full or relative path, "" the current folder)
// by their shown names, each with whether it is a folder (a link to one
// counts), in no particular order; for completing a typed path. False when
// the folder cannot be read.
struct FolderEntryName {
  std::string name;
  bool folder;
};
bool ListFolderNames(const std::string& folder, std::vector<FolderEntryName>& entries);
// The user's home folder as a Windows path ("C:\home\anna"), "" when it
// lies outside every drive or is not known.
std::string HomeFolder();
// The process's current folder, per drive as on Windows. ChangeFolder takes
// a full path, a relative one, a bare drive ("D:") or "\" (the drive's root).
bool ChangeFolder(const std::string& path);
// The full current folder ("D:\Werk\2011", a root as "D:\").
std::string CurrentFolder();
// True when the folder path leads to, every link on the way followed, lies
// on a drive: a link to a folder outside every drive is no way into it.
bool FolderInsideDrives(const std::string& path);

// The one-entry directory search: the attribute bits of the entry with that
// name (archive 32, system 4, hidden 2, read-only 1; folder 16), or -1 when
// there is none. Every kind of entry counts.
int FindEntryAttributes(const std::string& path);

// An environment variable, looked up case-blind; "" when unset. temp,
// appdata and SystemRoot always have a Windows-path value, except that a
// temp or appdata folder outside every drive gives "" (start-up stops then).
std::string GetEnv(const std::string& name);

// "<temp>\name": a file in the temp folder, as the program opens it itself.
std::string TempPath(const std::string& name);

// Reads the environment again (drive map, temp, appdata, language) and
// forgets every drive's current folder; start-up and tests call it.
void ReloadEnvironment();
// Empty when ZAVRO_DRIVES is unset, empty or sound; otherwise the message,
// naming the part that is not letter=/folder, with which the program and
// zavro-cmd stop before they do anything:
//     ZAVRO_DRIVES="C=/srv/c;D" gives
//     zavro: ZAVRO_DRIVES is onjuist bij "D"; elk deel is een stationsletter, ...
std::string DriveMapProblem();

// The command line's arguments as code page 850 strings.
std::vector<std::string> ProgramArguments(int argc, char** argv);
// The options both programs take: -h or --help prints usage, --version
// versionLine, each on standard output and alone; true when one did (the
// program then ends). Else arguments are ProgramArguments, a first "--"
// left out, so that what follows it is never an option.
bool AnsweredOption(int argc, char** argv, const char* usage, const std::string& versionLine,
                    std::vector<std::string>& arguments);
