#include "console/editfield.h"

#include <algorithm>
#include <vector>

#include "app/state.h"
#include "platform/console/console.h"
#include "platform/console/keys.h"
#include "platform/console/textcolumns.h"

namespace {

constexpr int FIELD_FOREGROUND = 15;  // white on green, as the dialog around the field
constexpr int FIELD_BACKGROUND = 2;
constexpr int CURSOR_FOREGROUND = 0;  // the block cursor: black on white
constexpr int CURSOR_BACKGROUND = 15;

// Gives the cells of the character at the cursor new colours, keeping
// what they show. The field's cursor is only a colour, so the character
// under it must survive every move.
void PaintCell(int row, int column, int cells, int foreground, int background) {
  SetColors(foreground, background);
  RecolourCells(row, column, cells);
  MoveCursor(row, column);
}

// Shows the text from byte p on, blanks to the end of the field.
void ShowRest(const std::string& text, std::size_t p, int row, int column, int maxColumn) {
  std::string rest = p < text.size() ? text.substr(p) : "";
  int width = maxColumn - column + 1;
  int shown = TextColumns(rest);
  if (shown < width) rest.append(static_cast<std::size_t>(width - shown), ' ');
  MoveCursor(row, column);
  SetColors(FIELD_FOREGROUND, FIELD_BACKGROUND);
  PutText(rest);
  MoveCursor(row, column);
}

bool EndsTheField(const KeyCode& key) {
  return key == KEY_ENTER || key == KEY_ESC || KeyIs(key, KEY_UP) || KeyIs(key, KEY_DOWN);
}

// The text a key types: its byte, or in code page 65001 the UTF-8 form of a
// character past ASCII; "" for a key that types nothing here.
std::string TypedText(const KeyCode& key) {
  if (key.size() == 1 && key != KEY_ENTER && key != KEY_ESC) return key;
  if (Utf8Console() && IsCharacterKey(key)) return key.substr(1);
  return "";
}

}  // namespace

void EditField(int startColumn, int row, int maxColumn, std::string& text) {
  // The cursor is at byte p of the text, or past its end by p - size
  // blanks; its column follows from the characters before it.
  std::size_t p = 0;
  auto columnOf = [&](std::size_t at) {
    std::size_t inText = std::min(at, text.size());
    return startColumn + TextColumns(text.substr(0, inText)) + static_cast<int>(at - inText);
  };
  bool firstKey = true;
  // Types one character at the cursor, as far as the field reaches.
  enum Typed { REFUSED, ON_LAST_COLUMN, MOVED_ON };
  auto type = [&](const std::string& typed) {
    int column = columnOf(p);
    if (column + TextColumns(typed) - 1 > maxColumn) return REFUSED;
    MoveCursor(row, column);
    if (firstKey) {
      // The first character replaces the old value, on the screen too.
      text.clear();
      ShowRest(text, 0, row, column, maxColumn);
      firstKey = false;
    }
    if (text.size() < p) text.resize(p, ' ');
    std::size_t replaced = p < text.size() ? NextCharacter(text, p) - p : 0;
    bool sameWidth = replaced == 0 || ColumnsAt(text, p) == TextColumns(typed);
    text.replace(p, replaced, typed);
    if (sameWidth) {
      SetColors(FIELD_FOREGROUND, FIELD_BACKGROUND);
      PutText(typed);
    } else {
      ShowRest(text, p, row, column, maxColumn);
    }
    if (columnOf(p + typed.size()) > maxColumn) return ON_LAST_COLUMN;
    p += typed.size();
    return MOVED_ON;
  };
  KeyCode key;
  do {
    int column = columnOf(p);
    int cells = p < text.size() ? std::max(1, ColumnsAt(text, p)) : 1;
    PaintCell(row, column, cells, CURSOR_FOREGROUND, CURSOR_BACKGROUND);
    key = WaitKeyOrPaste();
    PaintCell(row, column, cells, FIELD_FOREGROUND, FIELD_BACKGROUND);
    MoveCursor(row, column);
    std::string typed = TypedText(key);
    if (IsPasteKey(key)) {
      // Pasted text is typed, up to the field's end; the bell says that
      // the rest was dropped.
      std::vector<KeyCode> characters = PastedCharacters(key);
      for (std::size_t i = 0; i < characters.size(); ++i) {
        Typed typedOne = type(TypedText(characters[i]));
        if (typedOne == MOVED_ON) continue;
        if (typedOne == REFUSED || i + 1 < characters.size()) PutText("\a");
        break;
      }
    } else if (key.size() == 2) {
      if (KeyIs(key, KEY_RIGHT)) {
        std::size_t next = p < text.size() ? NextCharacter(text, p) : p + 1;
        if (columnOf(next) <= maxColumn) p = next;
      }
      if (KeyIs(key, KEY_LEFT) && p > 0) p = p > text.size() ? p - 1 : PreviousCharacter(text, p);
      if (KeyIs(key, KEY_INS) || KeyIs(key, KEY_DEL)) {
        if (KeyIs(key, KEY_INS) && p < text.size()) text.insert(p, 1, ' ');
        if (KeyIs(key, KEY_DEL) && p < text.size()) text.erase(p, NextCharacter(text, p) - p);
        ShowRest(text, p, row, column, maxColumn);
      }
    } else if (!typed.empty()) {
      type(typed);
    }
    firstKey = false;
  } while (!EndsTheField(key));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  state.lastEditKey = key;
}
