// Changing drive and path from a typed entry ('\' in the panel). The folder
// reached is spelled as it is stored, whatever case was typed: the path is
// rebuilt from dir listings of each folder on the way, through the slot's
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

inline constexpr const char* FOLDER_GONE_TEXT = "Het systeem kan het opgegeven pad niet vinden.";

void ChangeDrivePath();

// The number of "\" in path, not counting its last character.
int PathDepth(const std::string& path);

// While the screen is split, makes the active half's folder the process's
// current folder. When it can no longer be entered (removed, say, while the
// other half was active), the half goes to its nearest parent that can,
// cursor on the first row and the selection cleared, so that no command
// acts in a folder not shown.
//
// The folder each half shows is held by its identity from its first
// listing on: when the path leads to another folder by now (a link or a
// folder made anew in its place, a neighbour whose name differs only in
// case, a folder outside every drive), the half goes to its nearest parent
// at either width and the header row says "Het systeem kan het opgegeven
// pad niet vinden.".
void LeaveVanishedFolder();

// For the commands that make, paste or move entries into the folder shown:
// makes it the process's current folder and answers true only while the
// path still leads to the folder held; else the header row says why (and
// a path that leads elsewhere is left for the parent).
//
//     if (!EnterFolderShown()) return;
bool EnterFolderShown();
// The same for the inactive half's folder (the destination of '='), which
// is not entered.
bool OtherFolderShownThere();
