#include <gtest/gtest.h>

#include <string>

#include "console/input.h"
#include "platform/console/console.h"
#include "platform/console/virtual_console.h"

namespace {

struct ItemCase {
  const char* typed;
  const char* item;
  const char* shown;  // the prompt's row afterwards
};

// The whole line is the name: commas and blanks before it are part of it;
// a quoted name ends at its closing quote, the quotes removed.
TEST(InputItem, TheLineIsTheName) {
  const ItemCase cases[] = {
      {"Facturen, 2024", "Facturen, 2024", "? Facturen, 2024"},
      {" a,b", " a,b", "?  a,b"},             // a leading blank is kept
      {"\"a,b\"", "a,b", "? \"a,b\""},        // quotes are removed
      {"  \"a b\" c", "a b", "?   \"a b\" c"},  // blanks before a quote go
      {"\"open", "open", "? \"open"},        // an unclosed quote runs to the end
      {"x  ", "x  ", "? x"},                  // trailing blanks stay
      {"{Tab}y", "        y", "?         y"}, // Tab types blanks
      {"   ", "", "?"},
      {"", "", "?"},
  };
  for (const ItemCase& c : cases) {
    SCOPED_TRACE(c.typed);
    VirtualReset(25);
    MoveCursor(3, 1);
    VirtualQueueKeys(std::string(c.typed) + "{Enter}");
    EXPECT_EQ(InputItem(), c.item);
    EXPECT_EQ(VirtualRowUtf8(3), c.shown);
    EXPECT_EQ(GetCursorRow(), 4);
  }
}

TEST(InputItem, LongItemIsCut) {
  // 5000 letters and the prompt take 63 rows of 80, so nothing scrolls here.
  VirtualReset(121);
  VirtualQueueKeys(std::string(5000, 'a') + "{Enter}");
  EXPECT_EQ(InputItem().size(), 4096u);
}

struct LineCase {
  const char* name;
  std::string keys;
  // Keeps the trailing blanks that shown drops: in "ab{Tab}c{Tab}" the stops are 8 and 16, so
  // result has 16 characters and shown 9.
  std::string result;
  std::string shown;  // row 3 as shown afterwards
};

TEST(InputLine, Editing) {
  const LineCase cases[] = {
      {"Escape empties the line without ending it", "abc{Esc}{Enter}", "", ""},
      {"Escape, then typing again", "abc{Esc}xy{Enter}", "xy", "xy"},
      {"insert in the middle", "ac{Left}b{Enter}", "abc", "abc"},
      {"Home and End", "bc{Home}a{End}d{Enter}", "abcd", "abcd"},
      {"Left and Right stop at the ends", "{Left}b{Left}{Left}a{Right}{Right}{Right}c{Enter}", "abc", "abc"},
      {"Backspace deletes left of the cursor", "{BS}abx{BS}c{Home}{BS}{Enter}", "abc", "abc"},
      {"Delete takes the character at the cursor", "abcd{Home}{Del}{Right}{Del}{Enter}", "bd", "bd"},
      {"Tab fills to the next multiple of 8", "ab{Tab}c{Tab}{Enter}", "ab      c       ", "ab      c"},
      {"function keys and control characters are ignored", "a{F5}{C-b}{C-Left}{PgDn}b{Enter}", "ab", "ab"},
      {"Ctrl+Enter ends as Enter does", "ab\n", "ab", "ab"},
      // A paste is typed text: its line breaks are no Enter, an Escape in it no Escape.
      {"a paste's line breaks and Escape are not keys", "{Paste ab\ncd\x1b[A\r\n}{Enter}", "abcd[A", "abcd[A"},
      {"a paste goes in at the cursor", "ad{Left}{Paste bc}{Enter}", "abcd", "abcd"},
      {"a tab in a paste is a blank", "{Paste a\tb}{Enter}", "a b", "a b"},
      {"typing goes on after a paste", "{Paste ab}c{BS}{Enter}", "ab", "ab"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualReset(25);
    MoveCursor(3, 1);
    VirtualQueueKeys(c.keys);
    EXPECT_EQ(InputLine(), c.result);
    EXPECT_EQ(VirtualRowUtf8(3), c.shown);
    EXPECT_EQ(VirtualPendingKeys(), 0);
  }
}

TEST(InputLine, UpAndDownMoveByEighty) {
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += static_cast<char>('a' + i % 26);
  VirtualReset(25);
  // Up goes from 100 to 20, where X makes 101 characters. The first Down goes from 21 to 101,
  // exactly the end; the second has no room, so Y lands at the end. Home and Down put Z at 80.
  VirtualQueueKeys(hundred + "{Up}X{Down}{Down}Y{Home}{Down}Z{Home}{Up}W{Enter}");
  std::string expected = hundred;
  expected.insert(expected.begin() + 100, 'Y');   // Down from 21 would pass the end: the cursor stays
  expected.insert(expected.begin() + 20, 'X');
  expected.insert(expected.begin() + 80, 'Z');
  expected.insert(expected.begin() + 0, 'W');     // Up at the start does nothing
  std::string typed = InputLine();
  EXPECT_EQ(typed, expected);
  EXPECT_EQ(VirtualRowText(1) + VirtualRowUtf8(2), expected);
}

// The first Delete stands after "ab" and rings; the second removes "b", which puts the cursor at
// the end again, so the third rings too.
TEST(InputLine, DeleteAtTheEndRingsTheBell) {
  VirtualReset(25);
  VirtualQueueKeys("ab{Del}{Left}{Del}{Del}{Enter}");
  EXPECT_EQ(InputLine(), "a");
  EXPECT_EQ(VirtualBellCount(), 2);
  EXPECT_EQ(VirtualRowUtf8(1), "a");
}

TEST(InputLine, CursorShownWhileTypingThenRestoredAndALineBreak) {
  VirtualReset(25);
  VirtualQueueKeys("x");
  EXPECT_THROW(InputLine(), ScriptExhausted);  // unwinds while typing
  EXPECT_TRUE(VirtualCursorVisible());

  // Both starting states are needed: a call that simply hid or showed the cursor at the end would
  // pass one of them.
  for (bool visibleBefore : {false, true}) {
    VirtualReset(25);
    SetCursorVisible(visibleBefore);
    MoveCursor(4, 10);
    VirtualQueueKeys("abc{Home}{Enter}");
    EXPECT_EQ(InputLine(), "abc");
    EXPECT_EQ(VirtualCursorVisible(), visibleBefore);
    EXPECT_EQ(GetCursorRow(), 5);  // below the text, wherever the cursor was
    EXPECT_EQ(GetCursorColumn(), 1);
  }
}

TEST(InputLine, TextRunsOntoTheNextRowsAndScrollsAtTheBottom) {
  VirtualReset(25);
  MoveCursor(25, 75);
  // Six digits fit in columns 75 to 80 of the last row. The other four scroll the screen once and
  // the closing line break scrolls it again, so the text ends on rows 23 and 24.
  VirtualQueueKeys("0123456789{Enter}");
  EXPECT_EQ(InputLine(), "0123456789");
  EXPECT_EQ(VirtualRowUtf8(23).substr(74), "012345");
  EXPECT_EQ(VirtualRowUtf8(24), "6789");
  EXPECT_EQ(GetCursorRow(), 25);
  EXPECT_EQ(GetCursorColumn(), 1);

  // Editing a line that wrapped redraws both rows.
  VirtualReset(25);
  MoveCursor(2, 75);
  VirtualQueueKeys("0123456789{Home}{Del}{Enter}");
  EXPECT_EQ(InputLine(), "123456789");
  EXPECT_EQ(VirtualRowUtf8(2).substr(74), "123456");
  // The row held "6789" before the Delete; a redraw that did not blank the freed cell would show
  // "7899".
  EXPECT_EQ(VirtualRowUtf8(3), "789");
  EXPECT_EQ(GetCursorRow(), 4);
}

}  // namespace
