// Internal to the Win32 file services: the system's own form of a path.
//
// A system path is the UTF-8 form of a full Win32 path ("C:\Werk\x.",
// "\\server\share\a"), the string paths.h calls the POSIX path on Linux.
// It reaches the system only through LongPath, which gives the "\\?\" form:
// no name is changed on the way (a trailing blank or dot stays, "x." and
// "x" are two entries) and no length limit of 260 applies.
//
//     HANDLE h = CreateFileW(LongPath(system).c_str(), ...);
//     std::string name = FromWide(found.cFileName);
#pragma once

#include <windows.h>
// The file services' own names, which windows.h takes for its A and W forms.
#undef ReplaceFile
#undef SetVolumeLabel

#include <string>

#include "platform/files/system.h"

std::wstring ToWide(const std::string& utf8);
// A name the system gives that is no valid UTF-16 (a lone surrogate) keeps
// U+FFFD in its place, which shows as '?'.
std::string FromWide(const wchar_t* text, int length = -1);
std::wstring LongPath(const std::string& systemPath);
// Whether two system paths or names are one to the system: case-blind as
// NTFS compares, character by character.
bool SameSystemName(const std::string& a, const std::string& b);
// Whether a system path is top or lies inside it (case-blind, a final
// separator of either ignored): "C:\Werk\a" is within "C:\Werk".
bool SystemPathWithin(const std::string& path, const std::string& top);
// Windows keeps the process's current folder open without leave to remove
// it: before a removal of a folder, the process leaves it (and any folder
// inside it) for the folder above; ReturnToFolder goes back when the folder
// left still exists. The program's own current folder (CurrentFolder) is
// not changed by either.
//
//     std::wstring left = LeaveFolderWithin(system);
//     ...RemoveDirectoryW...
//     ReturnToFolder(left);
std::wstring LeaveFolderWithin(const std::string& system);
void ReturnToFolder(const std::wstring& left);
// The facts of one entry without following a link or a junction; false
// when there is none.
bool EntryFacts(const std::string& systemPath, WIN32_FILE_ATTRIBUTE_DATA& facts);
// An open handle of the entry itself (a link or junction is not followed),
// for its identity and times; INVALID_HANDLE_VALUE when it cannot be opened.
HANDLE OpenEntryItself(const std::string& systemPath);
// True in a program that runs under Wine.
bool RunsUnderWine();
// Under Wine a Linux symbolic link to a file shows as that file, with no
// reparse point, and a removal by its name removes the file it leads to:
// true for such an entry (its handle's final path is not the entry's own),
// which no removal may touch. False on Windows, whose links show as links.
bool LinkSeenAsFile(const std::string& systemPath);
// The identity of an open entry (files.h's FileIdentity: the volume serial,
// the file id, the creation time) and its attribute bits.
struct FileIdentity;
bool IdentityOf(HANDLE handle, FileIdentity& identity, DWORD& attributes);
// The real path of an entry, every link and junction on the way followed
// (GetFinalPathNameByHandleW, without the "\\?\" prefix); false when it
// cannot be opened.
bool FinalSystemPath(const std::string& path, std::string& final);
// After a rename that changes only the case of a name: the entry takes the
// spelling wanted (its full system path), in two steps where the system
// took the rename as no change; false when it could not.
bool RespellName(const std::string& wanted);
// True when no process with that id runs any more.
bool ProcessGone(unsigned long process);
// The tree copy's scratch files (treecopy_parts.h): this host's tag in
// their names, and the removal of one, read-only or not.
const std::string& ThisHostTag();
bool DeleteScratchFile(const std::string& path);
// A FILETIME as nanoseconds since 1970.
long long FileTimeNanoseconds(const FILETIME& time);
// An entry's creation time as its identity's birth (FileIdentity). Under
// Wine the creation time is the entry's last change (a folder's moves with
// every entry made in it): it stands in negated there, as a status-change
// time does on Linux, so that a folder held while entries come and go stays
// that folder and a file written to counts as changed.
long long IdentityBirth(const FILETIME& created);
// The errno a Win32 error stands for, so that a failure is told in the
// interpreter's words for the same failure on Linux (ErrorText): the Win32
// file services set errno from it where they fail. An error without a
// counterpart becomes EIO.
//
//     if (!CreateDirectoryW(...)) { errno = ErrnoFromWin32(GetLastError()); return false; }
int ErrnoFromWin32(DWORD error);
