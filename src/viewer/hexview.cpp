#include "viewer/hexview.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "app/state.h"
#include "console/boxes.h"
#include "panel/layout.h"
#include "platform/console/console.h"
#include "platform/files/files.h"
#include "viewer/common.h"
#include "viewer/lineindex.h"
#include "viewer/search.h"
#include "viewer/viewer.h"

namespace {

// Reads one screen of bytes at offset; returns how many the file had.
std::size_t ReadScreen(std::int64_t offset, std::vector<unsigned char>& buffer) {
  buffer.assign(static_cast<std::size_t>(BodyRows()) * 16, 0);
  if (!state.viewedFile || buffer.empty() || offset < 0) return 0;
  return ReadBytesAt(state.viewedFile, offset, buffer.data(), buffer.size());
}

int BytesInRow(std::size_t got, int row) {
  return static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(got) - row * 16, 0, 16));
}

// Switches the console between its own height and the one that shows 512
// bytes; the panel keeps the new height too. A terminal that cannot show
// the taller height keeps its own (most ignore the request): the body and
// the footer would lie below the screen, PgDn passing bytes never shown.
void BlockSizeKey() {
  int wanted = state.alternateLastBodyRow + 1;
  if (wanted > state.lastBodyRow + 1 && wanted > GetTerminalRows()) {
    PutText("\a");
    return;
  }
  std::swap(state.lastBodyRow, state.alternateLastBodyRow);
  SetConsoleSize(AskedColumns(), state.lastBodyRow + 1);
  DrawViewerFrame();
}

void ToTextView() {
  state.hexView = 0;
  IndexThroughOffset(state.hexPosition);
  state.firstShownLine = FirstEntryFrom(state.hexPosition);
}

}  // namespace

std::string OffsetText(std::int64_t offset) {
  char digits[32];
  std::snprintf(digits, sizeof digits, state.hexOffsets ? "%010llX" : "%010lld",
                static_cast<long long>(offset));
  std::string text = digits;
  return text.substr(text.size() - 10);
}

std::string HexRow(std::int64_t offset, const unsigned char* bytes, int count, bool showOffset) {
  std::string row(static_cast<std::size_t>(ViewColumns()), ' ');
  if (showOffset) row.replace(0, 10, OffsetText(offset));
  for (int k = 0; k < count; ++k) {
    unsigned char byte = bytes[k];
    row.replace(HEX_COLUMN - 1 + 3 * k, 2, HexDigits(byte));
    // These would move the cursor or ring instead of showing.
    bool control = byte == 7 || byte == 8 || byte == 9 || byte == 10 || byte == 13;
    row[CHAR_COLUMN - 1 + k] = control ? ' ' : static_cast<char>(byte);
  }
  return row;
}

std::int64_t HexEndPosition() {
  std::int64_t size = state.viewedSize;
  std::int64_t lastRow = size > 0 ? (size - 1) / 16 * 16 : 0;
  return std::max<std::int64_t>(0, lastRow - std::max(BodyRows() - 1, 0) * 16);
}

void DrawHexView() {
  std::vector<unsigned char> buffer;
  std::size_t got = ReadScreen(state.hexPosition, buffer);
  SetColors(7, 1);
  for (int r = 0; r < BodyRows(); ++r) {
    int count = BytesInRow(got, r);
    MoveCursor(2 + r, 1);
    PutCodePageText(HexRow(state.hexPosition + 16 * r, buffer.data() + 16 * r, count, count > 0));
  }
}

void ShowSearchBlock(std::int64_t blockStart) {
  std::vector<unsigned char> buffer;
  std::size_t got = ReadScreen(blockStart, buffer);
  int rows = BodyRows();
  SetColors(got == 0 ? 8 : 7, 1);
  for (int r = 0; r < rows; ++r) {
    MoveCursor(2 + r, 1);
    PutCodePageText(HexRow(blockStart + 16 * r, buffer.data() + 16 * r, BytesInRow(got, r), true));
  }
  // Positions past the end hold no file data: their cells stay blank, in dark grey.
  SetColors(8, 1);
  for (int r = 0; r < rows; ++r) {
    for (int k = BytesInRow(got, r); k < 16; ++k) {
      MoveCursor(2 + r, HEX_COLUMN + 3 * k);
      PutText("  ");
      MoveCursor(2 + r, CHAR_COLUMN + k);
      PutText(" ");
    }
  }
  SetColors(7, 1);
}

void HexViewKey() {
  // The wheel moves one row of 16 bytes, as the arrow keys do.
  if (KeyIs(state.currentKey, KEY_WHEEL_UP)) state.currentKey = KEY_UP;
  if (KeyIs(state.currentKey, KEY_WHEEL_DOWN)) state.currentKey = KEY_DOWN;
  const KeyCode& key = state.currentKey;
  std::int64_t size = state.viewedSize;
  std::int64_t screen = static_cast<std::int64_t>(BodyRows()) * 16;
  if (KeyIs(key, KEY_DOWN) || KeyIs(key, KEY_PGDN)) {
    std::int64_t next = state.hexPosition + (KeyIs(key, KEY_DOWN) ? 16 : screen);
    if (next < size) state.hexPosition = next;
  } else if (KeyIs(key, KEY_UP) || KeyIs(key, KEY_PGUP)) {
    state.hexPosition = std::max<std::int64_t>(0, state.hexPosition - (KeyIs(key, KEY_UP) ? 16 : screen));
  } else if (KeyIs(key, KEY_HOME)) {
    state.hexPosition = 0;
  } else if (KeyIs(key, KEY_END)) {
    state.hexPosition = HexEndPosition();
  } else if (KeyIs(key, KEY_F3)) {
    state.continueSearch = true;
    SearchInFile();
  } else if (KeyIs(key, KEY_F4)) {
    // The next entry opens in the hex view too, and its F3 searches it from
    // its first byte: an offset carried over would pass its first finds.
    QueueKeys({KEY_DOWN, KEY_ENTER, KEY_F3});
    state.searchOffset = 0;
    state.currentKey = KEY_ESC;
  } else if (KeyIs(key, KEY_F1)) {
    ShowHelp();
  } else if (key == "h" || key == "H") {
    ToTextView();
  } else if (IsSlotDigit(key)) {
    ViewerDigitKey();
  } else if (key == "z" || key == "Z") {
    state.caseMask = key == "z" ? 0xDF : 0xFF;
    SearchInFile();
  } else if (key == "q" || key == "Q") {
    state.hexOffsets = 1 - state.hexOffsets;
  } else if (key == "b" || key == "B") {
    BlockSizeKey();
  }
}
