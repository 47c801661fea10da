#include "viewer/textview.h"

#include <algorithm>

#include "app/state.h"
#include "console/boxes.h"
#include "platform/console.h"
#include "platform/files.h"
#include "viewer/common.h"
#include "viewer/lineindex.h"
#include "viewer/search.h"
#include "viewer/viewer.h"

namespace {

constexpr std::size_t TEXT_READ_BYTES = 1 << 16;
unsigned char textBuffer[TEXT_READ_BYTES];

// While the body is drawn, one read holds the text of its first rows, so that
// a screen of short lines costs one read; nothing is kept from one drawing
// to the next.
constexpr std::size_t BODY_READ_BYTES = 1 << 14;
unsigned char bodyBuffer[BODY_READ_BYTES];
std::int64_t bodyStart;   // file offset of bodyBuffer[0]
std::size_t bodyBytes;    // bytes held; 0 outside a drawing

// Runs visit(byte) over the file bytes [from, to) in chunks, until it returns false.
template <typename Visit>
void ForEachByte(std::int64_t from, std::int64_t to, Visit visit) {
  while (from < to) {
    const unsigned char* bytes = textBuffer;
    std::size_t got = 0;
    std::int64_t bodyEnd = bodyStart + static_cast<std::int64_t>(bodyBytes);
    if (from >= bodyStart && from < bodyEnd) {
      bytes = bodyBuffer + (from - bodyStart);
      got = static_cast<std::size_t>(std::min(to, bodyEnd) - from);
    } else if (state.viewedFile) {
      std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(to - from, TEXT_READ_BYTES));
      got = ReadBytesAt(state.viewedFile, from, textBuffer, want);
    }
    if (got == 0) return;
    for (std::size_t i = 0; i < got; ++i)
      if (!visit(bytes[i])) return;
    from += static_cast<std::int64_t>(got);
  }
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

std::string ShownText(std::int64_t from, std::int64_t textEnd, std::int64_t columns) {
  std::string out;
  // Every byte takes at least one column, so no more bytes than columns are needed.
  std::int64_t to = std::min(textEnd, from + std::max<std::int64_t>(columns, 0));
  out.reserve(static_cast<std::size_t>(std::clamp<std::int64_t>(to - from, 0, 1 << 16)) + 8);
  ForEachByte(from, to, [&](unsigned char byte) {
    if (byte == '\t') {
      out.append(8 - out.size() % 8, ' ');
    } else if (byte == 0 || byte == 7 || byte == 8 || byte == 10 || byte == 13) {
      out += '.';
    } else {
      out += static_cast<char>(byte);
    }
    return static_cast<std::int64_t>(out.size()) < columns;
  });
  return out;
}

std::int64_t LineTextEnd(std::int64_t line) {
  if (line < 0 || line >= state.lineCount) return state.lineStarts[state.lineCount];
  std::int64_t start = state.lineStarts[line];
  std::int64_t end = state.lineStarts[line + 1];
  unsigned char tail[2] = {0, 0};
  std::size_t got = 0;
  ForEachByte(std::max(start, end - 2), end, [&](unsigned char byte) {
    tail[got++] = byte;
    return true;
  });
  if (got == 0 || tail[got - 1] != '\n') return end;  // the last line has no terminator
  if (got == 2 && tail[0] == '\r') return end - 2;
  return end - 1;
}

std::int64_t ShownWidth(std::int64_t from, std::int64_t textEnd, std::int64_t upTo, std::int64_t column) {
  std::int64_t width = column;
  ForEachByte(from, std::min(textEnd, upTo), [&](unsigned char byte) {
    width += byte == '\t' ? 8 - width % 8 : 1;
    return true;
  });
  if (upTo > textEnd) width += upTo - std::max(textEnd, from);
  return width;
}

void DrawTextRows(std::int64_t markRow, std::int64_t markColumn, std::int64_t markWidth) {
  int rows = BodyRows();
  if (state.wrapLines) state.firstShownColumn = 1;
  std::int64_t skip = state.firstShownColumn - 1;
  std::int64_t count = EntryCount();
  bodyBytes = 0;
  if (state.viewedFile && state.firstShownLine < count) {
    bodyStart = EntryStart(state.firstShownLine);
    bodyBytes = ReadBytesAt(state.viewedFile, bodyStart, bodyBuffer, BODY_READ_BYTES);
  }
  for (int k = 0; k < rows; ++k) {
    std::int64_t entry = state.firstShownLine + k;
    std::string shown;
    if (entry < count) {
      std::int64_t start = EntryStart(entry);
      std::int64_t line = state.wrapLines ? LineHolding(start) : entry;
      std::string text = ShownText(start, LineTextEnd(line), skip + SCREEN_COLUMNS);
      if (static_cast<std::int64_t>(text.size()) > skip)
        shown = text.substr(static_cast<std::size_t>(skip), SCREEN_COLUMNS);
    }
    shown.resize(SCREEN_COLUMNS, ' ');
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
  bodyBytes = 0;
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
