// Changing drive and path from a typed entry ('\' in the panel). The folder
// reached is spelled as it is stored, whatever case was typed: the path is
// rebuilt from dir listings of each folder on the way, through the shared
// probe file in the temp folder.
//
//     ChangeDrivePath();   // prompts on row 1, then sets state.currentPath
//     int depth = PathDepth("D:\\Werk\\2011\\");   // 2
//     LeaveVanishedFolder();   // each pass of the main loop, before drawing
//
// Afterwards the process's current folder is always state.currentPath, so
// that the commands naming entries by their bare names act in the folder
// shown. Nothing typed ever reaches a command line.
#pragma once

#include <string>

void ChangeDrivePath();

// The number of "\" in path, not counting its last character.
int PathDepth(const std::string& path);

// While the screen is split, makes the active half's folder the process's
// current folder. When it can no longer be entered (removed, say, while the
// other half was active), the half goes to its nearest parent that can,
// cursor on the first row and the selection cleared, so that no command
// acts in a folder not shown.
void LeaveVanishedFolder();
