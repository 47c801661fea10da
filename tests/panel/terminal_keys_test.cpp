// The habits of a terminal program in the panel and the viewer: the mouse
// wheel, clicks and double clicks, the other half of a split screen, Ctrl+L.
// Mouse events come as the script's {Click R C} and the like.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/state.h"
#include "panel/mainloop.h"
#include "panel_screen.h"
#include "platform/console/virtual_console.h"
#include "support/harness.h"

namespace {

// C:\work: "..", a folder "aa-map" holding one file, then f01.txt to f30.txt:
// 32 lines, more than the 23 rows of the window.
void MouseFixture(const Sandbox& box) {
  box.File("c/work/aa-map/binnen.txt", "b");
  for (int i = 1; i <= 30; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%02d.txt", i);
    box.File(std::string("c/work/") + name, std::string(200, 'x') + "\r\n" + std::string(100, 'y'));
  }
}

TEST(PanelMouse, WheelClicksAndTheOtherHalf) {
  struct MouseCase {
    const char* keys;
    int cursorRow;
    int scrollOffset;
    int halfColumnOffset;
    const char* path;
  };
  Sandbox box;
  MouseFixture(box);
  box.Run({"C:\\work"}, "");
  int folderRow = RowOfName("aa-map");
  ASSERT_GT(folderRow, 1);
  std::string onFolder = std::to_string(folderRow) + " 10}";
  const MouseCase cases[] = {
      {"{WheelDown 5 10}", 4, 0, 0, "C:\\work\\"},
      {"{WheelDown 5 10}{WheelUp 9 9}{WheelUp 9 9}", 1, 0, 0, "C:\\work\\"},
      {"{WheelDown 5 10}{WheelDown 5 10}{WheelDown 5 10}{WheelDown 5 10}{WheelDown 5 10}"
       "{WheelDown 5 10}{WheelDown 5 10}{WheelDown 5 10}{WheelDown 5 10}{WheelDown 5 10}{WheelDown 5 10}",
       23, 9, 0, "C:\\work\\"},
      {"{Click 6 10}", 5, 0, 0, "C:\\work\\"},
      {"{PgDn}{Click 3 70}", 2, 23, 0, "C:\\work\\"},
      {"{Down}{Click 1 10}{Click 25 10}", 2, 0, 0, "C:\\work\\"},  // the header, the footer
      {"{PgDn}{Click 20 10}", 1, 23, 0, "C:\\work\\"},            // below the last entry
      {"{Click 6 10}{Double 6 10}", 5, 0, 0, "C:\\work\\"},        // a file opens in the viewer
      {"/{Click 4 50}", 1, 0, 41, "C:\\work\\"},
      {"/{Click 4 40}{Click 4 41}", 1, 0, 0, "C:\\work\\"},        // the columns between the halves
      {"/{Click 4 10}", 3, 0, 0, "C:\\work\\"},
      {"/{Tab}{Click 4 39}", 1, 0, 0, "C:\\work\\"},
  };
  for (const MouseCase& test : cases) {
    SCOPED_TRACE(test.keys);
    box.Run({"C:\\work"}, test.keys);
    EXPECT_EQ(state.cursorRow, test.cursorRow);
    EXPECT_EQ(state.scrollOffset, test.scrollOffset);
    EXPECT_EQ(state.halfColumnOffset, test.halfColumnOffset);
    EXPECT_EQ(state.currentPath, test.path);
  }
  // A double click on a folder enters it, as Enter does.
  box.Run({"C:\\work"}, "{Click " + onFolder + "{Double " + onFolder);
  EXPECT_EQ(state.currentPath, "C:\\work\\aa-map\\");
  EXPECT_EQ(RowOfName("binnen.txt"), 3);
}

// Shift with the wheel scrolls and selects nothing; a box waiting for a key
// (the help) lets mouse events pass: only a key closes it.
TEST(PanelMouse, TheWheelSelectsNothingAndBoxesIgnoreTheMouse) {
  Sandbox box;
  MouseFixture(box);
  box.Run({"C:\\work"}, "{Down}");
  VirtualQueueKey(KEY_WHEEL_DOWN, true);
  RunRoutine(MainLoop);
  EXPECT_EQ(state.cursorRow, 5);
  for (int line = 1; line <= 6; ++line) EXPECT_EQ(state.selectionFlags[line], 0) << line;

  box.Run({"C:\\work"}, "{F1}");
  std::string help = ScreenRow(4);
  box.Run({"C:\\work"}, "{F1}{Click 4 10}{WheelDown 4 10}{Double 4 10}");
  EXPECT_EQ(ScreenRow(4), help);
  EXPECT_EQ(state.cursorRow, 1);
}

// The text view moves three lines a turn of the wheel, the hex view one row
// of 16 bytes; a click does nothing there.
TEST(ViewerMouse, TheWheelScrollsBothViews) {
  Sandbox box;
  std::string text;
  for (int i = 0; i < 100; ++i) text += "regel " + std::to_string(i) + "\r\n";
  box.File("c/work/lang.txt", text);
  box.Run({"C:\\work"}, "");
  std::string open = Repeat("{Down}", RowOfName("lang.txt") - 2) + "{Enter}";
  box.Run({"C:\\work"}, open + "{WheelDown 5 5}{WheelDown 5 5}{WheelUp 5 5}{Click 5 5}{Double 5 5}");
  EXPECT_EQ(state.firstShownLine, 3);
  EXPECT_EQ(ScreenRowUtf8(2), "regel 3");
  box.Run({"C:\\work"}, open + "h{WheelDown 5 5}{WheelDown 5 5}{WheelUp 5 5}");
  EXPECT_EQ(state.hexPosition, 16);
}

// Ctrl+L draws the whole screen again and is no key of the panel's.
TEST(PanelKeys, CtrlLRepaintsAndDoesNothingElse) {
  Sandbox box;
  MouseFixture(box);
  box.Run({"C:\\work"}, "{Down}");
  std::string before;
  for (int row = 1; row <= 24; ++row) before += ScreenRow(row);  // the footer's free space may change
  box.Run({"C:\\work"}, "{Down}{C-l}");
  EXPECT_EQ(VirtualRepaintCount(), 1);
  std::string after;
  for (int row = 1; row <= 24; ++row) after += ScreenRow(row);
  EXPECT_EQ(after, before);
  EXPECT_EQ(state.cursorRow, 2);
}

}  // namespace
