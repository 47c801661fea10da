// Line input edited in place on the screen. The typed text may run past
// the row's last column (80, or a wide panel's) onto the rows below; when it reaches the bottom row the screen
// scrolls and the line's start moves up with it.
#include "console/input.h"

#include <algorithm>
#include <vector>

#include "console/pathfield.h"

#include "platform/console/console.h"
#include "platform/console/keys.h"
#include "platform/console/textcolumns.h"

namespace {

constexpr size_t MAX_ITEM_LENGTH = 4096;

// Where the console wraps a row.
int RowColumns() { return GetConsoleColumns(); }

struct LineField {
  int startRow;       // where the text's first character is shown
  int startColumn;
  std::string text;
  size_t cursor;      // index into text, 0 to text.size()
  size_t maxLength;   // the text never needs more rows than the screen has
};

LineField field;

// The cell of the character at index, counted from the start row's first
// column. A wide character that would start in a row's last cell starts on
// the next row, as the console writes it.
int OffsetOf(size_t index) {
  if (!Utf8Console()) return field.startColumn - 1 + static_cast<int>(index);
  int offset = field.startColumn - 1;
  for (size_t at = 0; at < index && at < field.text.size(); at = NextCharacter(field.text, at)) {
    int columns = ColumnsAt(field.text, at);
    if (columns == 2 && offset % RowColumns() == RowColumns() - 1) ++offset;
    offset += columns;
  }
  return offset;
}

// The index of the last character that starts at or before offset.
size_t IndexAtOffset(int offset) {
  size_t index = 0;
  for (size_t at = 0; at < field.text.size() && OffsetOf(at) <= offset; at = NextCharacter(field.text, at)) index = at;
  if (OffsetOf(field.text.size()) <= offset) index = field.text.size();
  return index;
}

void MoveToIndex(size_t index) {
  int offset = OffsetOf(index);
  MoveCursor(field.startRow + offset / RowColumns(), offset % RowColumns() + 1);
}

// Scrolls the screen until the cell at offset is on it.
void ScrollToShow(int offset) {
  int overflow = field.startRow + offset / RowColumns() - GetConsoleRows();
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
  if (!shown.empty()) lastOffset = std::max(lastOffset, OffsetOf(field.text.size()) + static_cast<int>(blanks) - 1);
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

// A paste goes in at the cursor as typed text, as much of it as fits, in
// one go; the bell says that the rest was dropped.
void InsertPaste(const KeyCode& paste) {
  std::string typed;
  bool cut = false;
  for (const KeyCode& character : PastedCharacters(paste)) {
    std::size_t skipped = IsCharacterKey(character) ? 1 : 0;
    if (field.text.size() + typed.size() + character.size() - skipped > field.maxLength) {
      cut = true;
      break;
    }
    typed.append(character, skipped, std::string::npos);
  }
  if (!typed.empty()) Insert(typed);
  if (cut) PutText("\a");
}

void EraseAt(size_t index) {
  int oldEnd = OffsetOf(field.text.size());
  field.text.erase(index, NextCharacter(field.text, index) - index);
  field.cursor = index;
  RedrawFrom(index, static_cast<size_t>(std::max(1, oldEnd - OffsetOf(field.text.size()))));
}

void MoveTo(size_t index) {
  field.cursor = index;
  MoveToIndex(index);
}

// Tab in a path field: the path before the cursor completed, with the bell
// while more than one name fits; a second Tab that completes nothing more
// lists the names below the text.
void CompleteInLine(bool secondTab) {
  std::vector<std::string> candidates;
  std::string head = field.text.substr(0, field.cursor);
  std::string completed = CompletedPath(head, candidates);
  if (completed != head && field.text.size() - head.size() + completed.size() <= field.maxLength) {
    std::size_t from = 0;
    while (from < head.size() && from < completed.size() && head[from] == completed[from]) ++from;
    while (from > 0 && from < completed.size() && NextCharacter(completed, from - 1) > from) --from;
    int oldEnd = OffsetOf(field.text.size());
    field.text = completed + field.text.substr(field.cursor);
    field.cursor = completed.size();
    RedrawFrom(from, static_cast<size_t>(std::max(0, oldEnd - OffsetOf(field.text.size()))));
    if (candidates.size() > 1) PutText("\a");
    return;
  }
  if (!secondTab || candidates.size() < 2) {
    PutText("\a");
    return;
  }
  ShowCandidates(field.startRow + OffsetOf(field.text.size()) / RowColumns() + 1, candidates);
  MoveToIndex(field.cursor);
}

void HandleMovementKey(const KeyCode& key) {
  size_t length = field.text.size();
  if (KeyIs(key, KEY_LEFT)) {
    if (field.cursor > 0) MoveTo(PreviousCharacter(field.text, field.cursor));
  } else if (KeyIs(key, KEY_RIGHT)) {
    if (field.cursor < length) MoveTo(NextCharacter(field.text, field.cursor));
  } else if (KeyIs(key, KEY_HOME)) {
    MoveTo(0);
  } else if (KeyIs(key, KEY_END)) {
    MoveTo(length);
  } else if (KeyIs(key, KEY_UP)) {
    int offset = OffsetOf(field.cursor);
    if (offset - RowColumns() >= OffsetOf(0)) MoveTo(IndexAtOffset(offset - RowColumns()));
  } else if (KeyIs(key, KEY_DOWN)) {
    int offset = OffsetOf(field.cursor);
    if (offset + RowColumns() <= OffsetOf(length)) MoveTo(IndexAtOffset(offset + RowColumns()));
  } else if (KeyIs(key, KEY_DEL)) {
    if (field.cursor < length) {
      EraseAt(field.cursor);
    } else {
      PutText("\a");
    }
  }
}

}  // namespace

std::string InputLine(const KeyCode& firstKey, bool completesPaths) {
  bool wasVisible = GetCursorVisible();
  SetCursorVisible(true);
  field.startRow = GetCursorRow();
  field.startColumn = GetCursorColumn();
  field.text.clear();
  field.cursor = 0;
  field.maxLength = static_cast<size_t>(GetConsoleRows() * RowColumns() - field.startColumn);

  KeyCode pending = firstKey;
  bool lastWasTab = false;
  for (;;) {
    KeyCode key = pending.empty() ? WaitKeyOrPaste() : pending;
    pending.clear();
    bool secondTab = lastWasTab;
    lastWasTab = key == KEY_TAB;
    if (completesPaths && key == KEY_TAB) {
      CompleteInLine(secondTab);
      continue;
    }
    if (IsPasteKey(key)) {
      InsertPaste(key);
      continue;
    }
    if (key.size() == 2) {
      HandleMovementKey(key);
      continue;
    }
    if (Utf8Console() && IsCharacterKey(key)) {
      Insert(key.substr(1));
      continue;
    }
    if (key.size() != 1) continue;
    auto typed = static_cast<unsigned char>(key[0]);
    if (typed == 13 || typed == 10) break;
    if (typed == 8) {
      if (field.cursor > 0) EraseAt(PreviousCharacter(field.text, field.cursor));
    } else if (typed == 9) {
      Insert(std::string(8 - (OffsetOf(field.cursor) - OffsetOf(0)) % 8, ' '));
    } else if (typed == 27) {
      size_t length = static_cast<size_t>(OffsetOf(field.text.size()) - OffsetOf(0));
      field.text.clear();
      field.cursor = 0;
      RedrawFrom(0, length);
    } else if (typed >= 32) {
      Insert(key);
    }
  }

  // The line break goes below the text's last row, wherever the cursor was.
  MoveToIndex(field.text.empty() ? 0 : PreviousCharacter(field.text, field.text.size()));
  NewLine();
  SetCursorVisible(wasVisible);
  return field.text;
}

namespace {

// A line that keeps to the rest of its row: the text scrolls sideways in
// it, so that the cursor's cell always shows.
struct RowField {
  int row;
  int column;         // the field's first column
  int width;          // its columns, to the row's end
  std::string text;
  size_t cursor;      // index into text
  size_t first;       // index of the first character shown
};

RowField rowField;

void ShowRowField() {
  RowField& f = rowField;
  if (f.cursor < f.first) f.first = f.cursor;
  while (f.first < f.cursor && TextColumns(f.text.substr(f.first, f.cursor - f.first)) > f.width - 1) {
    f.first = NextCharacter(f.text, f.first);
  }
  MoveCursor(f.row, f.column);
  PutText(FitToColumns(f.text.substr(f.first), f.width));
  MoveCursor(f.row, f.column + TextColumns(f.text.substr(f.first, f.cursor - f.first)));
}

// Inserts what fits of typed; false when something was left out.
bool InsertInRow(const std::string& typed) {
  RowField& f = rowField;
  size_t room = MAX_ITEM_LENGTH - std::min(MAX_ITEM_LENGTH, f.text.size());
  size_t taken = 0;
  while (taken < typed.size()) {
    size_t next = Utf8Console() ? NextCharacter(typed, taken) : taken + 1;
    if (next > room) break;
    taken = next;
  }
  f.text.insert(f.cursor, typed, 0, taken);
  f.cursor += taken;
  return taken == typed.size();
}

}  // namespace

namespace {

// Tab in the row field, as CompleteInLine in a line.
void CompleteInRow(bool secondTab) {
  RowField& f = rowField;
  std::vector<std::string> candidates;
  std::string head = f.text.substr(0, f.cursor);
  std::string completed = CompletedPath(head, candidates);
  if (completed != head && f.text.size() - head.size() + completed.size() <= MAX_ITEM_LENGTH) {
    f.text = completed + f.text.substr(f.cursor);
    f.cursor = completed.size();
    if (candidates.size() > 1) PutText("\a");
  } else if (secondTab && candidates.size() >= 2) {
    ShowCandidates(f.row + 1, candidates);
  } else {
    PutText("\a");
  }
}

}  // namespace

std::string InputLineInRow(bool completesPaths) {
  bool wasVisible = GetCursorVisible();
  SetCursorVisible(true);
  RowField& f = rowField;
  f = RowField{GetCursorRow(), GetCursorColumn(), RowColumns() - GetCursorColumn() + 1, "", 0, 0};
  ShowRowField();
  bool lastWasTab = false;
  for (;;) {
    KeyCode key = WaitKeyOrPaste();
    bool secondTab = lastWasTab;
    lastWasTab = key == KEY_TAB;
    if (completesPaths && key == KEY_TAB) {
      CompleteInRow(secondTab);
    } else if (IsPasteKey(key)) {
      std::string typed;
      for (const KeyCode& character : PastedCharacters(key)) {
        typed.append(character, IsCharacterKey(character) ? 1 : 0, std::string::npos);
      }
      if (!InsertInRow(typed)) PutText("\a");
    } else if (KeyIs(key, KEY_LEFT)) {
      if (f.cursor > 0) f.cursor = PreviousCharacter(f.text, f.cursor);
    } else if (KeyIs(key, KEY_RIGHT)) {
      if (f.cursor < f.text.size()) f.cursor = NextCharacter(f.text, f.cursor);
    } else if (KeyIs(key, KEY_HOME)) {
      f.cursor = 0;
    } else if (KeyIs(key, KEY_END)) {
      f.cursor = f.text.size();
    } else if (KeyIs(key, KEY_DEL)) {
      if (f.cursor < f.text.size()) {
        f.text.erase(f.cursor, NextCharacter(f.text, f.cursor) - f.cursor);
      } else {
        PutText("\a");
      }
    } else if (key == KEY_ENTER || key == "\n") {
      break;
    } else if (key == KEY_BACKSPACE) {
      if (f.cursor > 0) {
        size_t previous = PreviousCharacter(f.text, f.cursor);
        f.text.erase(previous, f.cursor - previous);
        f.cursor = previous;
      }
    } else if (key == KEY_TAB) {
      InsertInRow(std::string(8 - TextColumns(f.text.substr(0, f.cursor)) % 8, ' '));
    } else if (key == KEY_ESC) {
      f.text.clear();
      f.cursor = 0;
    } else if (Utf8Console() && IsCharacterKey(key)) {
      InsertInRow(key.substr(1));
    } else if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32) {
      InsertInRow(key);
    } else {
      continue;
    }
    ShowRowField();
  }
  SetCursorVisible(wasVisible);
  return f.text;
}

std::string InputOnHeaderRow(const std::string& prompt, bool completesPaths) {
  SetColors(11, 5);
  MoveCursor(1, 1);
  PutText(std::string(static_cast<std::size_t>(RowColumns()), ' '));
  MoveCursor(1, 1);
  PutText(prompt);
  return InputLineInRow(completesPaths);
}

std::string InputItem(bool completesPaths) {
  PutText("? ");
  std::string line = InputLine("", completesPaths);
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  std::string item;
  if (line[start] == '"') {
    size_t close = line.find('"', start + 1);
    item = line.substr(start + 1, close == std::string::npos ? std::string::npos : close - start - 1);
  } else {
    // The whole line is the name: commas and blanks are ordinary in names.
    item = line;
  }
  if (item.size() > MAX_ITEM_LENGTH) item.resize(MAX_ITEM_LENGTH);
  return item;
}
