// Internal to the Win32 platform: what the console's wait waits on beside
// the console input for the folder watch.
//
//     HANDLE waits[2] = {input, FolderWatchEvent()};
//     WaitForMultipleObjects(FolderWatchEvent() ? 2 : 1, waits, FALSE, milliseconds);
#pragma once

#include <windows.h>

#include <string>

// Signalled when a read of a watched folder completed; nullptr while no
// folder is watched.
HANDLE FolderWatchEvent();
// Closes the watches of the folder at a system path and of the folders
// inside it, before it is removed or renamed; the slots they served count
// as changed.
//
//     ReleaseWatchesWithin("C:\\work\\sub");   // then RemoveDirectoryW
void ReleaseWatchesWithin(const std::string& system);
