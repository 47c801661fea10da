#include <string>

#include "app/settings.h"
#include "app/state.h"
#include "console/boxes.h"
#include "console/editfield.h"
#include "extras/extras.h"
#include "panel/split.h"
#include "platform/console/console.h"

namespace {

constexpr int BOX_WIDTH = 68;
constexpr int FIELD_START = 20;
constexpr int FIELD_END = 70;
constexpr int FIRST_FIELD_ROW = 11;
constexpr int LAST_FIELD_ROW = 19;
constexpr int LAST_BOX_ROW = 20;

// Rows 5 to 20 of the box; a field row shows its label here and its value
// from FIELD_START on.
const char* const BOX_ROWS[] = {
    "",
    "   Er zijn 5 hulpprogramma's (nodig): voor RAR, ZIP, hexedit en",
    "   tekstedit. Ze zijn hier in te stellen of veranderen. Deze",
    "   programma's moeten in het path staan of er naar wijzen.",
    "   Veranderingen afsluiten met Enter, annuleren met Escape.",
    "",
    "   (u)", "",
    "   (u)", "",
    "   (t)", "",
    "   (e)", "",
    "   (n)", "",
};

// The value edited on each field row, top to bottom.
std::string* FieldValue(int row) {
  HelperPrograms& helpers = state.helpers;
  std::string* values[] = {&helpers.zipTool, &helpers.rarTool, &helpers.textEditor, &helpers.hexEditor,
                           &helpers.secondTextEditor};
  return values[(row - FIRST_FIELD_ROW) / 2];
}

bool IsFieldRow(int row) {
  return row >= FIRST_FIELD_ROW && row <= LAST_FIELD_ROW && (row - FIRST_FIELD_ROW) % 2 == 0;
}

// The last field row the console has; below FIRST_FIELD_ROW when none.
int LastShownFieldRow() {
  int row = LAST_FIELD_ROW;
  while (row >= FIRST_FIELD_ROW && row > GetConsoleRows()) row -= 2;
  return row;
}

// Each row in its place, never written past: on a console too low for the
// box the rows it lacks are left out, with the shadow, and nothing scrolls.
void DrawBox() {
  SetColors(15, 2);
  int row = 5;
  for (const char* text : BOX_ROWS) {
    if (row > GetConsoleRows()) break;
    std::string line = text;
    line.resize(BOX_WIDTH, ' ');
    MoveCursor(row, 7);
    PutText(line);
    if (IsFieldRow(row)) {
      MoveCursor(row, FIELD_START);
      PutText(*FieldValue(row));
    }
    ++row;
  }
  if (LAST_BOX_ROW + 1 <= GetConsoleRows()) DrawShadow(8, 75, 6, LAST_BOX_ROW + 1, 8, 0);
}

}  // namespace

void HelperSettingsDialog() {
  DrawBox();
  HelperPrograms before = state.helpers;
  // Up and Down go round the fields the console shows; a field it cannot
  // show cannot be reached, so nothing is typed where it cannot be seen.
  int lastField = LastShownFieldRow();
  int fieldRow = FIRST_FIELD_ROW;
  do {
    if (lastField < FIRST_FIELD_ROW) {
      state.lastEditKey = WaitKey();
      continue;
    }
    EditField(FIELD_START, fieldRow, FIELD_END, *FieldValue(fieldRow));
    if (KeyIs(state.lastEditKey, KEY_UP)) fieldRow = fieldRow == FIRST_FIELD_ROW ? lastField : fieldRow - 2;
    if (KeyIs(state.lastEditKey, KEY_DOWN)) fieldRow = fieldRow == lastField ? FIRST_FIELD_ROW : fieldRow + 2;
  } while (state.lastEditKey != KEY_ENTER && state.lastEditKey != KEY_ESC);
  bool keep = state.lastEditKey == KEY_ENTER;
  QueueBothHalves();  // the box reaches into the other half
  // The main loop goes on testing the key; it must see none, or the
  // Escape that closed the box would end the program.
  state.currentKey = "";
  state.lastEditKey = "";
  if (keep) {
    SaveSettings();
  } else {
    state.helpers = before;
  }
}
