// Jump to name on any listing and any keys typed at its prompt: the cursor
// stays in the window and on a listing line (or where it stood), and Escape
// puts it back exactly.
//
// Input: the cursor row and scroll offset, the number of keys (at most 31),
// the keys (a byte below 0xF0 is that character; 0xF0 to 0xF3 are Down, Up,
// Backspace and a character the code page lacks), then the listing file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/state.h"
#include "app/tempfiles.h"
#include "fuzz/rig/rig.h"
#include "panel/jumpname.h"
#include "panel/listing.h"
#include "platform/files/files.h"
#include "platform/console/virtual_console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  FuzzRig& rig = Rig();
  rig.FreshConsole("");
  std::size_t keyCount = std::min<std::size_t>(data[2] % 32, size - 3);
  bool escape = (data[2] & 32) != 0;
  for (std::size_t i = 3; i < 3 + keyCount; ++i) {
    switch (data[i]) {
      case 0xF0: VirtualQueueKey(KEY_DOWN); break;
      case 0xF1: VirtualQueueKey(KEY_UP); break;
      case 0xF2: VirtualQueueKey(KEY_BACKSPACE); break;
      case 0xF3: VirtualQueueKeys("文"); break;
      default:
        // Enter and Escape would end the prompt before the keys do.
        if (data[i] != '\r' && data[i] != 27) VirtualQueueKey(KeyCode(1, static_cast<char>(data[i])));
    }
  }
  VirtualQueueKey(escape ? KEY_ESC : KEY_ENTER);
  ReplaceFile(SlotFilePath(LISTING_TAIL), Bytes(data + 3 + keyCount, size - 3 - keyCount));
  state.listing.lineStarts.clear();
  state.currentPath = "C:\\";
  state.splitScreen = 0;
  state.nameColumn = 37;
  state.scrollOffset = data[1] % 8;
  state.cursorRow = 1 + data[0] % (state.lastBodyRow - 1);
  int row = state.cursorRow;
  int offset = state.scrollOffset;
  std::int64_t count = CountListingLines();
  JumpToName();
  Expect(state.cursorRow >= 1 && state.cursorRow <= state.lastBodyRow - 1 && state.scrollOffset >= 0,
         "the cursor left the window");
  if (escape) {
    Expect(state.cursorRow == row && state.scrollOffset == offset, "Escape did not put the cursor back");
    return 0;
  }
  // Backspace may lead back to where the cursor stood, below the last entry.
  std::int64_t line = state.cursorRow + static_cast<std::int64_t>(state.scrollOffset);
  Expect(line == row + offset || (line >= 1 && line <= count), "the cursor moved off the listing");
  return 0;
}
