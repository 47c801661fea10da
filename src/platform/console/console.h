// The console: a grid of cells (a character and a colour byte, background *
// 16 + foreground), 80 columns wide unless the program asks for the
// terminal's width (UseTerminalWidth), one cursor, and a keyboard read by
// polling.
// The program writes code page 850 bytes; a cell can also hold any Unicode
// character (PutCharacter), which ReadCellChar answers as its code page 850
// byte or '?'. What is on the screen is read back from the grid itself
// (ReadCellChar, ReadCellColors); box shadows and highlights re-colour it
// in place (RecolourCells).
//
// Every write starts at the cursor and follows the console's rules: the
// last column (80) wraps at once to the next row; a character that fills
// the bottom row's last cell leaves a pending scroll instead of scrolling;
// bytes 7, 8, 9, 10 and 13 are the bell, backspace, tab, line feed and
// carriage return.
//
//     SetColors(11, 5);
//     MoveCursor(1, 1);
//     PutText(headerLine);
//     KeyCode key = WaitKey();
//
// Two backends present the grid: the terminal (the program) and a virtual
// screen in memory (tests and benchmarks, virtual_console.h). The backend is
// chosen at link time.
#pragma once

#include <string>
#include <vector>

#include "platform/console/keys.h"

// The width every screen is laid out for, and the grid's unless the
// terminal's width is asked for; boxes always stand within it.
inline constexpr int SCREEN_COLUMNS = 80;
inline constexpr int KEEP = -1;  // MoveCursor: leave this coordinate as it is

// Ends the program with a message and exit code 1 when the terminal cannot
// show it (input or output not a terminal, fewer than 80 columns or 10
// rows, a terminal type unknown or without cursor addressing); touches
// nothing on the screen, so start-up calls it before claiming anything.
void CheckConsole();

void ClearScreen();
void SetColors(int foreground, int background);
void SetForeground(int foreground);
void SetBackground(int background);
void MoveCursor(int row, int column);
void SetCursorVisible(bool visible);
void PutText(const std::string& text);
// PutText that reads the text as code page 850 in either code page: each
// byte one cell (the bytes 7, 8, 9, 10 and 13 act as in PutText), so that a
// row of file bytes (the hex view, a code page 850 text view) fills as many
// cells as it has bytes where PutText would join a UTF-8 sequence into one.
void PutCodePageText(const std::string& text);
// Writes one character of any script at the cursor, in the current colours,
// as PutText writes a byte: an East Asian wide character fills two cells (a
// blank instead when only the row's last cell is left) and a combining mark
// joins the cell written last. ReadCellChar answers its code page 850 byte,
// or '?' for a character the code page lacks.
void PutCharacter(char32_t character);
// Gives count cells from row, column (on that row) the current colours and
// keeps what they show, whatever it is; the cursor ends after the last, as
// after writing them. Whatever re-colours cells already on the screen (a
// shadow, a highlight, a cursor drawn as a coloured cell) uses this. A row
// or column outside the window does nothing.
void RecolourCells(int row, int column, int count);
void PutLine(const std::string& text);
void NewLine();
int ReadCellChar(int row, int column);
int ReadCellColors(int row, int column);
int GetCursorRow();
int GetCursorColumn();
bool GetCursorVisible();
// N, the window's row count.
int GetConsoleRows();
// The grid's width: 80, or the terminal's while UseTerminalWidth holds.
int GetConsoleColumns();
// The terminal's own width (at least 80), whatever the grid's.
int GetTerminalColumns();
// The grid takes the terminal's width (at most 400 columns) and follows
// it through resizes, or goes back to 80 columns; the rows keep what their
// first columns show, cells gained are blank. True when the width changed.
//
//     UseTerminalWidth(true);   // on a 200-column terminal
//     GetConsoleColumns();      // 200
bool UseTerminalWidth(bool wanted);
// Asks for another size; the grid takes the rows asked for, even where the
// terminal cannot follow (most terminals ignore the request).
void SetConsoleSize(int columns, int rows);
// The most rows the terminal can show: a grid set taller than that by
// SetConsoleSize would reach past its bottom. A terminal's own height (it
// takes no size from the program); the virtual console is a console window
// of any height unless a test fixes it.
int GetTerminalRows();
// True when the terminal changed its size since the last call (a resize,
// or an external program that left another size behind): the grid then has
// the terminal's row count (at most 121), its rows kept from the top, and
// its width while UseTerminalWidth holds. The
// panel and the viewer ask at the start of each pass.
bool TakeTerminalResize();

// Ctrl+L never comes out of these: the console takes it and draws the whole
// screen again from its cells, whatever else wrote to the terminal.
KeyCode PollKey();
KeyCode WaitKey();
// WaitKey for the panel and the viewer: mouse events come too, as their keys
// (keys.h), with GetMousePosition telling the cell (row and column from 1).
// PollKey and WaitKey pass mouse events over.
KeyCode WaitKeyOrMouse();
// WaitKeyOrMouse that gives up: "" once milliseconds passed (< 0: never)
// or as soon as the descriptor fd (>= 0: the folder watch's) has something
// to read. Blocks meanwhile; the virtual console never waits.
KeyCode WaitKeyOrMouseFor(int milliseconds, int fd);
void GetMousePosition(int& row, int& column);
// WaitKey for the fields that take text: a paste comes too, as one key
// (keys.h, IsPasteKey). Every other key operation drops pastes, so that a
// paste in the panel, the viewer or a question does nothing.
KeyCode WaitKeyOrPaste();
// A paste key's characters, each as the key that types it (a byte; in code
// page 65001 a character key past ASCII), for a field to take one by one;
// none of them is a control key.
std::vector<KeyCode> PastedCharacters(const KeyCode& paste);
void WaitKeyAvailable();
// True when a key waits (typed ahead, or held by TakeTypedEscape); takes
// nothing and never waits.
bool KeyWaiting();
// KeyWaiting after a wait of at most milliseconds for a key to come (the
// screen shown first), for work that may wait while the user types; the
// virtual console does not wait.
bool KeyWaitingWithin(int milliseconds);
// Drops every key typed and not yet read (and any held by TakeTypedEscape),
// as a program flushes type-ahead after an error: keys typed on before the
// user saw a refusal must not act on what follows it.
void DiscardTypedKeys();
bool IsShiftDown();
// Looks at the keyboard once, without waiting, for a routine that works long
// and stops on Escape: true when the key typed next was Escape (taken);
// any other key is kept for PollKey, so that nothing typed ahead is lost.
bool TakeTypedEscape();
// After WaitKeyAvailable: true when the key waiting is Escape (taken); any
// other key stays where it is. For a line that Escape only removes.
bool TakeEscapeIfNext();

// Sleeps; the virtual console does not.
void PauseMilliseconds(int milliseconds);
// A clock in milliseconds that only goes forward, for intervals.
long long ClockMilliseconds();

// Shows the grid on the terminal now (the key operations do it by
// themselves); used before work that takes long, so that a message shows.
void FlushScreen();

// Around an external program (an editor, an opener): the terminal is given
// to it, and afterwards the whole grid is repainted.
void BeginExternalProgram();
void EndExternalProgram();
// The external program (process child, in process group childGroup) stopped
// while it had the terminal: the program stops with it and, when both go
// on, leaves it the terminal. A stop of the program alone while such a
// program runs waits until that program ended.
void StopWithExternalProgram(int child, int childGroup);

// Ends the process with the terminal restored. On the virtual console it
// ends the program run under test instead (virtual_console.h).
[[noreturn]] void EndProgram(int exitCode);
// The same, with one line for the user on standard error once the terminal
// is theirs again (on the alternate screen it would vanish with it).
[[noreturn]] void EndProgramSaying(int exitCode, const std::string& line);
