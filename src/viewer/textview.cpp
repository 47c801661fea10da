#include "viewer/textview.h"

#include <algorithm>

#include "app/state.h"
#include "console/boxes.h"
#include "platform/console.h"
#include "viewer/columns.h"
#include "viewer/common.h"
#include "viewer/lineindex.h"
#include "viewer/search.h"
#include "viewer/viewer.h"

namespace {

// The 80 columns of a row from column skip (0-based), filled up with blanks:
// the text from rowStart to textEnd, tabs expanded from column 0 at rowStart.
std::string RowText(std::int64_t rowStart, std::int64_t textEnd, std::int64_t skip) {
  std::string shown;
  TextSpot at = SpotAtColumn(rowStart, textEnd, skip);
  while (at.offset < textEnd && shown.size() < SCREEN_COLUMNS) {
    Glyph glyph = GlyphAt(at.offset, textEnd, at.column);
    if (glyph.bytes == 0) break;
    // A tab that reaches over the left edge shows only its columns from there.
    std::int64_t shownColumns = at.column + glyph.columns - std::max(at.column, skip);
    shown.append(static_cast<std::size_t>(shownColumns), static_cast<char>(glyph.byte));
    at.offset += glyph.bytes;
    at.column += glyph.columns;
  }
  shown.resize(SCREEN_COLUMNS, ' ');
  return shown;
}

void ScrollTo(std::int64_t line) { state.firstShownLine = std::max<std::int64_t>(line, 0); }

// wrapLines toggled: the first row keeps showing the same place, or the next
// line when it was a continuation piece.
void ToggleWrap() {
  std::int64_t oldCount = EntryCount();
  bool past = state.firstShownLine >= oldCount;
  std::int64_t offset = EntryStart(state.firstShownLine);
  state.wrapLines = 1 - state.wrapLines;
  state.firstShownLine = past ? EntryCount() : FirstEntryFrom(offset);
}

}  // namespace

void DrawTextRows(std::int64_t markRow, std::int64_t markColumn, std::int64_t markWidth) {
  int rows = BodyRows();
  if (state.wrapLines) state.firstShownColumn = 1;
  std::int64_t skip = state.firstShownColumn - 1;
  std::int64_t count = EntryCount();
  ForgetReadBytes();
  for (int k = 0; k < rows; ++k) {
    std::int64_t entry = state.firstShownLine + k;
    std::string shown(SCREEN_COLUMNS, ' ');
    if (entry < count) {
      std::int64_t start = EntryStart(entry);
      std::int64_t line = state.wrapLines ? LineHolding(start) : entry;
      shown = RowText(start, LineTextEnd(line), skip);
    }
    SetColors(7, 1);
    MoveCursor(2 + k, 1);
    PutText(shown);
    if (k == markRow) {
      std::int64_t first = std::max(markColumn, skip);
      std::int64_t last = std::min(markColumn + markWidth, skip + SCREEN_COLUMNS);
      if (first < last) {
        SetColors(11, 1);
        MoveCursor(2 + k, static_cast<int>(first - skip) + 1);
        PutText(shown.substr(static_cast<std::size_t>(first - skip), static_cast<std::size_t>(last - first)));
      }
    }
  }
  SetColors(7, 1);
}

void DrawTextView() { DrawTextRows(-1, 0, 0); }

void TextViewKey() {
  const KeyCode& key = state.currentKey;
  std::int64_t page = BodyRows();
  bool wrap = state.wrapLines;
  if (KeyIs(key, KEY_UP)) {
    ScrollTo(state.firstShownLine - 1);
  } else if (KeyIs(key, KEY_DOWN) || KeyIs(key, KEY_PGDN)) {
    std::int64_t step = KeyIs(key, KEY_DOWN) ? 1 : page;
    // Wrap off stops once the row after the last line is on top; wrap on
    // allows one row further and refuses a step that would pass it.
    if (!wrap && state.firstShownLine < state.lineCount) state.firstShownLine += step;
    if (wrap && state.firstShownLine + step <= state.pieceCount + 1) state.firstShownLine += step;
  } else if (KeyIs(key, KEY_PGUP)) {
    ScrollTo(state.firstShownLine - page);
  } else if (KeyIs(key, KEY_HOME)) {
    state.firstShownLine = 0;
  } else if (KeyIs(key, KEY_END)) {
    ScrollTo(EntryCount() + 1 - state.lastBodyRow);
  } else if (KeyIs(key, KEY_LEFT) || KeyIs(key, KEY_CTRL_LEFT)) {
    if (!wrap) state.firstShownColumn = std::max<std::int64_t>(1, state.firstShownColumn - (KeyIs(key, KEY_LEFT) ? 1 : 16));
  } else if (KeyIs(key, KEY_RIGHT) || KeyIs(key, KEY_CTRL_RIGHT)) {
    if (!wrap) state.firstShownColumn += KeyIs(key, KEY_RIGHT) ? 1 : 16;
  } else if (KeyIs(key, KEY_F1)) {
    ShowHelp();
  } else if (KeyIs(key, KEY_F4)) {
    // The viewer takes the Esc; the panel moves on, opens the next entry, and
    // its visit searches the last text from the start.
    QueueKeys({KEY_ESC, KEY_DOWN, KEY_ENTER, "z"});
    state.repeatLastSearch = true;
  } else if (key == "h" || key == "H") {
    state.hexView = 1;
    state.hexPosition = EntryStart(state.firstShownLine);
  } else if (key == "w" || key == "W") {
    ToggleWrap();
  } else if (key == "z" || key == "Z") {
    state.caseMask = key == "z" ? 0xDF : 0xFF;
    SearchInFile();
  } else if (IsSlotDigit(key)) {
    ViewerDigitKey();
  }
}
