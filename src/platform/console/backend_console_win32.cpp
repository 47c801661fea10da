// The Windows console backend: the grid shown in a screen buffer of the
// program's own, keys and the mouse read as the console's input events and
// decoded by keyevent. The only file that draws on a Windows console.
//
// Only the rows that changed since the last present are written, a run of
// them with one WriteConsoleOutputW; the cells are Unicode, so code page
// 850 and 65001 draw alike, and the console's code page is set to the
// program's for the programs it starts. The console the program was started
// in is given back as it was at every end: EndProgram, Ctrl+C and
// Ctrl+Break (the program then ends at once, without its own clean-up),
// closing the window, a crash.
#include "platform/console/backend.h"
#include "platform/console/codepage.h"
#include "platform/console/console.h"
#include "platform/console/keyevent.h"
#include "platform/console/textcolumns.h"
#include "platform/files/folderwatch_win32.h"

#include <windows.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

namespace {

// Boxes need 80 columns; fewer rows than this leave nothing to browse in.
constexpr int MIN_CONSOLE_ROWS = 10;
// What a cell the program has not written looks like to the right of its
// 80 columns: the console's own grey on black.
constexpr WORD PLAIN_ATTRIBUTES = 7;

HANDLE input = INVALID_HANDLE_VALUE;
HANDLE original = INVALID_HANDLE_VALUE;  // the screen buffer the program was started in
HANDLE screen = INVALID_HANDLE_VALUE;    // the program's own
DWORD savedInputMode = 0;
DWORD programInputMode = 0;
UINT savedOutputCodePage = 0;
UINT savedInputCodePage = 0;
volatile LONG taken = 0;  // the program's screen buffer is the active one
bool opened = false;
bool handedOver = false;  // an external program has the console
bool mouseWanted = true;

// What the screen buffer shows, to write only the rows that changed.
std::vector<ConsoleCell> shownCells;
int shownRows = 0;
int shownColumns = 0;
bool shownValid = false;
bool shownCursorVisible = true;
int shownCursorRow = 0;
int shownCursorColumn = 0;
unsigned long shownGeneration = 0;

ConsoleEventDecoder decoder;
DecodedKeys decoded;  // decoded keys not yet handed out, and the last mouse key's cell
bool resizePending = false;

// The console given back: its own screen buffer active again, its modes
// and code pages as they were. Once only, from whichever end comes first;
// the control handler calls it on a thread of its own.
void RestoreConsole() {
  if (InterlockedExchange(&taken, 0) == 0) return;
  SetConsoleActiveScreenBuffer(original);
  SetConsoleMode(input, savedInputMode);
  if (savedOutputCodePage != 0) SetConsoleOutputCP(savedOutputCodePage);
  if (savedInputCodePage != 0) SetConsoleCP(savedInputCodePage);
}

void RestoreAtExit() { RestoreConsole(); }

// Ctrl+C, Ctrl+Break, the window closed, a log-off: the console back, then
// the system's own handling ends the process.
BOOL WINAPI ControlHandler(DWORD) {
  RestoreConsole();
  return FALSE;
}

LONG WINAPI CrashFilter(EXCEPTION_POINTERS*) {
  RestoreConsole();
  return EXCEPTION_CONTINUE_SEARCH;
}

// abort, and the run-time's signals raised by the program itself.
void EndingSignal(int signalNumber) {
  RestoreConsole();
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

void InstallEndHandlers() {
  SetConsoleCtrlHandler(ControlHandler, TRUE);
  SetUnhandledExceptionFilter(CrashFilter);
  for (int signalNumber : {SIGABRT, SIGSEGV, SIGFPE, SIGILL, SIGTERM}) std::signal(signalNumber, EndingSignal);
  std::atexit(RestoreAtExit);
}

[[noreturn]] void Refuse(const char* message) {
  std::fputs(message, stderr);
  std::exit(1);
}

[[noreturn]] void RefuseSize(int columns, int rows) {
  std::fprintf(stderr, "zavro: the console has %d columns and %d rows; it needs at least %d columns and %d rows\n",
               columns, rows, SCREEN_COLUMNS, MIN_CONSOLE_ROWS);
  std::exit(1);
}

// The window of a screen buffer, in cells.
bool WindowSize(HANDLE buffer, int& columns, int& rows) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(buffer, &info)) return false;
  columns = info.srWindow.Right - info.srWindow.Left + 1;
  rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  return true;
}

// The buffer made exactly as large as its window, so that the console
// shows no rows below the grid to scroll to.
void FitBufferToWindow() {
  int columns = 0;
  int rows = 0;
  if (!WindowSize(screen, columns, rows)) return;
  SMALL_RECT window = {0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
  SetConsoleWindowInfo(screen, TRUE, &window);
  SetConsoleScreenBufferSize(screen, COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)});
}

bool MouseSetting() {
  const char* setting = std::getenv("ZAVRO_MOUSE");
  return !(setting && std::strcmp(setting, "0") == 0);
}

// Window and mouse events; the console's quick edit would take the mouse
// for selecting text, so it is off while the program has the mouse.
// Ctrl+C stays a signal.
DWORD ProgramInputMode() {
  DWORD mode = ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;
  if (mouseWanted) return mode | ENABLE_MOUSE_INPUT;
  return mode | (savedInputMode & ENABLE_QUICK_EDIT_MODE);
}

CHAR_INFO CellInfo(const ConsoleCell& cell, const ConsoleCell* left) {
  CHAR_INFO info;
  char32_t character = cell.character;
  WORD attributes = cell.colors;
  if (cell.shape == CELL_WIDE) {
    attributes |= COMMON_LVB_LEADING_BYTE;
  } else if (cell.shape == CELL_WIDE_RIGHT) {
    // Both halves of a wide character hold it; a right half whose left
    // was written over shows as a blank.
    if (left != nullptr && left->shape == CELL_WIDE) {
      character = left->character;
      attributes |= COMMON_LVB_TRAILING_BYTE;
    } else {
      character = U' ';
    }
  }
  // A cell holds one UTF-16 unit: a character past the basic plane shows
  // as the replacement character.
  info.Char.UnicodeChar = static_cast<WCHAR>(character < 0x10000 ? character : 0xFFFD);
  info.Attributes = attributes;
  return info;
}

const ConsoleCell* GridRow(const std::vector<ConsoleCell>& cells, int row) {
  return &cells[static_cast<std::size_t>(row - 1) * consoleGrid.columns];
}

// Rows first to last of the grid, in one call.
void WriteRows(int first, int last) {
  std::vector<CHAR_INFO> infos(static_cast<std::size_t>(last - first + 1) * consoleGrid.columns);
  for (int row = first; row <= last; ++row) {
    const ConsoleCell* cells = GridRow(consoleGrid.cells, row);
    CHAR_INFO* out = &infos[static_cast<std::size_t>(row - first) * consoleGrid.columns];
    for (int column = 0; column < consoleGrid.columns; ++column) {
      out[column] = CellInfo(cells[column], column > 0 ? &cells[column - 1] : nullptr);
    }
  }
  auto columns = static_cast<SHORT>(consoleGrid.columns);
  SMALL_RECT region = {0, static_cast<SHORT>(first - 1), static_cast<SHORT>(columns - 1), static_cast<SHORT>(last - 1)};
  WriteConsoleOutputW(screen, infos.data(), COORD{columns, static_cast<SHORT>(last - first + 1)}, COORD{0, 0}, &region);
}

// The whole buffer blank in the console's own colours, before a full repaint.
void ClearBuffer() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(screen, &info)) return;
  DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD written = 0;
  FillConsoleOutputCharacterW(screen, L' ', cells, COORD{0, 0}, &written);
  FillConsoleOutputAttribute(screen, PLAIN_ATTRIBUTES, cells, COORD{0, 0}, &written);
}

void Present() {
  if (!taken || handedOver) return;
  const ConsoleGrid& grid = consoleGrid;
  if (shownValid && grid.generation == shownGeneration) return;
  if (!shownValid || shownRows != grid.rows || shownColumns != grid.columns) {
    ClearBuffer();
    shownCells.assign(grid.cells.size(), BlankCell(0));
    shownRows = grid.rows;
    shownColumns = grid.columns;
    shownValid = false;
  }
  int columnsShown = 0;
  int rowsShown = grid.rows;
  WindowSize(screen, columnsShown, rowsShown);
  int rows = std::min(grid.rows, rowsShown);
  std::size_t rowBytes = static_cast<std::size_t>(grid.columns) * sizeof(ConsoleCell);
  int run = 0;  // the first row of a run of changed rows; 0 when none
  for (int row = 1; row <= rows + 1; ++row) {
    bool changed = row <= rows && (!shownValid || std::memcmp(GridRow(grid.cells, row),
                                                              GridRow(shownCells, row), rowBytes) != 0);
    if (changed && run == 0) run = row;
    if (!changed && run != 0) {
      WriteRows(run, row - 1);
      std::memcpy(&shownCells[static_cast<std::size_t>(run - 1) * grid.columns], GridRow(grid.cells, run),
                  rowBytes * static_cast<std::size_t>(row - run));
      run = 0;
    }
  }
  shownValid = true;
  bool cursorShows = grid.cursorVisible && grid.cursorRow <= rows;
  if (cursorShows && (grid.cursorRow != shownCursorRow || grid.cursorColumn != shownCursorColumn)) {
    SetConsoleCursorPosition(screen, COORD{static_cast<SHORT>(grid.cursorColumn - 1),
                                           static_cast<SHORT>(grid.cursorRow - 1)});
    shownCursorRow = grid.cursorRow;
    shownCursorColumn = grid.cursorColumn;
  }
  if (cursorShows != shownCursorVisible) {
    CONSOLE_CURSOR_INFO cursor = {25, cursorShows ? TRUE : FALSE};
    SetConsoleCursorInfo(screen, &cursor);
    shownCursorVisible = cursorShows;
  }
  shownGeneration = grid.generation;
}

// Takes every waiting input event; never waits.
void ReadEvents() {
  if (!taken || handedOver) return;
  for (;;) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(input, &waiting) || waiting == 0) return;
    INPUT_RECORD records[64];
    DWORD count = 0;
    if (!ReadConsoleInputW(input, records, std::min<DWORD>(waiting, 64), &count) || count == 0) return;
    std::vector<DecodedKey> keys;
    for (DWORD i = 0; i < count; ++i) {
      const INPUT_RECORD& record = records[i];
      if (record.EventType == KEY_EVENT) {
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        ConsoleKeyEvent event = {key.bKeyDown != FALSE, key.wRepeatCount, key.wVirtualKeyCode,
                                 key.wVirtualScanCode, static_cast<char16_t>(key.uChar.UnicodeChar),
                                 static_cast<unsigned>(key.dwControlKeyState)};
        DecodeConsoleKey(decoder, event, keys);
      } else if (record.EventType == MOUSE_EVENT && mouseWanted) {
        const MOUSE_EVENT_RECORD& mouse = record.Event.MouseEvent;
        ConsoleMouseEvent event = {mouse.dwMousePosition.X, mouse.dwMousePosition.Y,
                                   static_cast<unsigned>(mouse.dwButtonState),
                                   static_cast<unsigned>(mouse.dwControlKeyState),
                                   static_cast<unsigned>(mouse.dwEventFlags)};
        DecodeConsoleMouse(decoder, event, keys);
      } else if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        resizePending = true;
      }
    }
    decoded.waiting.insert(decoded.waiting.end(), keys.begin(), keys.end());
  }
}

int RowsShown() {
  int columns = 0;
  int rows = MAX_TERMINAL_ROWS;
  WindowSize(opened ? screen : GetStdHandle(STD_OUTPUT_HANDLE), columns, rows);
  return std::clamp(rows, 1, MAX_TERMINAL_ROWS);
}

}  // namespace

void BackendCheck() {
  input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  int columns = 0;
  int rows = 0;
  if (!GetConsoleMode(input, &mode) || !WindowSize(output, columns, rows)) {
    Refuse("zavro: needs a console for its input and output\n");
  }
  if (columns < SCREEN_COLUMNS || rows < MIN_CONSOLE_ROWS) RefuseSize(columns, rows);
}

int BackendOpen() {
  BackendCheck();
  original = GetStdHandle(STD_OUTPUT_HANDLE);
  GetConsoleMode(input, &savedInputMode);
  savedOutputCodePage = GetConsoleOutputCP();
  savedInputCodePage = GetConsoleCP();
  int columns = 0;
  int rows = 0;
  WindowSize(original, columns, rows);
  screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (screen == INVALID_HANDLE_VALUE) Refuse("zavro: cannot make a screen buffer on this console\n");
  InstallEndHandlers();
  SetConsoleScreenBufferSize(screen, COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)});
  FitBufferToWindow();
  UINT codePage = ConsoleCodePage() == 65001 ? CP_UTF8 : 850;
  SetConsoleOutputCP(codePage);
  SetConsoleCP(codePage);
  mouseWanted = MouseSetting();
  programInputMode = ProgramInputMode();
  SetConsoleMode(input, programInputMode);
  CONSOLE_CURSOR_INFO cursor = {25, FALSE};
  SetConsoleCursorInfo(screen, &cursor);
  shownCursorVisible = false;
  InterlockedExchange(&taken, 1);
  SetConsoleActiveScreenBuffer(screen);
  opened = true;
  shownValid = false;
  WindowSize(screen, columns, rows);
  return std::min(rows, MAX_TERMINAL_ROWS);
}

void BackendOpenMeasured(const std::string&, int) {
  Refuse("zavro: the byte count is measured on the terminal backend only\n");
}

long BackendBytesWritten() { return 0; }

void BackendPresent() { Present(); }

KeyCode BackendPollKey(bool& shift) {
  ReadEvents();
  return TakeDecodedKey(decoded, shift);
}

void BackendMousePosition(int& row, int& column) {
  row = decoded.mouseRow;
  column = decoded.mouseColumn;
}

void BackendRepaint() {
  if (!taken || handedOver) return;
  shownValid = false;
  Present();
}

bool BackendKeyWaiting() {
  ReadEvents();
  return !decoded.waiting.empty();
}

bool BackendKeyPending() { return BackendKeyWaiting(); }

// The folder watch's event stands for the descriptor: the wait ends for a
// key or for a folder's change, whichever comes first.
bool BackendWaitInput(int fd, int milliseconds) {
  if (!taken || handedOver) {
    if (milliseconds != 0) Sleep(milliseconds < 0 || milliseconds > 50 ? 50 : milliseconds);
    return false;
  }
  if (!decoded.waiting.empty()) return false;
  HANDLE waits[2] = {input, fd >= 0 ? FolderWatchEvent() : nullptr};
  DWORD count = waits[1] ? 2 : 1;
  DWORD woke = WaitForMultipleObjects(count, waits, FALSE, milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds));
  return count == 2 && woke == WAIT_OBJECT_0 + 1;
}

void BackendPause(int milliseconds) { Sleep(static_cast<DWORD>(std::max(milliseconds, 0))); }

void BackendBell() {
  if (!taken || handedOver) return;
  DWORD written = 0;
  WriteConsoleW(screen, L"\a", 1, &written, nullptr);
}

// Growing, the buffer must grow before the window; shrinking, the window
// must shrink first: both orders are tried.
int BackendSetSize(int columns, int rows) {
  rows = std::clamp(rows, 1, MAX_TERMINAL_ROWS);
  if (taken && !handedOver) {
    COORD size = {static_cast<SHORT>(std::max(columns, SCREEN_COLUMNS)), static_cast<SHORT>(rows)};
    SMALL_RECT window = {0, 0, static_cast<SHORT>(size.X - 1), static_cast<SHORT>(rows - 1)};
    if (!SetConsoleScreenBufferSize(screen, size)) {
      SetConsoleWindowInfo(screen, TRUE, &window);
      SetConsoleScreenBufferSize(screen, size);
    }
    SetConsoleWindowInfo(screen, TRUE, &window);
    shownValid = false;
  }
  return rows;
}

int BackendTerminalRows() { return RowsShown(); }

int BackendTerminalColumns() {
  int columns = 0;
  int rows = 0;
  if (!taken || !WindowSize(screen, columns, rows)) return SCREEN_COLUMNS;
  return columns;
}

int BackendTakeResize() {
  if (!resizePending || !taken || handedOver) return 0;
  resizePending = false;
  FitBufferToWindow();
  shownValid = false;
  return std::max(RowsShown(), MIN_CONSOLE_ROWS);
}

void BackendBeginExternal() {
  if (!taken || handedOver) return;
  Present();
  SetConsoleMode(input, savedInputMode);
  SetConsoleActiveScreenBuffer(original);
  handedOver = true;
}

void BackendEndExternal() {
  if (!handedOver) return;
  handedOver = false;
  SetConsoleMode(input, programInputMode);
  SetConsoleActiveScreenBuffer(screen);
  resizePending = true;  // the other program may have left another size behind
  shownValid = false;
  Present();
}

// A Windows console program is never stopped by another's stop.
void BackendStopWithExternal(int, int) {}

void BackendEnd(int exitCode) {
  RestoreConsole();
  if (screen != INVALID_HANDLE_VALUE) CloseHandle(screen);
  screen = INVALID_HANDLE_VALUE;
  if (!exitLine.empty()) std::fprintf(stderr, "%s\n", exitLine.c_str());
  std::exit(exitCode);
}
