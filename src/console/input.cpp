// Line input edited in place on the screen. The typed text may run past
// column 80 onto the rows below; when it reaches the bottom row the screen
// scrolls and the line's start moves up with it.
#include "console/input.h"

#include <algorithm>

#include "platform/console.h"
#include "platform/keys.h"

namespace {

constexpr size_t MAX_ITEM_LENGTH = 4096;

struct LineField {
  int startRow;       // where the text's first character is shown
  int startColumn;
  std::string text;
  size_t cursor;      // index into text, 0 to text.size()
  size_t maxLength;   // the text never needs more rows than the screen has
};

LineField field;

int OffsetOf(size_t index) { return field.startColumn - 1 + static_cast<int>(index); }

void MoveToIndex(size_t index) {
  int offset = OffsetOf(index);
  MoveCursor(field.startRow + offset / SCREEN_COLUMNS, offset % SCREEN_COLUMNS + 1);
}

// Scrolls the screen until the cell at offset is on it.
void ScrollToShow(int offset) {
  int overflow = field.startRow + offset / SCREEN_COLUMNS - GetConsoleRows();
  if (overflow <= 0) return;
  MoveCursor(GetConsoleRows(), 1);
  for (int i = 0; i < overflow; ++i) NewLine();
  field.startRow -= overflow;
}

// Shows the text from index `from` on, then `blanks` blanks over what the
// text used to cover, and puts the cursor back at its index.
void RedrawFrom(size_t from, size_t blanks) {
  std::string shown = field.text.substr(from) + std::string(blanks, ' ');
  int lastOffset = OffsetOf(field.cursor);
  if (!shown.empty()) lastOffset = std::max(lastOffset, OffsetOf(from) + static_cast<int>(shown.size()) - 1);
  ScrollToShow(lastOffset);
  if (!shown.empty()) {
    MoveToIndex(from);
    PutText(shown);
  }
  MoveToIndex(field.cursor);
}

void Insert(const std::string& typed) {
  if (field.text.size() + typed.size() > field.maxLength) return;
  field.text.insert(field.cursor, typed);
  size_t from = field.cursor;
  field.cursor += typed.size();
  RedrawFrom(from, 0);
}

void EraseAt(size_t index) {
  field.text.erase(index, 1);
  field.cursor = index;
  RedrawFrom(index, 1);
}

void MoveTo(size_t index) {
  field.cursor = index;
  MoveToIndex(index);
}

void HandleMovementKey(const KeyCode& key) {
  size_t length = field.text.size();
  if (KeyIs(key, KEY_LEFT)) {
    if (field.cursor > 0) MoveTo(field.cursor - 1);
  } else if (KeyIs(key, KEY_RIGHT)) {
    if (field.cursor < length) MoveTo(field.cursor + 1);
  } else if (KeyIs(key, KEY_HOME)) {
    MoveTo(0);
  } else if (KeyIs(key, KEY_END)) {
    MoveTo(length);
  } else if (KeyIs(key, KEY_UP)) {
    if (field.cursor >= SCREEN_COLUMNS) MoveTo(field.cursor - SCREEN_COLUMNS);
  } else if (KeyIs(key, KEY_DOWN)) {
    if (field.cursor + SCREEN_COLUMNS <= length) MoveTo(field.cursor + SCREEN_COLUMNS);
  } else if (KeyIs(key, KEY_DEL)) {
    if (field.cursor < length) {
      EraseAt(field.cursor);
    } else {
      PutText("\a");
    }
  }
}

}  // namespace

std::string InputLine() {
  bool wasVisible = GetCursorVisible();
  SetCursorVisible(true);
  field.startRow = GetCursorRow();
  field.startColumn = GetCursorColumn();
  field.text.clear();
  field.cursor = 0;
  field.maxLength = static_cast<size_t>(GetConsoleRows() * SCREEN_COLUMNS - field.startColumn);

  for (;;) {
    KeyCode key = WaitKey();
    if (key.size() == 2) {
      HandleMovementKey(key);
      continue;
    }
    if (key.size() != 1) continue;
    auto typed = static_cast<unsigned char>(key[0]);
    if (typed == 13 || typed == 10) break;
    if (typed == 8) {
      if (field.cursor > 0) EraseAt(field.cursor - 1);
    } else if (typed == 9) {
      Insert(std::string(8 - field.cursor % 8, ' '));
    } else if (typed == 27) {
      size_t length = field.text.size();
      field.text.clear();
      field.cursor = 0;
      RedrawFrom(0, length);
    } else if (typed >= 32) {
      Insert(key);
    }
  }

  // The line break goes below the text's last row, wherever the cursor was.
  MoveToIndex(field.text.empty() ? 0 : field.text.size() - 1);
  NewLine();
  SetCursorVisible(wasVisible);
  return field.text;
}

std::string InputItem() {
  PutText("? ");
  std::string line = InputLine();
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  std::string item;
  if (line[start] == '"') {
    size_t close = line.find('"', start + 1);
    item = line.substr(start + 1, close == std::string::npos ? std::string::npos : close - start - 1);
  } else {
    item = line.substr(start, line.find(',', start) - start);
  }
  if (item.size() > MAX_ITEM_LENGTH) item.resize(MAX_ITEM_LENGTH);
  return item;
}
