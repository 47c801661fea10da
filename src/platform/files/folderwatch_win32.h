// Internal to the Win32 platform: what the console's wait waits on beside
// the console input for the folder watch, and what the listing tells it.
//
//     HANDLE waits[2] = {input, FolderWatchEvent()};
//     WaitForMultipleObjects(FolderWatchEvent() ? 2 : 1, waits, FALSE, milliseconds);
//     NoteFolderLinksRead("D:\\work", false);   // a read of every name found no reparse point
#pragma once

#include <windows.h>

#include <string>

// Signalled when a read of a watched folder completed; nullptr while no
// folder is watched.
HANDLE FolderWatchEvent();

// A read of every name of the folder at system (its system path) that
// began after its watch did: whether any entry was a reparse point. A
// folder holding one is not watched in full (what a link leads to changes
// unseen); one holding none needs no walk of its own to tell.
void NoteFolderLinksRead(const std::string& system, bool anyReparsePoint);

// Closes the watches of the folder at a system path and of the folders
// inside it, before it is removed or renamed; the slots they served count
// as changed.
//
//     ReleaseWatchesWithin("C:\\work\\sub");   // then RemoveDirectoryW
void ReleaseWatchesWithin(const std::string& system);
