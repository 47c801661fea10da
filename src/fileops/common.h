// Internal to src/fileops: what the copy, move, delete and name commands
// share. Names from the listing and typed answers go into command lines
// through Quoted; selected entries are read through SelectedListingLines,
// the one place that reads the listing file by line number.
//
//     for (const std::string& line : SelectedListingLines()) {
//       RunCommand("rd /s /q " + Quoted(EntryName(line)));
//     }
//     ClearSelectionFlags();
#pragma once

#include <string>
#include <vector>

#include "console/messages.h"

// The text as one quoted word of a command line. A double quote cannot
// stand between quotes: it is closed, escaped and opened again, so that the
// command sees it as part of the name (and refuses such a name) instead of
// the rest of a typed answer becoming a redirection, a pipe or a switch.
std::string Quoted(const std::string& text);

// The lines of the listing file whose selection flag is set, in listing
// order. Line n belongs to flag n (counted from 1); lines beyond the flags
// have none.
std::vector<std::string> SelectedListingLines();
void ClearSelectionFlags();

// A box of rows of blanks in 15 on the background, with its shadow one row
// below and one column right. Rows the console lacks are left out.
void DrawBox(int firstRow, int lastRow, int firstColumn, int width, int background);
// Text at a cell, in 15 on the background; left out beyond the console.
void PutAt(int row, int column, const std::string& text, int background);

// The destination typed in the copy or move dialog, at row 16, column 10.
std::string ReadDestination();

// The folder above a path ending in "\": C:\Data\2011\ gives C:\Data\; a
// root stays as it is.
std::string ParentFolderOf(const std::string& path);

// One clipboard entry: the path without "<DIR>", whether it had it, the
// folder it lies in (ending in "\") and its name.
struct ClipboardEntry {
  std::string path;
  bool folder = false;
  std::string folderPath;
  std::string name;
};
// The entries of state.clipboard, one for a single entry, none when empty;
// single tells which form it had.
std::vector<ClipboardEntry> ClipboardEntries(bool& single);
