/*
 * Checks the console layer against a virtual grid instead of a real terminal: text is written
 * through the ordinary console calls, then cells, colours and cursor are read back. The writing
 * rules sit in one table of cases that a single loop runs, while colours, resizing, key reading
 * and the virtual console itself have tests of their own. The grid, cursor, colours and key queue
 * are shared state, so a test calls VirtualReset before it writes or queues keys. Rows and columns
 * count from 1.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/console/console.h"
#include "platform/console/virtual_console.h"

namespace {

// Exactly one row wide, so written from column 1 it fills the last cell and brings out the wrap
// and scroll rules.
const std::string EIGHTY(80, 'F');

// One row of the table: write runs on a freshly reset grid of the given number of rows, then the
// cursor must stand at cursorRow, cursorColumn.
struct WritingCase {
  const char* name;
  int rows;
  std::function<void()> write;
  int cursorRow;
  int cursorColumn;
  std::function<void()> check;  // further expectations on the grid
};

// For cases where the cursor position is the whole expectation. The loop calls check
// unconditionally, and an empty std::function would throw there.
void Nothing() {}

// VirtualRowUtf8 gives a row without its trailing blanks and with its real characters;
// VirtualRowText gives code page bytes, where a wide character reads as '?' and a blank. Tab
// example: "ab" fills columns 1 and 2, the tab goes to 9, "c" lands there and the second tab goes
// to 17.
const WritingCase WRITING_CASES[] = {
    {"80 characters with PutText wrap to the next row", 25,
     [] { MoveCursor(5, 1); PutText(EIGHTY); }, 6, 1,
     [] { EXPECT_EQ(VirtualRowText(5), EIGHTY); }},
    {"80 characters with PutLine leave the next row untouched", 25,
     [] { MoveCursor(6, 1); PutText("old"); MoveCursor(5, 1); PutLine(EIGHTY); }, 7, 1,
     [] { EXPECT_EQ(VirtualRowUtf8(6), "old"); }},
    {"a full bottom row waits with its scroll and a MoveCursor cancels it", 25,
     [] { MoveCursor(25, 1); PutText(EIGHTY); MoveCursor(1, 1); PutText("x"); }, 1, 2,
     [] { EXPECT_EQ(VirtualRowText(25), EIGHTY); EXPECT_EQ(VirtualRowUtf8(1), "x"); }},
    {"the cursor shows on the last cell while the scroll waits", 25,
     [] { MoveCursor(25, 1); PutText(EIGHTY); }, 25, 80, Nothing},
    {"the next write after a full bottom row scrolls first", 25,
     [] { MoveCursor(25, 1); PutText(EIGHTY); PutText("z"); }, 25, 2,
     [] { EXPECT_EQ(VirtualRowText(24), EIGHTY); EXPECT_EQ(VirtualRowUtf8(25), "z"); }},
    {"an empty PutLine on the bottom row scrolls at once", 25,
     [] { PutText("top"); MoveCursor(2, 1); PutText("second"); MoveCursor(25, 1); PutText("bottom");
          // The empty PutLine writes no character, yet its line break moves everything up one row:
          // "top" is lost, "second" goes from row 2 to 1 and "bottom" from 25 to 24.
          MoveCursor(25, 1); PutLine(""); }, 25, 1,
     [] { EXPECT_EQ(VirtualRowUtf8(1), "second"); EXPECT_EQ(VirtualRowUtf8(24), "bottom");
          EXPECT_EQ(VirtualRowUtf8(25), ""); }},
    {"text running past the bottom row scrolls", 3,
     [] { MoveCursor(3, 75); PutText("0123456789"); }, 3, 5,
     [] { EXPECT_EQ(VirtualRowUtf8(2).substr(74), "012345"); EXPECT_EQ(VirtualRowUtf8(3), "6789"); }},
    {"120 line breaks stop at the bottom of 30 rows", 30,
     [] { ClearScreen(); for (int i = 0; i < 120; ++i) NewLine(); }, 30, 1, Nothing},
    {"120 line breaks reach row 121 of 200 rows", 200,
     [] { ClearScreen(); for (int i = 0; i < 120; ++i) NewLine(); }, 121, 1, Nothing},
    {"the row kept by MoveCursor is the one after a PutLine", 25,
     [] { MoveCursor(7, 1); PutLine("help"); MoveCursor(KEEP, 3); }, 8, 3, Nothing},
    {"MoveCursor outside the window does nothing", 25,
     [] { MoveCursor(4, 6); MoveCursor(26, 1); MoveCursor(3, 81); MoveCursor(0, KEEP); }, 4, 6, Nothing},
    {"tab goes to the next column 9, 17, 25 ...", 25,
     [] { PutText("ab\tc\t"); }, 1, 17,
     [] { EXPECT_EQ(VirtualRowUtf8(1), "ab      c"); }},
    {"a tab at the end of a row wraps to column 1", 25,
     [] { MoveCursor(2, 78); PutText("\t"); }, 3, 1, Nothing},
    {"backspace moves left without erasing, never past column 1", 25,
     [] { PutText("abc\b\bX\b\b\b\b"); }, 1, 1,
     [] { EXPECT_EQ(VirtualRowUtf8(1), "aXc"); }},
    {"carriage return and line feed", 25,
     [] { PutText("abc\rX\nde"); }, 2, 3,
     [] { EXPECT_EQ(VirtualRowUtf8(1), "Xbc"); EXPECT_EQ(VirtualRowUtf8(2), "de"); }},
    {"the bell writes nothing", 25,
     [] { PutText("a\ab"); }, 1, 3,
     [] { EXPECT_EQ(VirtualRowUtf8(1), "ab"); EXPECT_EQ(VirtualBellCount(), 1); }},
    {"other control bytes are characters", 25,
     [] { PutText(std::string("\x01\x0c\x1b", 3)); }, 1, 4,
     [] { EXPECT_EQ(ReadCellChar(1, 1), 1); EXPECT_EQ(ReadCellChar(1, 3), 27); }},
    // Characters of any script: a cell reads back as its code page 850 byte or '?'.
    {"a character the code page has reads back as its byte", 25,
     [] { PutCharacter(U'\u00EB'); PutCharacter(U'\u0142'); }, 1, 3,
     [] { EXPECT_EQ(ReadCellChar(1, 1), 137); EXPECT_EQ(ReadCellChar(1, 2), '?');
          // Only the code page view loses the second character; the grid itself still holds it.
          EXPECT_EQ(VirtualRowUtf8(1), "\u00EB\u0142"); }},
    {"a wide character fills two cells", 25,
     [] { PutText("a"); PutCharacter(U'\u6587'); PutText("b"); }, 1, 5,
     [] { EXPECT_EQ(VirtualRowUtf8(1), "a\u6587b"); EXPECT_EQ(VirtualRowText(1).substr(0, 4), "a? b"); }},
    {"a wide character in the last column is a blank", 25,
     [] { MoveCursor(2, 79); PutText("x"); PutCharacter(U'\u6587'); }, 3, 1,
     [] { EXPECT_EQ(VirtualRowUtf8(2), std::string(78, ' ') + "x"); }},
    {"a wide character ending in the last column wraps the cursor", 25,
     [] { MoveCursor(2, 79); PutCharacter(U'\u6587'); }, 3, 1,
     [] { EXPECT_EQ(VirtualRowUtf8(2), std::string(78, ' ') + "\u6587"); }},
    {"writing over half of a wide character blanks the other half", 25,
     [] { PutCharacter(U'\u6587'); PutCharacter(U'\u4EF6'); MoveCursor(1, 2); PutText("x");
          // The "x" hit the right half of the first character (cells 1 and 2), so cell 1 turns
          // blank. This write hits the left half of the second (cells 3 and 4), so cell 4 turns
          // blank.
          MoveCursor(1, 3); PutCharacter(U'\u00E9'); }, 1, 4,
     [] { EXPECT_EQ(VirtualRowUtf8(1), " x\u00E9"); }},
    {"a combining mark joins the character written before it", 25,
     [] { PutText("e"); PutCharacter(U'\u0301'); PutText("z"); }, 1, 3,
     [] { EXPECT_EQ(VirtualRowUtf8(1), "e\u0301z"); EXPECT_EQ(ReadCellChar(1, 1), 'e'); }},
    {"a combining mark after a cursor move has nothing to join", 25,
     [] { PutText("e"); MoveCursor(1, 5); PutCharacter(U'\u0301'); }, 1, 5,
     [] { EXPECT_EQ(VirtualRowUtf8(1), "e"); }},
    {"re-colouring keeps every character and moves the cursor past the cells", 25,
     [] { PutText("ab"); PutCharacter(U'\u6587'); PutCharacter(U'\u0142'); SetColors(8, 0);
          // Four cells from column 2: "b", both halves of the wide character and the last letter,
          // so columns 2 to 5 change and the cursor ends at 6.
          RecolourCells(1, 2, 4); }, 1, 6,
     [] { EXPECT_EQ(VirtualRowUtf8(1), "ab\u6587\u0142"); EXPECT_EQ(ReadCellColors(1, 1), 7);
          // Colour 8 on 0 reads as 0 * 16 + 8 = 8; column 1 lies before the range and keeps 7.
          for (int column = 2; column <= 5; ++column) EXPECT_EQ(ReadCellColors(1, column), 8) << column; }},
    {"re-colouring outside the window does nothing", 25,
     [] { MoveCursor(3, 3); RecolourCells(26, 1, 5); RecolourCells(1, 81, 1); }, 3, 3, Nothing},
};

TEST(ConsoleWriting, Rules) {
  for (const WritingCase& c : WRITING_CASES) {
    SCOPED_TRACE(c.name);
    // Without this, text, colours, a waiting scroll or the bell count of one case would reach the
    // next.
    VirtualReset(c.rows);
    c.write();
    EXPECT_EQ(GetCursorRow(), c.cursorRow);
    EXPECT_EQ(GetCursorColumn(), c.cursorColumn);
    c.check();
  }
}

TEST(ConsoleWriting, Colours) {
  VirtualReset(25);
  PutText("a");
  EXPECT_EQ(ReadCellColors(1, 1), 7);  // 7 on 0 before any colours are set
  SetColors(14, 1);
  PutText("b");
  // A cell's colours read as background * 16 + foreground, here 1 * 16 + 14.
  EXPECT_EQ(ReadCellColors(1, 2), 30);
  SetForeground(17);  // colours count modulo 16
  PutText("c");
  EXPECT_EQ(ReadCellColors(1, 3), 1 * 16 + 1);
  SetBackground(5);
  // Clearing fills the grid with blanks in the colours now set, and puts the cursor back at row 1,
  // column 1.
  ClearScreen();
  EXPECT_EQ(ReadCellChar(10, 40), 32);
  EXPECT_EQ(ReadCellColors(10, 40), 5 * 16 + 1);
  EXPECT_EQ(GetCursorRow(), 1);
  EXPECT_EQ(GetCursorColumn(), 1);
}

// Growing keeps the text and makes the new rows reachable; shrinking below the cursor's row pulls
// the cursor up to the new last row, here from 34 to 10.
TEST(ConsoleWriting, SetConsoleSizeChangesTheRowCount) {
  VirtualReset(25);
  MoveCursor(20, 1);
  PutText("kept");
  SetConsoleSize(80, 34);
  EXPECT_EQ(VirtualRows(), 34);
  EXPECT_EQ(VirtualRowUtf8(20), "kept");
  MoveCursor(34, 1);
  EXPECT_EQ(GetCursorRow(), 34);
  SetConsoleSize(80, 10);
  EXPECT_EQ(VirtualRows(), 10);
  EXPECT_EQ(GetCursorRow(), 10);
}

// Both arrow keys give the same KEY_DOWN, so only IsShiftDown tells them apart. It answers for the
// key last taken, not for the one next in the queue.
TEST(ConsoleKeys, ShiftStateFollowsTheKeyTaken) {
  VirtualReset(25);
  VirtualQueueKeys("{S-Down}{Down}x");
  EXPECT_EQ(WaitKey(), KEY_DOWN);
  EXPECT_TRUE(IsShiftDown());
  EXPECT_EQ(PollKey(), KEY_DOWN);
  EXPECT_FALSE(IsShiftDown());
  WaitKeyAvailable();
  EXPECT_EQ(VirtualPendingKeys(), 1);  // the key waits for the next poll
  EXPECT_EQ(PollKey(), "x");
  // With nothing queued, PollKey returns an empty key at once, where WaitKey throws
  // ScriptExhausted.
  EXPECT_EQ(PollKey(), "");
}

TEST(VirtualConsole, ScriptNotation) {
  VirtualReset(25);
  // A doubled brace stands for one typed brace, so "a{{{Enter}" is "a", "{" and Enter. The UTF-8
  // letter at the end arrives as its single code page byte, 0x89.
  VirtualQueueKeys("a{{{Enter}{C-Home}{A-x}{F11}{S-Tab}ë");
  const KeyCode expected[] = {"a", "{", KEY_ENTER, KEY_CTRL_HOME, "\xff\x2d", KEY_F11, KEY_SHIFT_TAB, "\x89"};
  for (const KeyCode& key : expected) EXPECT_EQ(PollKey(), key);
  EXPECT_THROW(VirtualQueueKeys("{Nonsense}"), std::invalid_argument);
}

TEST(VirtualConsole, AnEmptyScriptEndsTheRunInsteadOfHanging) {
  VirtualReset(25);
  EXPECT_THROW(WaitKey(), ScriptExhausted);
  EXPECT_THROW(WaitKeyAvailable(), ScriptExhausted);
  try {
    EndProgram(3);
    // Reached only if EndProgram returned; on the virtual console it throws ProgramEnded with the
    // exit code instead of ending the test process.
    FAIL();
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.exitCode, 3);
  }
}

// Every piece of state is first moved away from its default, so that anything the second reset
// left behind would show in the checks below.
TEST(VirtualConsole, ResetStartsFromAFreshGrid) {
  VirtualReset(25);
  SetColors(14, 1);
  MoveCursor(25, 1);
  PutText(EIGHTY);  // leaves a scroll pending
  SetCursorVisible(true);
  VirtualQueueKeys("abc");
  VirtualReset(30);
  EXPECT_EQ(VirtualRows(), 30);
  EXPECT_EQ(VirtualPendingKeys(), 0);
  EXPECT_FALSE(VirtualCursorVisible());
  EXPECT_EQ(VirtualRowUtf8(25), "");
  // A scroll still waiting would run before this write, as it does after a full bottom row.
  PutText("x");  // no scroll left over from before
  EXPECT_EQ(VirtualRowUtf8(1), "x");
  EXPECT_EQ(ReadCellColors(1, 1), 7);
}

}  // namespace
