// What a console backend provides to the grid (console.cpp), and the grid the
// backends read. Exactly one backend is linked into a program:
// backend_terminal_posix.cpp or backend_virtual.cpp. Internal to src/platform.
//
// console.cpp opens the backend on the first console operation and keeps the
// cells; a backend shows them when asked to present:
//
//     int rows = BackendOpen();          // once
//     ... the grid changes, consoleGrid.generation goes up ...
//     BackendPresent();                  // the terminal shows what changed
//     KeyCode key = BackendPollKey(shift);
#pragma once

#include <string>
#include <vector>

#include "platform/console/keys.h"

// The terminal shows at most this many rows; the program measures no more.
inline constexpr int MAX_TERMINAL_ROWS = 121;
// The virtual console allows taller grids (a 200-row window in tests).
inline constexpr int MAX_GRID_ROWS = 1000;
// A grid that takes the terminal's width (UseTerminalWidth) is at most this
// wide: beyond it a row is longer than anyone reads at once.
inline constexpr int MAX_GRID_COLUMNS = 400;

// Most cells hold one character; an East Asian wide character fills two,
// the right one of which shows nothing of its own.
inline constexpr unsigned char CELL_SINGLE = 0;
inline constexpr unsigned char CELL_WIDE = 1;        // the left cell of a wide character
inline constexpr unsigned char CELL_WIDE_RIGHT = 2;  // its right cell

struct ConsoleCell {
  char32_t character;     // what the cell shows: a code page 850 byte's glyph, or any character
  char32_t marks[2];      // combining marks drawn over it; 0 when none
  unsigned char byte;     // what ReadCellChar answers: the code page 850 byte, '?' when it has none
  unsigned char colors;   // background * 16 + foreground
  unsigned char shape;    // CELL_SINGLE, CELL_WIDE or CELL_WIDE_RIGHT
  unsigned char spare;    // always 0, so that cells compare as bytes
};
static_assert(sizeof(ConsoleCell) == 16, "cells are compared with memcmp");

// A blank in the given colours, as ClearScreen and scrolling leave them.
inline ConsoleCell BlankCell(unsigned char colors) { return ConsoleCell{U' ', {0, 0}, ' ', colors, CELL_SINGLE, 0}; }

struct ConsoleGrid {
  int rows = 0;                    // N; 0 until the backend is opened
  int columns = 80;                // 80, or the terminal's width (UseTerminalWidth)
  std::vector<ConsoleCell> cells;  // rows * columns, row by row
  int cursorRow = 1;               // as GetCursorRow reports it
  int cursorColumn = 1;
  bool cursorVisible = false;
  // Goes up with every change of a cell, the cursor or its visibility, so
  // that a backend can skip a present when nothing changed.
  unsigned long generation = 0;
};

extern const ConsoleGrid& consoleGrid;

// Added to ClockMilliseconds: the time the virtual console's script let
// pass ({Wait N}); always 0 on a terminal.
extern long long consoleClockShift;

// A fresh grid of rows, colours 7 on 0, cursor at 1,1 and hidden, the Shift
// state and the pending scroll cleared (the virtual console's reset).
void ConsoleResetGrid(int rows);

// Refuses (message, exit code 1) a terminal the program cannot run on,
// without drawing anything; BackendOpen does the same checks.
void BackendCheck();
// Called once before the first console operation; returns the backend's row
// count.
int BackendOpen();
// Shows the grid if it changed since the last present.
void BackendPresent();
// The next decoded key or "", and whether Shift was held with it.
KeyCode BackendPollKey(bool& shift);
// The cell of the last mouse key BackendPollKey returned.
void BackendMousePosition(int& row, int& column);
// Forgets what the terminal shows and sends the whole grid again.
void BackendRepaint();
bool BackendKeyWaiting();
// Like BackendKeyWaiting, but the virtual console answers false for a used
// up script instead of ending the run: work done while no key waits goes on.
bool BackendKeyPending();
void BackendPause(int milliseconds);
// Blocks until a key may be read, fd (>= 0) has something to read, a signal
// came (a resize, the return from a stop) or milliseconds passed (< 0: no
// limit); true when fd is readable. The virtual console returns false at once.
bool BackendWaitInput(int fd, int milliseconds);
void BackendBell();
// Asks the terminal for a new size; returns the row count now in force.
int BackendSetSize(int columns, int rows);
// The rows the terminal shows, whatever the grid's height.
int BackendTerminalRows();
// The columns the terminal shows (at least 80), whatever the grid's width.
int BackendTerminalColumns();
// The terminal's row count when it changed size since the last call (a
// resize, or an external program that left another size behind), else 0.
int BackendTakeResize();
void BackendBeginExternal();
void BackendEndExternal();
// The external program that has the terminal stopped: this process stops
// too, so that the shell that started it takes the terminal back; when both
// go on, the terminal and its modes are the external program's again.
void BackendStopWithExternal(int child, int childGroup);
[[noreturn]] void BackendEnd(int exitCode);
// The line BackendEnd writes on standard error after the terminal is
// restored; "" for none.
extern std::string exitLine;

// Terminal backend, for the byte-count benchmark only: draws into the file at
// path, as a terminal of the type named by TERM with rows x 80 cells, instead
// of the real terminal; must come before any console operation.
void BackendOpenMeasured(const std::string& path, int rows);
// Bytes sent to that file so far.
long BackendBytesWritten();
