// The command interpreter: a line such as
//
//     RunCommand("dir /s/a \"Werk\"|find \"bestand(en)\">%temp%\\Z0105-5$.bin");
//
// runs in-process to its end, in the current folder, with %temp% expanded,
// quotes, redirections (>, >>, <, nul), pipes, "cmd /c BATCH", "if exist",
// echo and the built-in commands dir, find, copy, xcopy, move, rd, md,
// attrib, label, chkdsk and start; any other first word is an external
// program. Standard output goes to its redirection or to the console at the
// cursor; error output always goes to the console at the cursor. Nothing in
// a quoted name is ever interpreted.
#pragma once

#include <cstdint>
#include <string>

// Returns the exit code (0 for success); the program never looks at it.
int RunCommand(const std::string& line);
// The same, with what the line would write on the console (its standard
// output where it is not redirected) handed back in output instead: a
// listing read once and never kept needs no file in the temp folder.
//
//     std::string text;
//     RunCommandCapturing("dir/b/o-d %temp%\\Z*0$.bin", text);
int RunCommandCapturing(const std::string& line, std::string& output);

// What the last RunCommand reported besides its output. The panel's own
// listing is drawn over whatever the interpreter wrote at the cursor, so it
// asks here instead: a message stays readable on the header row, and a
// listing cut short by a full temp folder is said to be incomplete.
struct CommandReport {
  std::string firstError;         // the first line of the first message, "" when none
  std::string lastError;          // the first line of the last message
  int messageCount = 0;           // messages given (each said or held, HoldMessages)
  bool outputIncomplete = false;  // a redirection target could not be written whole
  bool stopped = false;           // the user stopped its long work (Escape, "J")
  // Goes up with every RunCommand: the panel keeps a listing only while no
  // command ran since it was made.
  std::uint64_t commandNumber = 0;
};
const CommandReport& LastCommandReport();

// While on, the interpreter's messages are only counted in the report, not
// written at the cursor: a count over a tree it cannot wholly read ('g'
// over /) says so once instead of filling the panel with them.
void HoldMessages(bool on);

// Gives the terminal to the user's shell ($SHELL, else /bin/sh) in the
// current folder until it ends, then repaints. Counts as a command, so that
// the panel lists its folder afresh.
void RunShell();

// A command of the program that runs several command lines for one
// selection or clipboard (a paste, a copy of a selection) brackets them:
// an "Alle" answered to an overwrite question in one of them holds for the
// rest, until EndCommandGroup.
void BeginCommandGroup();
void EndCommandGroup();

// Where the interpreter asks its questions while a dialog of the program is
// on screen: the question on row from column on, at most width columns
// (a name too long for them cut with "~", as the boxes cut names), in white
// on background, and the answer typed on the row below; the two rows are
// blank again afterwards. A row of 0 asks at the cursor, as a command line
// does. A box too small for the question (frameTop > 0) grows at the first
// question to rows frameTop to row + 1, columns frameLeft on, frameWidth
// wide, keeping what it shows.
//
//     AskQuestionsIn(17, 10, 62, 2);
//     RunCommand("copy \"a.txt\" \"D:\\\">nul");
//     AskQuestionsIn(0, 0, 0, 0);
void AskQuestionsIn(int row, int column, int width, int background, int frameTop = 0, int frameLeft = 0,
                    int frameWidth = 0);

// Long work of a command line (a tree copied, moved or removed) shows how
// far it is once it has run quietMilliseconds, takes every key typed
// meanwhile, and stops after Escape and "J"; off (-1) until the program
// switches it on, so that zavro-cmd reads no keys.
void ShowWorkProgress(int quietMilliseconds);
