// The console grid and its writing rules; the linked backend shows the grid
// and delivers the keys.
#include "platform/console/console.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <vector>

#include "platform/console/backend.h"
#include "platform/console/codepage.h"
#include "platform/files/folderwatch.h"
#include "platform/console/textcolumns.h"

namespace {

ConsoleGrid grid;
bool opened = false;
int foregroundColor = 7;
int backgroundColor = 0;
// Set when a character filled the bottom row's last cell: the scroll waits
// for the next write, so a full-width footer never scrolls the screen.
bool scrollPending = false;
bool lastKeyShifted = false;
// The cell written last, which a combining mark joins; row 0 when the
// cursor has moved since.
int markRow = 0;
int markColumn = 0;

// Keys taken from the backend while a routine looked for an Escape only;
// PollKey hands them out first, in the order they were typed.
struct HeldKey {
  KeyCode key;
  bool shift;
  int mouseRow = 0;  // a mouse key's cell
  int mouseColumn = 0;
};
std::deque<HeldKey> heldKeys;
// The cell of the last mouse key handed out.
int mouseRow = 0;
int mouseColumn = 0;

void ResizeGrid(int rows) {
  grid.rows = rows;
  grid.cells.assign(static_cast<size_t>(rows) * grid.columns, BlankCell(7));
}

// While set, the grid is as wide as the terminal (UseTerminalWidth).
bool terminalWidthWanted = false;

void EnsureOpen() {
  if (opened) return;
  opened = true;
  int rows = std::clamp(BackendOpen(), 1, MAX_GRID_ROWS);
  ResizeGrid(rows);
  grid.cursorRow = 1;
  grid.cursorColumn = 1;
  ++grid.generation;
}

int Modulo16(int value) { return ((value % 16) + 16) % 16; }

unsigned char CurrentColors() {
  return static_cast<unsigned char>(backgroundColor * 16 + foregroundColor);
}

ConsoleCell& CellAt(int row, int column) {
  return grid.cells[static_cast<size_t>(row - 1) * grid.columns + (column - 1)];
}

void ScrollUp() {
  auto rowLength = static_cast<std::ptrdiff_t>(grid.columns);
  std::move(grid.cells.begin() + rowLength, grid.cells.end(), grid.cells.begin());
  std::fill(grid.cells.end() - rowLength, grid.cells.end(), BlankCell(CurrentColors()));
  markRow = 0;
}

void ScrollIfPending() {
  if (!scrollPending) return;
  scrollPending = false;
  ScrollUp();
  grid.cursorRow = grid.rows;
  grid.cursorColumn = 1;
}

void LineFeed() {
  grid.cursorColumn = 1;
  if (grid.cursorRow < grid.rows) {
    ++grid.cursorRow;
  } else {
    ScrollUp();
  }
}

// A cell about to be written over: the wide character it is half of loses
// its other half too, as on a terminal.
void BreakWide(int row, int column) {
  unsigned char shape = CellAt(row, column).shape;
  if (shape == CELL_WIDE && column < grid.columns) {
    ConsoleCell& right = CellAt(row, column + 1);
    right = BlankCell(right.colors);
  } else if (shape == CELL_WIDE_RIGHT && column > 1) {
    ConsoleCell& left = CellAt(row, column - 1);
    left = BlankCell(left.colors);
  }
}

// The cursor after a cell was written at it (see console.h).
void AdvanceCursor() {
  if (grid.cursorColumn < grid.columns) {
    ++grid.cursorColumn;
  } else if (grid.cursorRow < grid.rows) {
    ++grid.cursorRow;
    grid.cursorColumn = 1;
  } else {
    scrollPending = true;
  }
}

void PlaceCell(const ConsoleCell& cell) {
  ScrollIfPending();
  BreakWide(grid.cursorRow, grid.cursorColumn);
  CellAt(grid.cursorRow, grid.cursorColumn) = cell;
  markRow = grid.cursorRow;
  markColumn = grid.cursorColumn;
  AdvanceCursor();
}

void WriteCharacter(unsigned char byte) {
  PlaceCell(ConsoleCell{Cp850ToUnicode(byte), {0, 0}, byte, CurrentColors(), CELL_SINGLE, 0});
}

// A combining mark joins the cell written last; a third mark, or one with
// nothing written before it, is dropped.
void JoinMark(char32_t mark) {
  if (markRow == 0) return;
  ConsoleCell& cell = CellAt(markRow, markColumn);
  for (char32_t& slot : cell.marks) {
    if (slot == 0) {
      slot = mark;
      return;
    }
  }
}

void WriteByte(unsigned char byte) {
  if (byte == 7 || byte == 8 || byte == 10 || byte == 13) markRow = 0;
  switch (byte) {
    case 7:
      ScrollIfPending();
      BackendBell();
      break;
    case 8:
      ScrollIfPending();
      if (grid.cursorColumn > 1) --grid.cursorColumn;
      break;
    case 9:
      // A tab that reaches the bottom row's end leaves the scroll pending
      // and stops there, as a character would.
      do {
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

void PlaceCharacter(char32_t character) {
  int columns = CharacterColumns(character);
  if (columns < 0) {
    character = U'\uFFFD';
    columns = 1;
  }
  if (columns == 0) {
    JoinMark(character);
  } else if (columns == 1) {
    int byte = UnicodeToCp850(character);
    PlaceCell(ConsoleCell{character, {0, 0}, static_cast<unsigned char>(byte >= 32 ? byte : '?'), CurrentColors(),
                          CELL_SINGLE, 0});
  } else {
    ScrollIfPending();
    if (grid.cursorColumn == grid.columns) {
      // The row's last cell cannot hold a wide character.
      PlaceCell(BlankCell(CurrentColors()));
    } else {
      int row = grid.cursorRow;
      int column = grid.cursorColumn;
      BreakWide(row, column);
      BreakWide(row, column + 1);
      CellAt(row, column) = ConsoleCell{character, {0, 0}, '?', CurrentColors(), CELL_WIDE, 0};
      CellAt(row, column + 1) = ConsoleCell{U' ', {0, 0}, ' ', CurrentColors(), CELL_WIDE_RIGHT, 0};
      markRow = row;
      markColumn = column;
      AdvanceCursor();
      AdvanceCursor();
    }
  }
}

}  // namespace

const ConsoleGrid& consoleGrid = grid;

void ConsoleResetGrid(int rows) {
  opened = true;
  terminalWidthWanted = false;
  grid.columns = SCREEN_COLUMNS;
  ResizeGrid(std::clamp(rows, 1, MAX_GRID_ROWS));
  foregroundColor = 7;
  backgroundColor = 0;
  scrollPending = false;
  lastKeyShifted = false;
  heldKeys.clear();
  markRow = 0;
  grid.cursorRow = 1;
  grid.cursorColumn = 1;
  grid.cursorVisible = false;
  ++grid.generation;
}

void ClearScreen() {
  EnsureOpen();
  std::fill(grid.cells.begin(), grid.cells.end(), BlankCell(CurrentColors()));
  markRow = 0;
  grid.cursorRow = 1;
  grid.cursorColumn = 1;
  scrollPending = false;
  ++grid.generation;
}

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
  if (newRow < 1 || newRow > grid.rows || newColumn < 1 || newColumn > grid.columns) return;
  grid.cursorRow = newRow;
  grid.cursorColumn = newColumn;
  scrollPending = false;
  markRow = 0;
  ++grid.generation;
}

void SetCursorVisible(bool visible) {
  EnsureOpen();
  grid.cursorVisible = visible;
  ++grid.generation;
}

void PutText(const std::string& text) {
  EnsureOpen();
  ScrollIfPending();
  if (Utf8Console()) {
    // Code page 65001: a whole UTF-8 sequence is one character of any
    // script; any other byte is drawn as in code page 850.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t at = 0; at < text.size();) {
      char32_t character = 0;
      int length = bytes[at] >= 0x80 ? DecodeUtf8(bytes + at, text.size() - at, character) : 0;
      if (length > 1) {
        PlaceCharacter(character);
        at += static_cast<std::size_t>(length);
      } else {
        WriteByte(bytes[at++]);
      }
    }
  } else {
    for (char c : text) WriteByte(static_cast<unsigned char>(c));
  }
  ++grid.generation;
}

void PutCodePageText(const std::string& text) {
  EnsureOpen();
  ScrollIfPending();
  for (char c : text) WriteByte(static_cast<unsigned char>(c));
  ++grid.generation;
}

void PutCharacter(char32_t character) {
  EnsureOpen();
  PlaceCharacter(character);
  ++grid.generation;
}

void RecolourCells(int row, int column, int count) {
  EnsureOpen();
  if (row < 1 || row > grid.rows || column < 1 || column > grid.columns) return;
  grid.cursorRow = row;
  grid.cursorColumn = column;
  scrollPending = false;
  markRow = 0;
  for (int i = 0; i < std::min(count, grid.columns - column + 1); ++i) {
    CellAt(grid.cursorRow, grid.cursorColumn).colors = CurrentColors();
    AdvanceCursor();
  }
  ++grid.generation;
}

void PutLine(const std::string& text) { PutText(text + "\r\n"); }

void NewLine() { PutText("\r\n"); }

int ReadCellChar(int row, int column) {
  EnsureOpen();
  if (row < 1 || row > grid.rows || column < 1 || column > grid.columns) return ' ';
  return CellAt(row, column).byte;
}

int ReadCellColors(int row, int column) {
  EnsureOpen();
  if (row < 1 || row > grid.rows || column < 1 || column > grid.columns) return 7;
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
  grid.cells.resize(static_cast<size_t>(newRows) * grid.columns, BlankCell(CurrentColors()));
  markRow = 0;
  grid.rows = newRows;
  grid.cursorRow = std::min(grid.cursorRow, newRows);
  scrollPending = false;
  ++grid.generation;
  return true;
}

// A new width; each row keeps what its first columns show.
bool SetGridColumns(int columns) {
  if (columns == grid.columns) return false;
  std::vector<ConsoleCell> cells(static_cast<size_t>(grid.rows) * columns, BlankCell(CurrentColors()));
  int kept = std::min(columns, grid.columns);
  for (int row = 0; row < grid.rows; ++row) {
    std::copy_n(grid.cells.begin() + static_cast<std::ptrdiff_t>(row) * grid.columns, kept,
                cells.begin() + static_cast<std::ptrdiff_t>(row) * columns);
    // A wide character cut in two at the new edge leaves a blank.
    ConsoleCell& last = cells[static_cast<size_t>(row) * columns + (kept - 1)];
    if (last.shape == CELL_WIDE) last = BlankCell(last.colors);
  }
  grid.cells.swap(cells);
  grid.columns = columns;
  grid.cursorColumn = std::min(grid.cursorColumn, columns);
  markRow = 0;
  scrollPending = false;
  ++grid.generation;
  return true;
}

int WantedColumns() {
  if (!terminalWidthWanted) return SCREEN_COLUMNS;
  return std::clamp(BackendTerminalColumns(), SCREEN_COLUMNS, MAX_GRID_COLUMNS);
}

}  // namespace

int GetConsoleColumns() {
  EnsureOpen();
  return grid.columns;
}

int GetTerminalColumns() {
  EnsureOpen();
  return std::max(BackendTerminalColumns(), SCREEN_COLUMNS);
}

bool UseTerminalWidth(bool wanted) {
  EnsureOpen();
  terminalWidthWanted = wanted;
  return SetGridColumns(WantedColumns());
}

void SetConsoleSize(int columns, int rows) {
  EnsureOpen();
  SetGridRows(BackendSetSize(columns, std::max(rows, 1)));
}

bool TakeTerminalResize() {
  EnsureOpen();
  int rows = BackendTakeResize();
  if (rows <= 0) return false;
  bool rowsChanged = SetGridRows(std::min(rows, MAX_TERMINAL_ROWS));
  bool columnsChanged = SetGridColumns(WantedColumns());
  return rowsChanged || columnsChanged;
}

int GetTerminalRows() {
  EnsureOpen();
  return BackendTerminalRows();
}

namespace {

// The next key, mouse keys and pastes only when they are wanted; Ctrl+L
// is taken here and draws the screen again.
KeyCode NextKey(bool mouseWanted, bool pasteWanted = false) {
  EnsureOpen();
  BackendPresent();
  bool shift = false;
  KeyCode key;
  int row = 0;
  int column = 0;
  if (!heldKeys.empty()) {
    key = heldKeys.front().key;
    shift = heldKeys.front().shift;
    row = heldKeys.front().mouseRow;
    column = heldKeys.front().mouseColumn;
    heldKeys.pop_front();
  } else {
    key = BackendPollKey(shift);
    if (IsMouseKey(key)) BackendMousePosition(row, column);
  }
  if (key == KEY_CTRL_L) {
    BackendRepaint();
    return "";
  }
  if (IsPasteKey(key) && !pasteWanted) return "";
  if (IsMouseKey(key)) {
    if (!mouseWanted) return "";
    mouseRow = row;
    mouseColumn = column;
  }
  // Shift with the wheel must not select what the cursor passes.
  if (!key.empty()) lastKeyShifted = shift && !IsMouseKey(key);
  if (!key.empty()) ExpectWatchEvents();  // what the key acts on is looked at again
  return key;
}

}  // namespace

KeyCode PollKey() { return NextKey(false); }

bool TakeTypedEscape() {
  EnsureOpen();
  BackendPresent();
  bool shift = false;
  KeyCode key = BackendPollKey(shift);
  if (key == KEY_ESC) return true;
  if (!key.empty()) {
    HeldKey held{key, shift};
    if (IsMouseKey(key)) BackendMousePosition(held.mouseRow, held.mouseColumn);
    heldKeys.push_back(held);
  }
  return false;
}

bool TakeEscapeIfNext() {
  if (heldKeys.empty()) return TakeTypedEscape();
  if (heldKeys.front().key != KEY_ESC) return false;
  heldKeys.pop_front();
  return true;
}

KeyCode WaitKey() {
  for (;;) {
    KeyCode key = PollKey();
    if (!key.empty()) return key;
    if (heldKeys.empty()) BackendWaitInput(-1, -1);
  }
}

KeyCode WaitKeyOrPaste() {
  for (;;) {
    KeyCode key = NextKey(false, true);
    if (!key.empty()) return key;
    if (heldKeys.empty()) BackendWaitInput(-1, -1);
  }
}

std::vector<KeyCode> PastedCharacters(const KeyCode& paste) {
  std::vector<KeyCode> characters;
  if (!IsPasteKey(paste)) return characters;
  const auto* bytes = reinterpret_cast<const unsigned char*>(paste.data());
  for (std::size_t at = KEY_PASTE.size(); at < paste.size();) {
    char32_t character = 0;
    int length = Utf8Console() && bytes[at] >= 0x80 ? DecodeUtf8(bytes + at, paste.size() - at, character) : 1;
    KeyCode key(length > 1 ? 1 : 0, '\0');
    key.append(paste, at, static_cast<std::size_t>(std::max(length, 1)));
    characters.push_back(key);
    at += static_cast<std::size_t>(std::max(length, 1));
  }
  return characters;
}

KeyCode WaitKeyOrMouse() { return WaitKeyOrMouseFor(-1, -1); }

KeyCode WaitKeyOrMouseFor(int milliseconds, int fd) {
  long long deadline = milliseconds < 0 ? -1 : ClockMilliseconds() + milliseconds;
  for (;;) {
    KeyCode key = NextKey(true);
    if (!key.empty()) return key;
    if (!heldKeys.empty()) continue;
    int left = -1;
    if (deadline >= 0) {
      long long now = ClockMilliseconds();
      if (now >= deadline) return "";
      left = static_cast<int>(deadline - now);
    }
    if (BackendWaitInput(fd, left)) return "";
  }
}

void GetMousePosition(int& row, int& column) {
  row = mouseRow;
  column = mouseColumn;
}

void WaitKeyAvailable() {
  EnsureOpen();
  BackendPresent();
  while (heldKeys.empty() && !BackendKeyWaiting()) BackendWaitInput(-1, -1);
}

bool KeyWaiting() {
  EnsureOpen();
  return !heldKeys.empty() || BackendKeyPending();
}

bool KeyWaitingWithin(int milliseconds) {
  EnsureOpen();
  BackendPresent();
  if (KeyWaiting()) return true;
  BackendWaitInput(-1, milliseconds);
  return KeyWaiting();
}

void DiscardTypedKeys() {
  EnsureOpen();
  heldKeys.clear();
  while (BackendKeyPending()) {
    bool shift = false;
    if (BackendPollKey(shift).empty()) break;  // a sequence not yet whole
  }
}

bool IsShiftDown() { return lastKeyShifted; }

void PauseMilliseconds(int milliseconds) { BackendPause(milliseconds); }

long long consoleClockShift = 0;

long long ClockMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
             .count() +
         consoleClockShift;
}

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

void StopWithExternalProgram(int child, int childGroup) { BackendStopWithExternal(child, childGroup); }

void CheckConsole() {
  if (!opened) BackendCheck();
}

std::string exitLine;

void EndProgram(int exitCode) {
  if (opened) BackendPresent();
  BackendEnd(exitCode);
}

void EndProgramSaying(int exitCode, const std::string& line) {
  exitLine = line;
  EndProgram(exitCode);
}
