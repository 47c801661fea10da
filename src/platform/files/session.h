// What a running copy holds for its lifetime: the instance slot's lock, and
// the shell line it leaves behind for the folder last shown.
//
//     if (!LockSlot('3')) ...           // another running copy holds slot 3
//     KeepSlotLock();                   // whenever the copy relies on its slot
//     WriteShellCompanion("D:\\Werk\\"); // after 'x'; "" after Escape
//     ReleaseSlot();                    // at shutdown
//
// A slot is held by an exclusive lock on "Z<digit>105-0$.lck" in the temp
// folder (private to the user), beside the slot's raw listing file; the
// descriptor stays open (and is not inherited by programs the copy starts)
// until ReleaseSlot or the end of the process, so a copy that dies frees its
// slot by itself. On POSIX the lock file stays when the lock is given up, so
// a copy that starts later finds it and locks it as it stands. A lock file
// that is missing (a temp cleaner removed it) is made anew, and only then is
// the kernel's list of locks asked whether a running copy still holds the
// removed one; that holder takes the name back with a new file when it next
// relies on the slot. (On Win32 the open lock file cannot be removed, and
// the system removes it when its handle closes.)
#pragma once

#include <string>

// Takes slot digit's lock without waiting; false when another copy (or
// another open of the lock file) holds it, also through a lock file that
// was removed meanwhile. Releases any slot held before.
bool LockSlot(char digit);
// True when slot digit's lock file is there, held or not: a slot taken
// through a lock file that is there needs no look at the kernel's list of
// locks, so such slots are tried first (always false on Win32, where it
// costs nothing).
bool SlotLockFileThere(char digit);
// Makes sure the lock held is still on the file the lock file's name
// shows, and takes a new one under that name when a cleaner removed it.
// A temp folder removed with it is made again first, as private as at
// start; when that cannot be, LostSlotProblem says why.
void KeepSlotLock();
// "" while the slot serves; else the message with which the copy ends: its
// temp folder went and could not be made again.
//
//     KeepSlotLock();
//     if (!LostSlotProblem().empty()) ...say it and end...
std::string LostSlotProblem();
// Gives up the lock; on POSIX the empty lock file stays for the next copy.
void ReleaseSlot();
// Takes another slot's lock beside the copy's own when no running copy
// holds it: the copy that had the slot is gone (killed, or ended without
// its clean-up), and its files may go while the lock is held. False, with
// nothing held, when a copy holds it.
//
//     if (LockGoneSlot('3')) { ...remove slot 3's files...; ReleaseGoneSlot(); }
bool LockGoneSlot(char digit);
// Gives up that slot's lock; its lock file stays, as ReleaseSlot's does.
void ReleaseGoneSlot();

// Writes "ZV105-0$.sh" in the temp folder: a "cd" to the POSIX form of
// winFolder, single-quoted so that nothing in the name is ever run; with
// winFolder "" (or a folder that no longer exists) the file changes nothing.
// The same cd line replaces the file ZAVRO_CD_FILE names, when that is a
// regular file of the user's own (the shell function made it); after
// Escape that file is left as it is. Each file is written whole or not at
// all.
void WriteShellCompanion(const std::string& winFolder);

// Empty when the temp and appdata folders lie on a mapped drive and the temp
// folder is private to the user (a temp the user set must be a folder of
// theirs that only they can write in); otherwise the message to print before
// ending.
std::string UnreachableFolderProblem();
// Makes the settings folder (appdata's, else XDG_CONFIG_HOME or ~/.config)
// when it is missing, with any missing folders above it, each private to
// the user (mode 0700); false when it is missing and cannot be made.
bool MakeSettingsFolder();
// Enters a start folder given as an absolute POSIX path ("/srv/data") that
// exists and lies under a mapped drive; false, with nothing changed, for
// anything else (the caller then takes it as a Windows path).
bool ChangeToPosixFolder(const std::string& path);
// True when the process's current folder lies outside every drive.
bool CurrentFolderOutsideDrives();
