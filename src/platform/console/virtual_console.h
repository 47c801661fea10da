// The virtual console for tests and benchmarks: the grid in memory, keys from
// a script, the screen readable as text and colours.
//
//     VirtualReset(25);
//     VirtualQueueKeys("{Down}{S-Down} x");
//     RunProgramUnderTest(...);             // ends with ScriptExhausted or
//                                           // ProgramEnded
//     EXPECT_EQ(VirtualRowText(1).substr(0, 9), " Map van ");
//
// Script notation: a plain character is that key; {Name} is a named key:
// Enter Esc Tab BS Space Up Down Left Right Home End PgUp PgDn Ins Del F1..F12
// C-Left C-Right C-Home C-End C-PgUp C-PgDn C-Up C-Down S-Tab A-x (Alt+letter),
// and S-Up S-Down S-Left S-Right S-Home S-End S-PgUp S-PgDn (the plain key with
// Shift held, also S-Ins S-Del), C-a..C-z (Ctrl with a letter, bytes 1-26);
// {Click R C}, {Double R C}, {WheelUp R C} and {WheelDown R C} are mouse
// events on row R, column C; {Wait N} lets N milliseconds pass on the
// program's clock (ClockMilliseconds), ending a wait of the program as that
// time would; {Paste TEXT} is TEXT (UTF-8, to the closing brace, line breaks
// and all) pasted as a terminal brackets a paste, read through the key
// decoder; {{ is a literal brace. UTF-8 characters are typed as a keyboard types them:
// their code page 850 byte, or a character key (keys.h) for one the code
// page lacks. An unknown name throws std::invalid_argument.
#pragma once

#include <functional>
#include <string>

#include "platform/console/keys.h"

// Thrown by the key operations when the script is used up and another key
// is wanted, and by EndProgram; the program has no handler for either, so a
// run under test unwinds to the test.
struct ScriptExhausted {};
struct ProgramEnded {
  int exitCode;
};

// A fresh 80 x rows grid, colours 7 on 0, cursor at 1,1 and hidden, no keys,
// in a window 80 columns wide.
void VirtualReset(int rows);
void VirtualQueueKey(const KeyCode& key, bool shift = false);
void VirtualQueueKeys(const std::string& script);
// The keys that bytes, as a terminal sends them, decode to (keydecode.h),
// with a pause after the last byte.
void VirtualQueueBytes(const std::string& bytes);
int VirtualPendingKeys();
// How often the console was asked to draw the whole screen again (Ctrl+L).
int VirtualRepaintCount();
int VirtualRows();
// Makes the window a terminal that stays rows high whatever size the
// program asks for (GetTerminalRows); VirtualReset makes it follow again.
void VirtualFixTerminalRows(int rows);
// Makes the window columns wide; the grid stays 80 columns until the
// program asks for the window's width (UseTerminalWidth).
void VirtualSetTerminalColumns(int columns);
// After the keys queued so far, the terminal takes rows rows, as a user's
// resize would; the program follows at its next pass.
void VirtualQueueResize(int rows);

// After the keys queued so far, action runs when the program next looks for
// a key: what another process does to the files while a question waits.
void VirtualQueueAction(std::function<void()> action);

// Row text as the code page 850 bytes of its cells (80 on a grid of 80).
std::string VirtualRowText(int row);
// Row text as UTF-8, the characters the cells show (a wide one once, with
// any combining marks), trailing blanks removed (for readable assertions).
std::string VirtualRowUtf8(int row);
// The whole screen, one UTF-8 line per row (for failure messages).
std::string VirtualScreenDump();
bool VirtualCursorVisible();
// How often the bell sounded since the last VirtualReset.
int VirtualBellCount();
