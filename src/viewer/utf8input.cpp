#include "viewer/utf8input.h"

#include <algorithm>

#include "app/state.h"
#include "platform/console/codepage.h"
#include "platform/console/console.h"

namespace {

// Columns as PutCharacter fills them: a character that shows nothing is
// drawn as U+FFFD in one.
int Columns(char32_t character) {
  int columns = CharacterColumns(character);
  return columns < 0 ? 1 : columns;
}

int ColumnsOf(const std::u32string& text, std::size_t upTo) {
  int columns = 0;
  for (std::size_t i = 0; i < upTo; ++i) columns += Columns(text[i]);
  return columns;
}

std::string Utf8Of(const std::u32string& text) {
  std::string utf8;
  for (char32_t character : text) AppendUtf8(utf8, character);
  return utf8;
}

// The character a key types, or 0 for a key that types none.
char32_t TypedCharacter(const KeyCode& key) {
  char32_t character = 0;
  if (IsCharacterKey(key)) {
    DecodeUtf8(reinterpret_cast<const unsigned char*>(key.data()) + 1, key.size() - 1, character);
    return character;
  }
  // The unsigned cast keeps bytes from 128 up above the limit of 32 below, so 0x89 types a
  // character. Longer keys and control bytes give 0.
  auto byte = key.size() == 1 ? static_cast<unsigned char>(key[0]) : 0;
  return byte >= 32 ? Cp850ToUnicode(byte) : 0;
}

// The line being typed, shown from (row, column).
struct Utf8Field {
  int row;
  int column;
  std::u32string text;
  std::size_t cursor;  // index into text
  int shownColumns;    // columns showing text, to be blanked when it gets shorter
};

Utf8Field field;

void Redraw() {
  MoveCursor(field.row, field.column);
  for (char32_t character : field.text) PutCharacter(character);
  int width = ColumnsOf(field.text, field.text.size());
  // Counts the old cells the new text leaves uncovered, stopping at the row's end. At column 10
  // with 12 columns shown before and 9 now, this is min(12, 71) - 9 = 3.
  int blanks = std::min(field.shownColumns, SCREEN_COLUMNS + 1 - field.column) - width;
  if (blanks > 0) PutText(std::string(static_cast<std::size_t>(blanks), ' '));
  field.shownColumns = width;
  MoveCursor(field.row, field.column + ColumnsOf(field.text, field.cursor));
}

// The line stays on its row, with the cursor's cell after it, and fits the
// search text's limit; whatever would not is refused with the bell.
bool Insert(const std::u32string& typed) {
  std::u32string longer = field.text;
  longer.insert(field.cursor, typed);
  if (Utf8Of(longer).size() > MAX_SEARCH_TEXT || field.column + ColumnsOf(longer, longer.size()) > SCREEN_COLUMNS) {
    PutText("\a");
    return false;
  }
  field.text = longer;
  field.cursor += typed.size();
  Redraw();
  return true;
}

void HandleKey(const KeyCode& key) {
  std::size_t length = field.text.size();
  if (IsPasteKey(key)) {
    // Typed text, a character at a time, until one does not fit.
    for (const KeyCode& character : PastedCharacters(key)) {
      if (!Insert(std::u32string(1, TypedCharacter(character)))) break;
    }
    return;
  }
  if (KeyIs(key, KEY_LEFT)) {
    if (field.cursor > 0) --field.cursor;
  } else if (KeyIs(key, KEY_RIGHT)) {
    if (field.cursor < length) ++field.cursor;
  } else if (KeyIs(key, KEY_HOME)) {
    field.cursor = 0;
  } else if (KeyIs(key, KEY_END)) {
    field.cursor = length;
  } else if (KeyIs(key, KEY_DEL)) {
    if (field.cursor == length) {
      PutText("\a");
      return;
    }
    field.text.erase(field.cursor, 1);
  } else if (key == KEY_BACKSPACE) {
    if (field.cursor == 0) return;
    field.text.erase(--field.cursor, 1);
  } else if (key == KEY_ESC) {
    field.text.clear();
    field.cursor = 0;
  } else if (key == KEY_TAB) {
    Insert(std::u32string(static_cast<std::size_t>(8 - ColumnsOf(field.text, field.cursor) % 8), U' '));
    return;
  } else if (char32_t character = TypedCharacter(key)) {
    Insert(std::u32string(1, character));
    return;
  } else {
    return;
  }
  Redraw();
}

}  // namespace

void PutUtf8Text(const std::string& text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t character = 0;
    int length = DecodeUtf8(bytes + at, text.size() - at, character);
    if (length > 1) {
      PutCharacter(character);
      at += static_cast<std::size_t>(length);
    } else {
      PutText(std::string(1, text[at++]));
    }
  }
}

int Utf8TextColumns(const std::string& text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  int columns = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t character = 0;
    int length = DecodeUtf8(bytes + at, text.size() - at, character);
    columns += length > 1 ? Columns(character) : 1;
    // A length below 1 still moves on one byte, or the loop would not end.
    at += static_cast<std::size_t>(std::max(length, 1));
  }
  return columns;
}

std::string InputUtf8Text(const KeyCode& first, int shownColumns) {
  field = Utf8Field{GetCursorRow(), GetCursorColumn(), U"", 0, shownColumns};
  KeyCode key = first;
  while (key != KEY_ENTER && key != "\n") {
    if (!key.empty()) HandleKey(key);
    key = WaitKeyOrPaste();
  }
  return Utf8Of(field.text);
}
