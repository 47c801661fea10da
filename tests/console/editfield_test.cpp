// The dialogs' one-line edit field: which keys edit, which end it, what the
// screen shows and what the caller gets back.
#include <gtest/gtest.h>

#include <string>

#include "app/state.h"
#include "console/editfield.h"
#include "platform/console/console.h"
#include "platform/console/virtual_console.h"

namespace {

constexpr int ROW = 3;
constexpr int START = 10;

// A field from START to maxColumn on ROW, showing old as the dialog draws it.
void ShowField(const std::string& old, int maxColumn) {
  VirtualReset(25);
  SetColors(15, 2);
  MoveCursor(ROW, START);
  std::string shown = old;
  if (shown.size() < static_cast<std::size_t>(maxColumn - START + 1)) shown.resize(maxColumn - START + 1, ' ');
  PutText(shown);
}

struct FieldCase {
  const char* name;
  const char* old;
  int maxColumn;
  std::string keys;
  std::string text;     // what the caller gets back
  KeyCode endKey;
  std::string shown;    // the row from START on, trailing blanks dropped
};

TEST(EditField, KeysEditAndEndTheField) {
  const FieldCase cases[] = {
      {"the first key typed replaces the old value, on the screen too", "Notepad.exe", 30, "x{Enter}", "x",
       KEY_ENTER, "x"},
      {"after Right, typing overwrites", "Notepad.exe", 30, "{Right}XY{Enter}", "NXYepad.exe", KEY_ENTER,
       "NXYepad.exe"},
      {"Left at the start does nothing, but typing then overwrites", "Notepad.exe", 30, "{Left}z{Enter}",
       "zotepad.exe", KEY_ENTER, "zotepad.exe"},
      {"Insert at the start pushes the text right", "abc", 30, "{Ins}{Enter}", " abc", KEY_ENTER, " abc"},
      {"Insert then Delete gives the text back", "abc", 30, "{Ins}{Del}{Enter}", "abc", KEY_ENTER, "abc"},
      {"Delete pulls the rest left", "abcd", 30, "{Right}{Del}{Enter}", "acd", KEY_ENTER, "acd"},
      {"Delete past the end does nothing", "ab", 30, "{Right}{Right}{Right}{Del}{Enter}", "ab", KEY_ENTER, "ab"},
      {"typing past the end pads with blanks", "ab", 30, "{Right}{Right}{Right}{Right}x{Enter}", "ab  x",
       KEY_ENTER, "ab  x"},
      {"at maxColumn typing keeps overwriting the last character", "", 13, "abcdef{Enter}", "abcf", KEY_ENTER,
       "abcf"},
      {"Right stops at maxColumn", "abcd", 13, "{Right}{Right}{Right}{Right}{Right}x{Enter}", "abcx", KEY_ENTER,
       "abcx"},
      {"Up ends the field with the edit kept", "ab", 30, "{Right}X{Up}", "aX", KEY_UP, "aX"},
      {"Down ends the field", "ab", 30, "{Down}", "ab", KEY_DOWN, "ab"},
      {"Escape ends the field with the edit kept too", "ab", 30, "x{Esc}", "x", KEY_ESC, "x"},
      {"trailing blanks are dropped; blanks only give an empty text", "abc", 30, "   {Enter}", "", KEY_ENTER, ""},
      {"Tab is typed like any character", "ab", 30, "{Right}{Tab}{Enter}", "a\t", KEY_ENTER, "a"},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    ShowField(c.old, c.maxColumn);
    VirtualQueueKeys(c.keys);
    std::string text = c.old;
    EditField(START, ROW, c.maxColumn, text);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(state.lastEditKey, c.endKey);
    EXPECT_EQ(VirtualPendingKeys(), 0);
    std::string row = VirtualRowUtf8(ROW);
    EXPECT_EQ(row.size() > START - 1 ? row.substr(START - 1) : "", c.shown);
    // The cursor's block is gone; the field is white on green again.
    for (int column = START; column <= c.maxColumn; ++column) {
      EXPECT_EQ(ReadCellColors(ROW, column), 2 * 16 + 15) << column;
    }
  }
}

TEST(EditField, TheCursorIsABlackOnWhiteCell) {
  ShowField("abc", 30);
  VirtualQueueKeys("{Right}");
  std::string text = "abc";
  EXPECT_THROW(EditField(START, ROW, 30, text), ScriptExhausted);  // waiting with the cursor on "b"
  EXPECT_EQ(ReadCellColors(ROW, START + 1), 15 * 16 + 0);
  EXPECT_EQ(ReadCellChar(ROW, START + 1), 'b');
  EXPECT_EQ(ReadCellColors(ROW, START), 2 * 16 + 15);
}

}  // namespace
