// The virtual console: the grid stays in memory, keys come from a script.
#include <cstdio>
#include <deque>
#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/console/backend.h"
#include "platform/console/codepage.h"
#include "platform/console/console.h"
#include "platform/console/keydecode.h"
#include "platform/console/virtual_console.h"

namespace {

struct ScriptedKey {
  KeyCode key;
  bool shift;
  int resizeRows = 0;  // not a key: the terminal takes this many rows here
  int mouseRow = 0;    // a mouse key's cell
  int mouseColumn = 0;
  std::function<void()> action = nullptr;  // not a key: runs here, as another process would act
  int pauseMilliseconds = 0;  // not a key: the clock goes on by this much, and a wait ends
};

std::deque<ScriptedKey> scriptedKeys;

// Runs the actions at the front of the script, in order.
void RunQueuedActions() {
  while (!scriptedKeys.empty() && scriptedKeys.front().action) {
    std::function<void()> action = std::move(scriptedKeys.front().action);
    scriptedKeys.pop_front();
    action();
  }
}
// A program that only polls would spin for ever on an empty script; after
// this many empty polls in a row the run under test is ended instead.
constexpr int MAX_EMPTY_POLLS = 10000;
int emptyPolls = 0;
int bellCount = 0;
// The height of a terminal that cannot resize; 0 for a console window,
// which takes whatever height is asked for.
int fixedTerminalRows = 0;
// The window's width; the grid takes it only when the program asks.
int terminalColumns = SCREEN_COLUMNS;
int resizedRows = 0;  // rows of a resize the script reached, until the console takes them
int lastMouseRow = 0;  // the cell of the last mouse key handed out
int lastMouseColumn = 0;
int repaintCount = 0;
// A pause of the script ended the program's wait as time passing would: the
// next wait on a descriptor returns as if it had become readable.
bool pauseEndedWait = false;

struct NamedKey {
  const char* name;
  KeyCode key;
};

const NamedKey NAMED_KEYS[] = {
    {"Enter", KEY_ENTER},       {"Esc", KEY_ESC},
    {"Tab", KEY_TAB},           {"BS", KEY_BACKSPACE},
    {"Space", " "},             {"Up", KEY_UP},
    {"Down", KEY_DOWN},         {"Left", KEY_LEFT},
    {"Right", KEY_RIGHT},       {"Home", KEY_HOME},
    {"End", KEY_END},           {"PgUp", KEY_PGUP},
    {"PgDn", KEY_PGDN},         {"Ins", KEY_INS},
    {"Del", KEY_DEL},           {"F1", KEY_F1},
    {"F2", KEY_F2},             {"F3", KEY_F3},
    {"F4", KEY_F4},             {"F5", ScanCodeKey('?')},
    {"F6", ScanCodeKey('@')},   {"F7", ScanCodeKey('A')},
    {"F8", ScanCodeKey('B')},   {"F9", ScanCodeKey('C')},
    {"F10", ScanCodeKey('D')},  {"F11", KEY_F11},
    {"F12", KEY_F12},           {"C-Left", KEY_CTRL_LEFT},
    {"C-Right", KEY_CTRL_RIGHT}, {"C-Home", KEY_CTRL_HOME},
    {"C-End", KEY_CTRL_END},    {"C-PgUp", KEY_CTRL_PGUP},
    {"C-PgDn", KEY_CTRL_PGDN},  {"C-Up", KEY_CTRL_UP},
    {"C-Down", KEY_CTRL_DOWN},  {"S-Tab", KEY_SHIFT_TAB},
};

// "Click 5 12", "Double 5 12", "WheelUp 5 12", "WheelDown 5 12": a mouse
// event on row 5, column 12.
bool MouseScriptKey(const std::string& name, ScriptedKey& scripted) {
  const NamedKey MOUSE_KEYS[] = {{"Click", KEY_MOUSE_CLICK}, {"Double", KEY_MOUSE_DOUBLE},
                                 {"WheelUp", KEY_WHEEL_UP},  {"WheelDown", KEY_WHEEL_DOWN}};
  std::size_t blank = name.find(' ');
  if (blank == std::string::npos) return false;
  for (const NamedKey& mouse : MOUSE_KEYS) {
    if (name.compare(0, blank, mouse.name) != 0) continue;
    int row = 0;
    int column = 0;
    if (std::sscanf(name.c_str() + blank, "%d %d", &row, &column) != 2) return false;
    scripted = {mouse.key, false, 0, row, column};
    return true;
  }
  return false;
}

// The key a script name stands for, with its Shift state.
ScriptedKey NamedScriptKey(const std::string& name) {
  ScriptedKey mouse;
  if (MouseScriptKey(name, mouse)) return mouse;
  int milliseconds = 0;
  if (std::sscanf(name.c_str(), "Wait %d", &milliseconds) == 1 && milliseconds > 0) {
    ScriptedKey pause{"", false};
    pause.pauseMilliseconds = milliseconds;
    return pause;
  }
  for (const NamedKey& named : NAMED_KEYS) {
    if (name == named.name) return {named.key, false};
  }
  if (name.size() > 2 && name.compare(0, 2, "S-") == 0) {
    std::string plain = name.substr(2);
    for (const NamedKey& named : NAMED_KEYS) {
      if (plain == named.name && named.key.size() == 2 && named.key[1] >= 'G' && named.key[1] <= 'S') {
        return {named.key, true};
      }
    }
  }
  if (name.size() == 3 && name.compare(0, 2, "A-") == 0 && LetterScanCode(name[2]) > 0) {
    return {ScanCodeKey(LetterScanCode(name[2])), false};
  }
  if (name.size() == 3 && name.compare(0, 2, "C-") == 0) {
    char letter = name[2];
    if (letter >= 'a' && letter <= 'z') return {KeyCode(1, static_cast<char>(letter - 'a' + 1)), false};
    if (letter >= 'A' && letter <= 'Z') return {KeyCode(1, static_cast<char>(letter - 'A' + 1)), false};
  }
  throw std::invalid_argument("unknown key name in script: {" + name + "}");
}

}  // namespace

void BackendCheck() {}

int BackendOpen() { return 25; }

void BackendPresent() {}

KeyCode BackendPollKey(bool& shift) {
  RunQueuedActions();
  if (scriptedKeys.empty()) {
    if (++emptyPolls > MAX_EMPTY_POLLS) {
      emptyPolls = 0;
      throw ScriptExhausted{};
    }
    return "";
  }
  emptyPolls = 0;
  ScriptedKey next = scriptedKeys.front();
  scriptedKeys.pop_front();
  if (next.resizeRows > 0) {
    resizedRows = next.resizeRows;
    return "";
  }
  if (next.pauseMilliseconds > 0) {
    consoleClockShift += next.pauseMilliseconds;
    pauseEndedWait = true;
    return "";
  }
  shift = next.shift;
  lastMouseRow = next.mouseRow;
  lastMouseColumn = next.mouseColumn;
  return next.key;
}

void BackendMousePosition(int& row, int& column) {
  row = lastMouseRow;
  column = lastMouseColumn;
}

void BackendRepaint() { ++repaintCount; }

int VirtualRepaintCount() { return repaintCount; }

bool BackendKeyWaiting() {
  RunQueuedActions();
  while (!scriptedKeys.empty() && (scriptedKeys.front().resizeRows > 0 || scriptedKeys.front().pauseMilliseconds > 0)) {
    if (scriptedKeys.front().resizeRows > 0) resizedRows = scriptedKeys.front().resizeRows;
    consoleClockShift += scriptedKeys.front().pauseMilliseconds;
    scriptedKeys.pop_front();
    RunQueuedActions();
  }
  if (scriptedKeys.empty()) throw ScriptExhausted{};
  return true;
}

// Keys after a pause of the script are typed later: none is pending yet.
bool BackendKeyPending() {
  RunQueuedActions();
  return !scriptedKeys.empty() && scriptedKeys.front().pauseMilliseconds == 0;
}

void BackendPause(int) {}

bool BackendWaitInput(int fd, int) {
  bool ended = pauseEndedWait;
  pauseEndedWait = false;
  return ended && fd >= 0;
}

void BackendBell() { ++bellCount; }

int BackendSetSize(int, int rows) { return rows; }

int BackendTerminalRows() { return fixedTerminalRows > 0 ? fixedTerminalRows : MAX_GRID_ROWS; }

int BackendTerminalColumns() { return terminalColumns; }

int BackendTakeResize() {
  int rows = resizedRows;
  resizedRows = 0;
  return rows;
}

void BackendBeginExternal() {}

void BackendEndExternal() {}

void BackendStopWithExternal(int, int) {}

void BackendEnd(int exitCode) {
  exitLine.clear();
  throw ProgramEnded{exitCode};
}

void VirtualReset(int rows) {
  scriptedKeys.clear();
  emptyPolls = 0;
  bellCount = 0;
  fixedTerminalRows = 0;
  terminalColumns = SCREEN_COLUMNS;
  resizedRows = 0;
  repaintCount = 0;
  ConsoleResetGrid(rows);
}

void VirtualQueueResize(int rows) { scriptedKeys.push_back({"", false, rows}); }

void VirtualQueueAction(std::function<void()> action) { scriptedKeys.push_back({"", false, 0, 0, 0, std::move(action)}); }

void VirtualQueueKey(const KeyCode& key, bool shift) { scriptedKeys.push_back({key, shift}); }

void VirtualQueueKeys(const std::string& script) {
  size_t at = 0;
  while (at < script.size()) {
    if (script[at] == '{') {
      if (at + 1 < script.size() && script[at + 1] == '{') {
        VirtualQueueKey("{");
        at += 2;
        continue;
      }
      size_t close = script.find('}', at);
      if (close == std::string::npos) throw std::invalid_argument("unclosed { in key script: " + script);
      std::string name = script.substr(at + 1, close - at - 1);
      if (name.compare(0, 6, "Paste ") == 0) {
        VirtualQueueBytes("\x1b[200~" + name.substr(6) + "\x1b[201~");
      } else {
        scriptedKeys.push_back(NamedScriptKey(name));
      }
      at = close + 1;
      continue;
    }
    // A UTF-8 character is typed as the keyboard types it; any other byte
    // is a code page 850 key as it stands.
    char32_t character = 0;
    int length = DecodeUtf8(reinterpret_cast<const unsigned char*>(script.data()) + at, script.size() - at, character);
    if (length > 1) {
      VirtualQueueKey(CharacterKey(character));
      at += static_cast<size_t>(length);
    } else {
      VirtualQueueKey(KeyCode(1, script[at]));
      ++at;
    }
  }
}

void VirtualQueueBytes(const std::string& bytes) {
  KeyDecoder decoder;
  std::vector<DecodedKey> keys;
  DecodeKeyBytes(decoder, bytes, keys);
  DecodeKeyPause(decoder, PASTE_END_MILLISECONDS, keys);
  for (const DecodedKey& key : keys) scriptedKeys.push_back({key.key, key.shift, 0, key.row, key.column});
}

int VirtualPendingKeys() { return static_cast<int>(scriptedKeys.size()); }

int VirtualRows() { return GetConsoleRows(); }

void VirtualFixTerminalRows(int rows) { fixedTerminalRows = rows; }

void VirtualSetTerminalColumns(int columns) { terminalColumns = columns; }

std::string VirtualRowText(int row) {
  std::string text;
  for (int column = 1; column <= consoleGrid.columns; ++column) text += static_cast<char>(ReadCellChar(row, column));
  return text;
}

std::string VirtualRowUtf8(int row) {
  std::string text;
  if (row < 1 || row > consoleGrid.rows) return text;
  const ConsoleCell* cells = &consoleGrid.cells[static_cast<size_t>(row - 1) * consoleGrid.columns];
  int end = consoleGrid.columns;
  while (end > 0 && cells[end - 1].byte == ' ' && cells[end - 1].shape == CELL_SINGLE && cells[end - 1].marks[0] == 0) {
    --end;
  }
  for (int column = 0; column < end; ++column) {
    if (cells[column].shape == CELL_WIDE_RIGHT && column > 0 && cells[column - 1].shape == CELL_WIDE) continue;
    AppendUtf8(text, cells[column].shape == CELL_WIDE_RIGHT ? U' ' : cells[column].character);
    for (char32_t mark : cells[column].marks) {
      if (mark != 0) AppendUtf8(text, mark);
    }
  }
  return text;
}

std::string VirtualScreenDump() {
  std::string dump;
  for (int row = 1; row <= VirtualRows(); ++row) dump += VirtualRowUtf8(row) + "\n";
  return dump;
}

bool VirtualCursorVisible() { return consoleGrid.cursorVisible; }

int VirtualBellCount() { return bellCount; }
