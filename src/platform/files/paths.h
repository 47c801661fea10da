// Internal to src/platform: Windows paths on the POSIX file system.
//
// Drives: C: is "/" unless ZAVRO_DRIVES says otherwise ("C=/srv;D=/mnt/d");
// each drive has its own current folder. A component is looked up exactly,
// then case-blind, then by its shown form in the console code page; several
// matches or none is "not found", so that nothing but the entry meant is
// touched. A command that removes, replaces, renames, moves or changes an
// entry resolves its path with ResolveExact: the last name is never matched
// case-blind, so that it cannot stand in for another entry ("x" gone is
// not "X").
//
//     std::string posix;
//     if (!ResolveExisting("D:\\Werk\\x.txt", posix)) ...not found...
//     std::string shown;
//     ToWindowsPath(posix, shown);   // "D:\Werk\x.txt"
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console/codepage.h"

// Maps an existing path (full, relative, "X:" relative to X's folder) to its
// POSIX path. False when a component is missing or ambiguous.
bool ResolveExisting(const std::string& winPath, std::string& posixPath);
// Like ResolveExisting for every component but the last, which need not
// exist (it is converted to UTF-8 as typed, or matched when it exists).
// False when the parent cannot be resolved.
bool ResolveForCreate(const std::string& winPath, std::string& posixPath);
// Both of the above, with what the lookup found: the drive, the POSIX
// names below its root, the POSIX path and the full Windows path with each
// name in its shown form ("D:\Werk\2011", a root as "D:\" ).
struct ResolvedPath {
  char drive = 'C';
  std::vector<std::string> names;
  std::string posix;
  std::string windows;
};
// exactLast: the last component only as it is (or, holding '?', as the one
// entry of that shown form), never case-blind. Otherwise a last component
// of a path that exists, holding '?' that no shown name equals, is a
// pattern (MatchesPattern) for the one entry it matches, as dir lists it.
bool ResolvePath(const std::string& winPath, bool forCreate, ResolvedPath& result, bool exactLast = false);
// ResolveExisting with the last name taken exactly: for the entry a command
// removes, replaces, renames, moves or changes.
bool ResolveExact(const std::string& winPath, std::string& posixPath);
// True when the last component is "nul" in any case: the null device. The
// resolvers above do not map it, so that no command can act on /dev/null.
bool IsNulDevice(const std::string& winPath);
// A file descriptor for writing (created anew, or appended to): a regular
// file or, for "nul", /dev/null; -1 for anything else (a FIFO, a folder, a
// missing folder on the way), so that a redirection never blocks.
int OpenForWriting(const std::string& winPath, bool append);
// Writes all of text to fd, going on after a signal; false when a write
// fails or writes nothing (a full disk).
bool WriteWhole(int fd, const std::string& text);
// Gives posixPath the whole of text through a new file beside it that then
// takes its place; when text cannot be written whole, posixPath is removed
// (ReplaceFile in files.h).
bool ReplaceWhole(const std::string& posixPath, const std::string& text);
// The separator of the system's own paths.
#ifdef _WIN32
constexpr char SYSTEM_SEPARATOR = '\\';
#else
constexpr char SYSTEM_SEPARATOR = '/';
#endif
// A name inside a folder, both as the system spells them ("/data/x" on
// POSIX, "C:\Werk\x" on Win32).
std::string JoinSystemPath(const std::string& folder, const std::string& name);
// Whether an entry of any kind is at a system path (a link not followed).
bool SystemEntryExists(const std::string& systemPath);
// Makes one folder at a system path; false with errno set (EEXIST when an
// entry of that name is there).
bool MakeSystemFolder(const std::string& systemPath);
// What rd finds at a system path: nothing, a folder, a link to a folder
// (on Win32 a junction or other reparse point that leads to one), or
// anything else (a file, a link to a file or to nothing).
enum EntryKind { ENTRY_NONE, ENTRY_FOLDER, ENTRY_LINK_TO_FOLDER, ENTRY_OTHER };
EntryKind KindOfEntry(const std::string& systemPath);
// Removes a link itself, never what it leads to; false with errno set.
bool RemoveLink(const std::string& systemPath);
// Removes an empty folder; false with errno set (ENOTEMPTY when it holds
// entries).
bool RemoveEmptyFolder(const std::string& systemPath);
// The names of the entries of a folder that are no folder (a link counts
// as itself, whatever it leads to), in no particular order; false when the
// folder cannot be read.
bool ListFileNames(const std::string& systemFolder, std::vector<std::string>& names);
// True when a POSIX path is a folder or a link to one.
bool IsFolder(const std::string& posixPath);
// The Windows form of a POSIX path under the drive with the longest matching
// root; false when it lies outside every drive.
bool ToWindowsPath(const std::string& posixPath, std::string& winPath);

// Code page 850 <-> UTF-8 at the platform's edge. ShownName maps a POSIX
// name to how the program sees it: characters code page 850 lacks,
// undecodable bytes, control characters and "*?<>|:\ become '?'. On a
// UTF-8 console (code page 65001, textcolumns.h) the program's strings are
// UTF-8 already: the two conversions leave text as it is, and ShownName
// keeps a name's characters, turning only undecodable bytes, control
// characters and "*?<>|:\ into '?'.
std::string ShownName(const std::string& posixName);
std::string Cp850ToUtf8(const std::string& text);
// UTF-8 text (the environment, the command line) to code page 850, '?' for a
// character it lacks; unlike ShownName it keeps ':' and backslashes.
std::string Utf8ToCp850(const std::string& text);
// Names compare case-blind as on Windows (ASCII and the accented letters;
// on a UTF-8 console every letter that has a case).
bool SameNameCaseBlind(const std::string& a, const std::string& b);
// The one matcher of every command for a pattern and a shown name, as
// Windows matches: '*' any run, '?' one character (in UTF-8 a whole
// character), case-blind; "*.*" is everything, and a final ".*" also takes
// a name without extension.
bool MatchesPattern(const std::string& pattern, const std::string& shown);
// True when the pattern holds a character that no shown name has (one of
// "<>|:\ and the double quote, which ShownName turns into '?'), so that it
// matches nothing and a folder need not be read for it: dir "<*" prints a
// folder's heading alone.
bool PatternMatchesNoName(const std::string& pattern);
// The upper-case form of a byte: of ASCII and the accented letters of code
// page 850, on a UTF-8 console of ASCII only (other bytes are parts of
// characters).
unsigned char FoldCp850(unsigned char byte);
// The table FoldCp850 reads (the upper-case form of byte b is at b), for
// loops that fold many bytes: taken once, it costs no call per byte.
const unsigned char* FoldTable();

// The drive letter (upper case) of a full or relative Windows path.
char DriveOf(const std::string& winPath);
std::string DriveRoot(char drive);  // its POSIX root, "" when unmapped

// The Windows attribute bits, as ReadAttributes gives them and dir and
// attrib test them.
constexpr int ATTR_READ_ONLY = 1, ATTR_HIDDEN = 2, ATTR_SYSTEM = 4, ATTR_FOLDER = 16, ATTR_ARCHIVE = 32;
// Attributes as Windows bits of a POSIX path; -1 when it does not exist.
// Symbolic links are not followed for the A/S/H bits; a link to a folder
// counts as a folder.
int ReadAttributes(const std::string& posixPath);
// Sets A, S, H, R (the folder bit is ignored); false when the file system
// keeps no extended attributes or the entry cannot be changed.
bool WriteAttributes(const std::string& posixPath, int attributes);

// Volume information for dir, label and chkdsk.
std::string VolumeLabel(char drive);                          // "" when none
bool SetVolumeLabel(char drive, const std::string& label);    // "" deletes it
std::string VolumeSerial(char drive);                         // "6A2F-1C3D"
std::int64_t FreeBytes(char drive);
std::int64_t TotalBytes(char drive);
// The same figures for the file system that holds a POSIX path (a folder
// inside a drive may be another mount).
std::int64_t FreeBytesAt(const std::string& posixPath);
std::int64_t TotalBytesAt(const std::string& posixPath);
// The kind of file system at a folder ("EXT4", "NTFS"), the interpreter's
// word for unknown when the system names none it knows, "?" when it cannot
// be asked; and the size of its allocation units (4096 when it cannot be
// asked).
std::string FileSystemName(const std::string& systemPath);
long long AllocationUnitAt(const std::string& systemPath);

// The A, S and H bits stored for an entry, or def when nothing is stored
// (dir has the entry's kind already and needs only these).
int StoredAttributes(const std::string& posixPath, int def);
// The same for an open file or folder, and setting exactly these bits on
// one (a copy carries its source's flags this way, however deep it lies);
// false when the file system keeps no extended attributes.
int StoredAttributesOf(int fd, int def);
bool StoreAttributesOn(int fd, int attributes);
// The platform's own settings folder (labels), a POSIX path; "" when unknown.
std::string PlatformSettingsFolder();

// The value a user set under this name (any case) in the environment; it
// wins over the POSIX fallbacks below.
bool UserVariable(const std::string& name, std::string& value);
// The POSIX folders temp and appdata stand for when the user set neither.
// temp: a folder private to the user (tempfolder_posix.cpp), "" when no candidate
// serves; chosen once for the variables it comes from and the user id.
// appdata: XDG_CONFIG_HOME or ~/.config (a relative one is ignored).
std::string TempFolderPosix();
std::string ConfigFolderPosix();
// The temp candidates looked at, for the message when none serves.
std::string TempFoldersTried();
// Makes the next TempFolderPosix choose again (ReloadEnvironment).
void ForgetTempFolder();
// Why a folder the user named as temp cannot serve (missing, outside every
// drive, not the user's own, writable by others); "" when it can.
std::string PrivateFolderProblem(const std::string& posixFolder);
