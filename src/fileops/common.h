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
#include "platform/interp/command.h"
#include "platform/interp/progress.h"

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

// For as long as one lives, an "Alle" answered to an overwrite question
// holds for every command line run (the entries of a selection or the
// clipboard); it ends with the scope, also when the command is left early.
struct CommandGroup {
  CommandGroup() { BeginCommandGroup(); }
  ~CommandGroup() { EndCommandGroup(); }
  CommandGroup(const CommandGroup&) = delete;
  CommandGroup& operator=(const CommandGroup&) = delete;
};

// For as long as one lives, the figures of long work and the stop question
// stand on one row of the command's own box.
struct ProgressInBox {
  ProgressInBox(int row, int column, int width, int background) { ShowProgressIn(row, column, width, background); }
  ~ProgressInBox() { ShowProgressIn(0, 0, 0, 0); }
  ProgressInBox(const ProgressInBox&) = delete;
  ProgressInBox& operator=(const ProgressInBox&) = delete;
};

// For as long as one lives, the interpreter's questions and messages stand
// on two rows of the command's box (row and the one below, width columns
// from column), never at a cursor left elsewhere; a box too small for them
// grows first to the frame given (AskQuestionsIn).
struct QuestionsInBox {
  QuestionsInBox(int row, int column, int width, int background, int frameTop = 0, int frameLeft = 0,
                 int frameWidth = 0) {
    AskQuestionsIn(row, column, width, background, frameTop, frameLeft, frameWidth);
  }
  ~QuestionsInBox() { AskQuestionsIn(0, 0, 0, 0); }
  QuestionsInBox(const QuestionsInBox&) = delete;
  QuestionsInBox& operator=(const QuestionsInBox&) = delete;
};
// The copy and move dialogs: rows 17 and 18, columns 10 to 71.
struct QuestionsInDialog : QuestionsInBox {
  QuestionsInDialog() : QuestionsInBox(17, 10, 62, 2) {}
};
// A paste: the "Bezig" box grows to rows 6 to 10, columns 7 to 74, the
// question on row 9 from column 10.
struct QuestionsInBusyBox : QuestionsInBox {
  QuestionsInBusyBox() : QuestionsInBox(9, 10, 62, 2, 6, 7, 68) {}
};
