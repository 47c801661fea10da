// InputItem (and so InputLine) on any keys, from any place on the screen:
// typing past the last row scrolls, Escape, Tab, the movement keys and
// Delete edit anywhere in the text; the item stays within the screen's
// room and the cursor on the screen.
//
// Input: the start row and column, then the keys: a byte is a key, byte 255
// and the next one a two-byte key. Enter is typed after them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/input.h"
#include "fuzz/rig/rig.h"
#include "platform/console/console.h"
#include "platform/console/virtual_console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  FuzzRig& rig = Rig();
  rig.FreshConsole("");
  for (std::size_t i = 2; i < size; ++i) {
    if (data[i] == 255 && i + 1 < size) {
      VirtualQueueKey(KeyCode{'\xff', static_cast<char>(data[i + 1])}, data[i + 1] & 1);
      ++i;
    } else {
      VirtualQueueKey(KeyCode(1, static_cast<char>(data[i])));
    }
  }
  VirtualQueueKey(KEY_ENTER);
  MoveCursor(1 + data[0] % 25, 1 + data[1] % SCREEN_COLUMNS);
  // An Enter among the keys ends the line there; the keys after it stay unread.
  std::string item = InputItem();
  if (item.size() > 25 * SCREEN_COLUMNS || GetCursorRow() < 1 || GetCursorRow() > 25 || GetCursorColumn() < 1 ||
      GetCursorColumn() > SCREEN_COLUMNS) {
    std::fprintf(stderr, "item of %zu bytes, cursor at %d,%d\n", item.size(), GetCursorRow(), GetCursorColumn());
    std::abort();
  }
  return 0;
}
