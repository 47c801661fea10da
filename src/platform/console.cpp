// The console grid and its writing rules; the linked backend shows the grid
// and delivers the keys.
#include "platform/console.h"

#include <algorithm>
#include <deque>

#include "platform/backend.h"

namespace {

ConsoleGrid grid;
bool opened = false;
int foregroundColor = 7;
int backgroundColor = 0;
// Set when a character filled the bottom row's last cell: the scroll waits
// for the next write, so a full-width footer never scrolls the screen.
bool scrollPending = false;
// Shift state of the last key PollKey handed out. A poll that finds no key leaves it alone, so
// IsShiftDown still answers for that earlier key.
bool lastKeyShifted = false;

// Keys taken from the backend while a routine looked for an Escape only;
// PollKey hands them out first, in the order they were typed.
struct HeldKey {
  KeyCode key;
  bool shift;
};
std::deque<HeldKey> heldKeys;

// Discards everything the grid showed; the cursor and the generation are left to the caller.
// SetGridRows is the variant that keeps the contents.
void ResizeGrid(int rows) {
  grid.rows = rows;
  grid.cells.assign(static_cast<size_t>(rows) * SCREEN_COLUMNS, ConsoleCell{' ', 7});
}

void EnsureOpen() {
  if (opened) return;
  // Set before BackendOpen runs, so that a console operation reached from there does not open the
  // backend a second time.
  opened = true;
  int rows = std::clamp(BackendOpen(), 1, MAX_GRID_ROWS);
  ResizeGrid(rows);
  grid.cursorRow = 1;
  grid.cursorColumn = 1;
  ++grid.generation;
}

// The remainder takes the sign of the value in C++, so 16 is added before the second one: -1 gives
// 15, and 17 gives 1.
int Modulo16(int value) { return ((value % 16) + 16) % 16; }

unsigned char CurrentColors() {
  return static_cast<unsigned char>(backgroundColor * 16 + foregroundColor);
}

// Rows and columns count from 1: with 80 columns, row 2, column 3 is index 82. Nothing is checked
// here, so callers must pass a position inside the grid.
ConsoleCell& CellAt(int row, int column) {
  return grid.cells[static_cast<size_t>(row - 1) * SCREEN_COLUMNS + (column - 1)];
}

// Moves the cells only; the cursor is the caller's. The new bottom row takes the colours in force
// now, and a grid of one row is simply blanked.
void ScrollUp() {
  auto rowLength = static_cast<std::ptrdiff_t>(SCREEN_COLUMNS);
  std::move(grid.cells.begin() + rowLength, grid.cells.end(), grid.cells.begin());
  std::fill(grid.cells.end() - rowLength, grid.cells.end(), ConsoleCell{' ', CurrentColors()});
}

// While the scroll is pending the cursor still stands on the last column. The flag is cleared and
// the cursor goes to the start of the fresh bottom row, where the next write belongs.
void ScrollIfPending() {
  if (!scrollPending) return;
  scrollPending = false;
  ScrollUp();
  grid.cursorRow = grid.rows;
  grid.cursorColumn = 1;
}

// Returns to column 1 as well, so a lone "\n" acts like "\r\n".
void LineFeed() {
  grid.cursorColumn = 1;
  if (grid.cursorRow < grid.rows) {
    ++grid.cursorRow;
  } else {
    ScrollUp();
  }
}

void WriteCharacter(unsigned char byte) {
  ScrollIfPending();
  CellAt(grid.cursorRow, grid.cursorColumn) = ConsoleCell{byte, CurrentColors()};
  if (grid.cursorColumn < SCREEN_COLUMNS) {
    ++grid.cursorColumn;
  } else if (grid.cursorRow < grid.rows) {
    ++grid.cursorRow;
    grid.cursorColumn = 1;
  } else {
    scrollPending = true;
  }
}

void WriteByte(unsigned char byte) {
  switch (byte) {
    case 7:
      ScrollIfPending();
      BackendBell();
      break;
    case 8:
      ScrollIfPending();
      // Backspace erases nothing and stops at column 1; it does not go back to the row above.
      if (grid.cursorColumn > 1) --grid.cursorColumn;
      break;
    case 9:
      // A tab that reaches the bottom row's end leaves the scroll pending
      // and stops there, as a character would.
      do {
        // Writes at least one blank and stops at columns 1, 9, 17 and so on: from column 3 it
        // fills 3 to 8 and ends on 9.
        WriteCharacter(' ');
      } while (!scrollPending && grid.cursorColumn % 8 != 1);
      break;
    case 10:
      ScrollIfPending();
      LineFeed();
      break;
    case 13:
      ScrollIfPending();
      grid.cursorColumn = 1;
      break;
    default:
      WriteCharacter(byte);
  }
}

}  // namespace

const ConsoleGrid& consoleGrid = grid;

// Marks the console as opened, so a later EnsureOpen neither calls BackendOpen nor replaces this
// grid.
void ConsoleResetGrid(int rows) {
  opened = true;
  ResizeGrid(std::clamp(rows, 1, MAX_GRID_ROWS));
  foregroundColor = 7;
  backgroundColor = 0;
  scrollPending = false;
  lastKeyShifted = false;
  heldKeys.clear();
  grid.cursorRow = 1;
  grid.cursorColumn = 1;
  grid.cursorVisible = false;
  // Counted up rather than set back to 0, so that a backend comparing generations sees the reset
  // as a change.
  ++grid.generation;
}

void ClearScreen() {
  EnsureOpen();
  std::fill(grid.cells.begin(), grid.cells.end(), ConsoleCell{' ', CurrentColors()});
  grid.cursorRow = 1;
  grid.cursorColumn = 1;
  scrollPending = false;
  ++grid.generation;
}

// Affects only what is written afterwards, so the generation stays as it is and the console need
// not be open.
void SetColors(int foreground, int background) {
  foregroundColor = Modulo16(foreground);
  backgroundColor = Modulo16(background);
}

void SetForeground(int foreground) { foregroundColor = Modulo16(foreground); }

void SetBackground(int background) { backgroundColor = Modulo16(background); }

void MoveCursor(int row, int column) {
  EnsureOpen();
  int newRow = row == KEEP ? grid.cursorRow : row;
  int newColumn = column == KEEP ? grid.cursorColumn : column;
  // One coordinate out of range refuses the whole move, a valid other one included.
  if (newRow < 1 || newRow > grid.rows || newColumn < 1 || newColumn > SCREEN_COLUMNS) return;
  grid.cursorRow = newRow;
  grid.cursorColumn = newColumn;
  // Placing the cursor cancels the waiting scroll, even when both arguments are KEEP.
  scrollPending = false;
  ++grid.generation;
}

void SetCursorVisible(bool visible) {
  EnsureOpen();
  grid.cursorVisible = visible;
  ++grid.generation;
}

void PutText(const std::string& text) {
  EnsureOpen();
  // Runs for an empty text too, so PutText("") is enough to carry out a pending scroll.
  ScrollIfPending();
  for (char c : text) WriteByte(static_cast<unsigned char>(c));
  ++grid.generation;
}

void PutLine(const std::string& text) { PutText(text + "\r\n"); }

void NewLine() { PutText("\r\n"); }

int ReadCellChar(int row, int column) {
  EnsureOpen();
  if (row < 1 || row > grid.rows || column < 1 || column > SCREEN_COLUMNS) return ' ';
  return CellAt(row, column).character;
}

int ReadCellColors(int row, int column) {
  EnsureOpen();
  if (row < 1 || row > grid.rows || column < 1 || column > SCREEN_COLUMNS) return 7;
  return CellAt(row, column).colors;
}

int GetCursorRow() {
  EnsureOpen();
  return grid.cursorRow;
}

int GetCursorColumn() {
  EnsureOpen();
  return grid.cursorColumn;
}

bool GetCursorVisible() {
  EnsureOpen();
  return grid.cursorVisible;
}

int GetConsoleRows() {
  EnsureOpen();
  return grid.rows;
}

namespace {

// A new row count; the rows that stay keep what they show.
bool SetGridRows(int rows) {
  int newRows = std::clamp(rows, 1, MAX_GRID_ROWS);
  if (newRows == grid.rows) return false;
  // The row width is fixed, so resizing the flat array adds or drops whole rows at the bottom: 25
  // to 30 rows appends 400 cells at 80 columns.
  grid.cells.resize(static_cast<size_t>(newRows) * SCREEN_COLUMNS, ConsoleCell{' ', CurrentColors()});
  grid.rows = newRows;
  grid.cursorRow = std::min(grid.cursorRow, newRows);
  scrollPending = false;
  ++grid.generation;
  return true;
}

}  // namespace

void SetConsoleSize(int columns, int rows) {
  EnsureOpen();
  // The grid follows the row count the backend answers, not the one asked for; its width does not
  // change.
  SetGridRows(BackendSetSize(columns, std::max(rows, 1)));
}

bool TakeTerminalResize() {
  EnsureOpen();
  int rows = BackendTakeResize();
  // A 0 means no resize and must not reach SetGridRows, which would clamp it to one row. A resize
  // that leaves the row count equal also answers false.
  return rows > 0 && SetGridRows(std::min(rows, MAX_TERMINAL_ROWS));
}

int GetTerminalRows() {
  EnsureOpen();
  return BackendTerminalRows();
}

KeyCode PollKey() {
  EnsureOpen();
  // Shows pending changes before looking for a key, so a loop that only polls keeps the screen
  // current.
  BackendPresent();
  bool shift = false;
  KeyCode key;
  if (!heldKeys.empty()) {
    key = heldKeys.front().key;
    shift = heldKeys.front().shift;
    heldKeys.pop_front();
  } else {
    key = BackendPollKey(shift);
  }
  if (!key.empty()) lastKeyShifted = shift;
  return key;
}

// Takes at most one key from the backend per call. An Escape is reported ahead of the keys already
// held; another key is queued with its Shift state for PollKey.
bool TakeTypedEscape() {
  EnsureOpen();
  BackendPresent();
  bool shift = false;
  KeyCode key = BackendPollKey(shift);
  if (key == KEY_ESC) return true;
  if (!key.empty()) heldKeys.push_back({key, shift});
  return false;
}

KeyCode WaitKey() {
  for (;;) {
    KeyCode key = PollKey();
    if (!key.empty()) return key;
    PauseMilliseconds(3);
  }
}

// Leaves the key where it is for PollKey to take. Held keys count as waiting, since the backend no
// longer knows of them.
void WaitKeyAvailable() {
  EnsureOpen();
  BackendPresent();
  while (heldKeys.empty() && !BackendKeyWaiting()) PauseMilliseconds(3);
}

bool IsShiftDown() { return lastKeyShifted; }

void PauseMilliseconds(int milliseconds) { BackendPause(milliseconds); }

void FlushScreen() {
  EnsureOpen();
  BackendPresent();
}

void BeginExternalProgram() {
  EnsureOpen();
  BackendPresent();
  BackendBeginExternal();
}

void EndExternalProgram() {
  EnsureOpen();
  BackendEndExternal();
}

void CheckConsole() {
  if (!opened) BackendCheck();
}

void EndProgram(int exitCode) {
  // A program that never used the console ends without opening it.
  if (opened) BackendPresent();
  BackendEnd(exitCode);
}
