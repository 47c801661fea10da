#include "panel/terminal.h"

#include "app/state.h"
#include "panel/layout.h"
#include "panel/listing.h"
#include "panel/split.h"
#include "platform/interp/command.h"
#include "platform/console/console.h"
#include "platform/files/files.h"

namespace {

constexpr int WHEEL_ROWS = 3;

// The keys go back to the main loop, which plays them as if typed.
void Queue(const KeyCode& key, int count) {
  for (int i = 0; i < count && i < KEY_QUEUE_SIZE; ++i) state.keyQueue[i] = key;
  state.queuedKeyCount = count < KEY_QUEUE_SIZE ? count : KEY_QUEUE_SIZE;
}

// -1 for the left half, 1 for the right one, 0 for the divider's columns.
int HalfAt(int column) {
  if (column <= HalfColumns(0)) return -1;
  if (column > HalfOffset(41)) return 1;
  return 0;
}

}  // namespace

void ShellCommand() {
  ChangeFolder(state.currentPath);
  RunShell();
}

void PanelMouseCommand() {
  const KeyCode& key = state.currentKey;
  if (KeyIs(key, KEY_WHEEL_UP) || KeyIs(key, KEY_WHEEL_DOWN)) {
    Queue(KeyIs(key, KEY_WHEEL_UP) ? KEY_UP : KEY_DOWN, WHEEL_ROWS);
    return;
  }
  int row = 0;
  int column = 0;
  GetMousePosition(row, column);
  if (row < 2 || row > state.lastBodyRow) return;  // the header, the footer
  if (state.splitScreen == 1) {
    int activeHalf = state.halfColumnOffset == 0 ? -1 : 1;
    int clicked = HalfAt(column);
    if (clicked == -activeHalf) {
      SwitchHalves();
      return;
    }
    if (clicked != activeHalf) return;
  }
  int cursorRow = row - 1;
  if (!ListingHasLine(static_cast<std::int64_t>(state.scrollOffset) + cursorRow)) return;
  state.cursorRow = cursorRow;
  if (KeyIs(key, KEY_MOUSE_DOUBLE)) Queue(KEY_ENTER, 1);
}
