// What a running copy holds for its lifetime: the instance slot's lock, and
// the shell line it leaves behind for the folder last shown.
//
//     if (!LockSlot('3')) ...           // another running copy holds slot 3
//     SlotHeld('0');                    // true while some copy holds slot 0
//     WriteShellCompanion("D:\\Werk\\"); // after 'x'; "" after Escape
//     ReleaseSlot();                    // at shutdown
//
// A slot is held by an exclusive lock on "Z<digit>105-0$.lck" in the temp
// folder, beside the slot's raw listing file; the descriptor stays open (and
// is not inherited by programs the copy starts) until ReleaseSlot or the
// end of the process, so a copy that dies frees its slot by itself.
#pragma once

#include <string>

// Takes slot digit's lock without waiting; false when another copy (or
// another open of the lock file) holds it. Releases any slot held before.
bool LockSlot(char digit);
// True while any copy, this one included, holds slot digit's lock.
bool SlotHeld(char digit);
// Removes the lock file and gives up the lock.
void ReleaseSlot();

// Writes "ZV105-0$.sh" in the temp folder: a "cd" to the POSIX form of
// winFolder, single-quoted so that nothing in the name is ever run; with
// winFolder "" (or a folder that no longer exists) the file changes nothing.
void WriteShellCompanion(const std::string& winFolder);

// Empty when the temp and appdata folders lie on a mapped drive and the temp
// folder is a folder that can be written in; otherwise the message to print
// before ending.
std::string UnreachableFolderProblem();
// True when the process's current folder lies outside every drive.
bool CurrentFolderOutsideDrives();
