#include "viewer/textview.h"

#include <algorithm>

#include "app/state.h"
#include "console/boxes.h"
#include "platform/console/console.h"
#include "viewer/columns.h"
#include "viewer/common.h"
#include "viewer/lineindex.h"
#include "viewer/search.h"
#include "viewer/viewer.h"

namespace {

// A row decodes no more bytes than this after its first shown character,
// so that a run of combining marks cannot hold the drawing up.
constexpr std::int64_t ROW_BYTES = 4096;

// Draws screen row screenRow: the columns of the text that row.start
// begins from column skip (0-based), 80 of a wrapped piece and the row's
// width otherwise, filled up with blanks to the row's width. A tab or a
// wide character cut by either edge shows as blanks.
void DrawRow(int screenRow, const TextRow& row, std::int64_t skip) {
  int columns = TextColumnsShown();
  MoveCursor(screenRow, 1);
  std::string bytes;  // code page 850 cells not yet written
  int used = 0;       // columns written or waiting in bytes
  auto flush = [&] {
    PutCodePageText(bytes);
    bytes.clear();
  };
  TextSpot at = SpotAtColumn(row.start, row.textEnd, skip);
  std::int64_t stop = std::min(row.end, at.offset + ROW_BYTES);
  while (at.offset < stop) {
    Glyph glyph = GlyphAt(at.offset, row.textEnd, at.column);
    if (glyph.bytes == 0) break;
    if (glyph.columns == 0) {
      // A combining mark joins the character before it, when that is shown.
      if (used > 0 && at.column > skip) {
        flush();
        PutCharacter(glyph.character);
      }
    } else {
      if (used == columns) break;
      std::int64_t from = std::max(at.column, skip);
      int shown = static_cast<int>(std::min<std::int64_t>(at.column + glyph.columns - from, columns - used));
      if (glyph.character == 0 || shown < glyph.columns) {
        bytes.append(static_cast<std::size_t>(shown), shown < glyph.columns ? ' ' : static_cast<char>(glyph.byte));
      } else {
        flush();
        PutCharacter(glyph.character);
      }
      used += shown;
    }
    at.offset += glyph.bytes;
    at.column += glyph.columns;
  }
  bytes.append(static_cast<std::size_t>(ViewColumns() - used), ' ');
  flush();
}

void ScrollTo(std::int64_t line) { state.firstShownLine = std::max<std::int64_t>(line, 0); }

// Set by a key that reached the last row of a view cut at a limit.
bool cutNoticeDue = false;

// A view cut at a limit says so whenever a key takes it to its last row:
// the file goes on, and only the hex view shows the rest.
void NoteWhenCut() {
  if (IndexCutAtLimit() && state.firstShownLine + BodyRows() >= EntryCount()) cutNoticeDue = true;
}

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
    SetColors(7, 1);
    if (entry < count) {
      DrawRow(2 + k, EntryRow(entry), skip);
    } else {
      MoveCursor(2 + k, 1);
      PutText(std::string(static_cast<std::size_t>(ViewColumns()), ' '));
    }
    if (k == markRow) {
      std::int64_t first = std::max(markColumn, skip);
      std::int64_t last = std::min(markColumn + markWidth, skip + TextColumnsShown());
      SetColors(11, 1);
      if (first < last) RecolourCells(2 + k, static_cast<int>(first - skip) + 1, static_cast<int>(last - first));
    }
  }
  SetColors(7, 1);
}

void DrawTextView() { DrawTextRows(-1, 0, 0); }

bool ShowCutNotice() {
  bool due = TakeIndexLimitReached() || cutNoticeDue;
  cutNoticeDue = false;
  if (!due) return false;
  SetColors(11, 5);
  MoveCursor(1, 1);
  std::size_t after = static_cast<std::size_t>(32 + ViewColumns() - SCREEN_COLUMNS);
  PutText(std::string(31, ' ') + "*** Te groot! ***" + std::string(after, ' '));
  SetColors(7, 1);
  return true;
}

TextRow EntryRow(std::int64_t entry) {
  std::int64_t start = EntryStart(entry);
  std::int64_t line = state.wrapLines ? LineHolding(start) : entry;
  std::int64_t textEnd = LineTextEnd(line);
  // A piece of 80 bytes shows to the end of its line (what passes column 80
  // is not shown); in a UTF-8 view a piece is a row of 80 columns, which
  // ends where the next begins.
  if (!state.wrapLines || !state.viewUtf8) return TextRow{start, textEnd, textEnd};
  return TextRow{start, std::min(EntryStart(entry + 1), textEnd), textEnd};
}

void TextViewKey() {
  // The wheel moves three lines, played back as the arrow keys.
  if (KeyIs(state.currentKey, KEY_WHEEL_UP) || KeyIs(state.currentKey, KEY_WHEEL_DOWN)) {
    const KeyCode& arrow = KeyIs(state.currentKey, KEY_WHEEL_UP) ? KEY_UP : KEY_DOWN;
    QueueKeys({arrow, arrow, arrow});
    state.currentKey = "";
    return;
  }
  const KeyCode& key = state.currentKey;
  std::int64_t page = BodyRows();
  bool wrap = state.wrapLines;
  if (KeyIs(key, KEY_UP)) {
    ScrollTo(state.firstShownLine - 1);
  } else if (KeyIs(key, KEY_DOWN) || KeyIs(key, KEY_PGDN)) {
    std::int64_t step = KeyIs(key, KEY_DOWN) ? 1 : page;
    IndexEntries(state.firstShownLine + step + page);
    // Wrap off stops once the row after the last line is on top; wrap on
    // allows one row further and refuses a step that would pass it.
    if (!wrap && state.firstShownLine < state.lineCount) state.firstShownLine += step;
    if (wrap && state.firstShownLine + step <= state.pieceCount + 1) state.firstShownLine += step;
    NoteWhenCut();
  } else if (KeyIs(key, KEY_PGUP)) {
    ScrollTo(state.firstShownLine - page);
  } else if (KeyIs(key, KEY_HOME)) {
    state.firstShownLine = 0;
  } else if (KeyIs(key, KEY_END)) {
    FinishLineIndex();
    ScrollTo(EntryCount() + 1 - state.lastBodyRow);
    NoteWhenCut();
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
    FinishLineIndex();  // a find is shown on its line
    SearchInFile();
  } else if (IsSlotDigit(key)) {
    ViewerDigitKey();
  }
}
