// Pastes (the terminal's bracketed paste, through the key decoder) in the
// two kinds of field: the text goes in as typed text, its line breaks and
// control characters never act as keys, what does not fit is dropped with
// the bell. The line input's editing cases with pastes are in input_test.
#include <gtest/gtest.h>

#include <string>

#include "app/state.h"
#include "console/editfield.h"
#include "console/input.h"
#include "platform/console/console.h"
#include "platform/console/virtual_console.h"

namespace {

struct PasteCase {
  const char* name;
  std::string keys;
  std::string result;
  std::string shown;  // the field's row afterwards, trailing blanks dropped
  int bells;
};

// 10 KB of several lines: the line holds what the screen has room for and
// ends only at the Enter typed after it.
TEST(PasteInto, InputLineDropsWhatDoesNotFit) {
  std::string lines;
  while (lines.size() < 10240) lines += "d j x z\nr k p\r\n";
  VirtualReset(25);
  MoveCursor(1, 27);
  VirtualQueueKeys("{Paste " + lines + "}{Enter}");
  std::string line = InputLine();
  EXPECT_EQ(line.size(), static_cast<std::size_t>(25 * 80 - 27));
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(line.substr(0, 12), "d j x zr k p");
  EXPECT_EQ(VirtualBellCount(), 1);
  EXPECT_EQ(VirtualPendingKeys(), 0);
}

TEST(PasteInto, EditField) {
  const PasteCase cases[] = {
      {"it replaces the old value as the first key", "{Paste vi\n}{Enter}", "vi", "vi", 0},
      {"after a movement key it types over", "{Right}{Paste XY}{Enter}", "NXYepad.exe", "NXYepad.exe", 0},
      {"it fills the field exactly", "{Paste 0123456789ABCDEFGHIJK}{Enter}", "0123456789ABCDEFGHIJK",
       "0123456789ABCDEFGHIJK", 0},
      {"the rest is dropped with the bell", "{Paste 0123456789ABCDEFGHIJKLMN\nOPQ}{Enter}", "0123456789ABCDEFGHIJK",
       "0123456789ABCDEFGHIJK", 1},
      {"an Enter in it does not end the field", "{Paste a\rb}{Down}", "ab", "ab", 0},
  };
  constexpr int ROW = 3, START = 10, MAX_COLUMN = 30;
  for (const PasteCase& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualReset(25);
    SetColors(15, 2);
    MoveCursor(ROW, START);
    PutText("Notepad.exe" + std::string(MAX_COLUMN - START + 1 - 11, ' '));
    VirtualQueueKeys(c.keys);
    std::string text = "Notepad.exe";
    EditField(START, ROW, MAX_COLUMN, text);
    EXPECT_EQ(text, c.result);
    EXPECT_EQ(VirtualRowUtf8(ROW).substr(START - 1), c.shown);
    EXPECT_EQ(VirtualBellCount(), c.bells);
    EXPECT_EQ(VirtualPendingKeys(), 0);
  }
}

// Everywhere else a paste is dropped: a key wait for a one-key answer
// passes it over and takes the key typed after it.
TEST(PasteInto, NothingElse) {
  VirtualReset(25);
  VirtualQueueKeys("{Paste dj\r}n");
  EXPECT_EQ(WaitKey(), "n");
  VirtualQueueKeys("{Paste x}{Down}");
  EXPECT_EQ(WaitKeyOrMouse(), KEY_DOWN);
}

}  // namespace
