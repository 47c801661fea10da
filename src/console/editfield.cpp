#include "console/editfield.h"

#include "app/state.h"
#include "platform/console.h"
#include "platform/keys.h"

namespace {

constexpr int FIELD_FOREGROUND = 15;  // white on green, as the dialog around the field
constexpr int FIELD_BACKGROUND = 2;
constexpr int CURSOR_FOREGROUND = 0;  // the block cursor: black on white
constexpr int CURSOR_BACKGROUND = 15;

// Gives one cell new colours, keeping its character. The field's cursor is
// only a colour, so the character under it must survive every move.
void PaintCell(int row, int column, int foreground, int background) {
  SetColors(foreground, background);
  RecolourCells(row, column, 1);
  MoveCursor(row, column);
}

// Shows the text from position p on, blanks to the end of the field.
void ShowRest(const std::string& text, std::size_t p, int row, int column, int maxColumn) {
  std::string rest = p < text.size() ? text.substr(p) : "";
  std::size_t width = static_cast<std::size_t>(maxColumn - column + 1);
  if (rest.size() < width) rest.resize(width, ' ');
  MoveCursor(row, column);
  SetColors(FIELD_FOREGROUND, FIELD_BACKGROUND);
  PutText(rest);
  MoveCursor(row, column);
}

bool EndsTheField(const KeyCode& key) {
  return key == KEY_ENTER || key == KEY_ESC || KeyIs(key, KEY_UP) || KeyIs(key, KEY_DOWN);
}

}  // namespace

void EditField(int startColumn, int row, int maxColumn, std::string& text) {
  int column = startColumn;
  bool firstKey = true;
  KeyCode key;
  do {
    PaintCell(row, column, CURSOR_FOREGROUND, CURSOR_BACKGROUND);
    key = WaitKey();
    PaintCell(row, column, FIELD_FOREGROUND, FIELD_BACKGROUND);
    MoveCursor(row, column);
    std::size_t p = static_cast<std::size_t>(column - startColumn);
    if (key.size() == 2) {
      if (KeyIs(key, KEY_RIGHT) && column < maxColumn) ++column;
      if (KeyIs(key, KEY_LEFT) && column > startColumn) --column;
      if (KeyIs(key, KEY_INS) || KeyIs(key, KEY_DEL)) {
        if (KeyIs(key, KEY_INS) && p < text.size()) text.insert(p, 1, ' ');
        if (KeyIs(key, KEY_DEL) && p < text.size()) text.erase(p, 1);
        ShowRest(text, p, row, column, maxColumn);
      }
    } else if (key.size() == 1 && key != KEY_ENTER && key != KEY_ESC) {
      if (firstKey) {
        // The first character replaces the old value, on the screen too.
        text.clear();
        ShowRest(text, 0, row, column, maxColumn);
      }
      if (text.size() < p + 1) text.resize(p + 1, ' ');
      text[p] = key[0];
      if (column < maxColumn) ++column;
      MoveCursor(row, startColumn + static_cast<int>(p));
      SetColors(FIELD_FOREGROUND, FIELD_BACKGROUND);
      PutText(key);
    }
    firstKey = false;
  } while (!EndsTheField(key));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  state.lastEditKey = key;
}
