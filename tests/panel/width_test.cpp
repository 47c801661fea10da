// The panel on a wide terminal: with ZAVRO_COLUMNS=full (or after 'c') the
// header, footer and names take the window's width and the split halves
// share it; boxes stay where they stand at 80 columns. Without the setting,
// or on an 80-column window, every cell is the one an 80-column run draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/state.h"
#include "panel/panel_screen.h"
#include "platform/console/console.h"
#include "platform/console/virtual_console.h"
#include "support/harness.h"

namespace {

constexpr int WIDE = 200;
const std::string LONG_NAME = std::string(146, 'n') + ".txt";  // 150 characters

// Every cell of the screen: its byte and its colours, row by row; of the
// footer only the colours, since the free space changes from run to run.
std::vector<std::string> Cells(int rows = 25) {
  std::vector<std::string> screen;
  for (int row = 1; row <= rows; ++row) {
    std::string cells = row == rows ? "" : ScreenRow(row);
    for (int column = 1; column <= GetConsoleColumns(); ++column) {
      cells += static_cast<char>(ReadCellColors(row, column));
    }
    screen.push_back(cells);
  }
  return screen;
}

// C:\work: a folder, a file of 150 characters, one of 180 and short ones,
// all of one time, so that runs draw the same rows.
void WideFixture(const Sandbox& box) {
  box.Folder("c/work/map");
  box.File("c/work/" + LONG_NAME, "lang");
  box.File("c/work/" + std::string(176, 'z') + ".txt", "langer");
  for (const char* name : {"a.txt", "b.txt"}) box.File(std::string("c/work/") + name, name);
  for (const std::string& entry : box.List("c/work")) box.SetTime("c/work/" + entry, 2024, 3, 1, 9, 30);
  for (const char* folder : {"c", "c/work"}) box.SetTime(folder, 2024, 3, 1, 9, 30);
}

// The first row where two screens differ, 0 when none does.
int FirstDifferentRow(const std::vector<std::string>& one, const std::vector<std::string>& other) {
  if (one.size() != other.size()) return -1;
  for (std::size_t row = 0; row < one.size(); ++row) {
    if (one[row] != other[row]) return static_cast<int>(row) + 1;
  }
  return 0;
}

// The screen row showing text, 0 when none does.
int RowWith(const std::string& text) {
  for (int row = 2; row <= 24; ++row) {
    if (ScreenRow(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

SandboxOptions Window(bool fullWidth, int columns) {
  SandboxOptions options;
  options.fullWidth = fullWidth;
  options.terminalColumns = columns;
  return options;
}

// The same keys on an 80-column window without the setting, on a wide one
// without it, and on an 80-column one with it: the same cells each time,
// the full-width panel, the split screen, a box, the help screen and the
// viewer alike.
TEST(WideTerminal, WithoutTheSettingOrAt80ColumnsEveryCellIsAsAt80) {
  for (const std::string keys :
       {"{Down}{Down}", "{End}", "{Down}/{Tab}{Down}", "{Down}{Down}m", "{F1}", "{Down}{Enter}", "{Down}{Enter}h"}) {
    std::vector<std::vector<std::string>> screens;
    for (SandboxOptions options : {Window(false, 80), Window(false, WIDE), Window(true, 80)}) {
      Sandbox box(options);
      WideFixture(box);
      box.Run({"C:\\work"}, keys);
      screens.push_back(Cells());
    }
    EXPECT_EQ(screens[0][0].size(), 160u) << keys;
    EXPECT_EQ(FirstDifferentRow(screens[1], screens[0]), 0) << keys;
    EXPECT_EQ(FirstDifferentRow(screens[2], screens[0]), 0) << keys;
  }
}

TEST(WideTerminal, AWholeNameOf150CharactersAndTheLineNumberAtTheRightEdge) {
  Sandbox box(Window(true, WIDE));
  WideFixture(box);
  box.Run({"C:\\work"}, "");
  SCOPED_TRACE(VirtualScreenDump());
  ASSERT_EQ(GetConsoleColumns(), WIDE);
  // The header spans the width, "F1 = help" at its right end.
  EXPECT_EQ(ScreenRow(1).substr(0, 18), " Map van C:\\work\\ ");
  EXPECT_EQ(ScreenRow(1).substr(WIDE - 10), "F1 = help ");
  EXPECT_EQ(Background(1, WIDE), 5);
  EXPECT_EQ(Background(25, WIDE), 5);
  EXPECT_NE(ScreenRow(25).find("vrij"), std::string::npos);
  int row = RowWith(LONG_NAME);
  ASSERT_NE(row, 0);
  EXPECT_EQ(NameOf(row), LONG_NAME);
  EXPECT_EQ(LineNumberOf(row), row - 1);
  EXPECT_EQ(ScreenRow(row).substr(WIDE - 2), " " + std::to_string(row - 1));
  // A name too long for the column ends in '~' in its last column, the
  // line number after it; on the cursor row its end shows.
  int longer = RowWith(std::string(100, 'z'));
  ASSERT_NE(longer, 0);
  std::string text = ScreenRow(longer);
  std::string number = " " + std::to_string(longer - 1);
  EXPECT_EQ(text.substr(WIDE - number.size()), number);
  EXPECT_EQ(text[WIDE - number.size() - 1], '~');
  EXPECT_EQ(text.substr(36, 10), std::string(10, 'z'));
  box.Run({"C:\\work"}, Repeat("{Down}", longer - 2));
  text = ScreenRow(longer);
  EXPECT_EQ(Background(longer, 1), 7);
  EXPECT_EQ(text.substr(WIDE - number.size() - 4, 4), ".txt");
  EXPECT_EQ(text.find('~'), std::string::npos);
}

// The half's name from its column 26, as far as the half reaches.
std::string HalfText(int row, int offset, int width) { return ScreenRow(row).substr(offset + 25, width - 25); }

TEST(WideTerminal, EachHalfOfASplitScreenTakesHalfTheWidth) {
  Sandbox box(Window(true, WIDE));
  box.File("c/work/" + std::string(70, 'h') + ".jpg", "h");       // 74 characters: whole in a half
  box.File("c/work/" + std::string(70, 'h') + "_lang.jpg", "l");  // 79: cut to 73 and '~' 
  box.Run({"C:\\work"}, "/{Tab}");
  SCOPED_TRACE(VirtualScreenDump());
  EXPECT_EQ(state.halfColumnOffset, 41);  // the right half active
  EXPECT_EQ(ScreenRow(5).substr(99, 2), "\xB3\xB3");
  EXPECT_EQ(Background(2, 101), 1);
  EXPECT_EQ(Background(2, 102), 7);  // its cursor row from column 102
  EXPECT_EQ(Background(2, WIDE), 7);
  EXPECT_EQ(Background(2, 99), 2);  // the left one's, green to column 99
  EXPECT_EQ(Background(2, 100), 1);
  int whole = RowWith(std::string(70, 'h') + ".jpg");
  int cut = RowWith(std::string(70, 'h') + "_la~");
  ASSERT_NE(whole, 0);
  ASSERT_NE(cut, 0);
  for (int offset : {0, 101}) {
    EXPECT_EQ(HalfText(whole, offset, 99), std::string(70, 'h') + ".jpg") << offset;
    EXPECT_EQ(HalfText(cut, offset, 99), std::string(70, 'h') + "_la~") << offset;
  }
  // At 80 columns the same halves are 39 wide, from columns 1 and 42.
  Sandbox narrow(Window(true, 80));
  narrow.File("c/work/" + std::string(70, 'h') + ".jpg", "h");
  narrow.Run({"C:\\work"}, "/{Tab}");
  EXPECT_EQ(ScreenRow(3).substr(41 + 25, 14), std::string(13, 'h') + "~");
}

TEST(WideTerminal, TheKeyCSwitchesTheWidthInBothHalvesAtOnce) {
  Sandbox box(Window(false, WIDE));
  WideFixture(box);
  box.Run({"C:\\work"}, "c");
  EXPECT_EQ(GetConsoleColumns(), WIDE);
  EXPECT_EQ(NameOf(RowWith(LONG_NAME)), LONG_NAME);
  box.Run({"C:\\work"}, "cC");
  EXPECT_EQ(GetConsoleColumns(), 80);
  EXPECT_EQ(ScreenRow(1).size(), 80u);
  box.Run({"C:\\work"}, "/c");
  SCOPED_TRACE(VirtualScreenDump());
  EXPECT_EQ(GetConsoleColumns(), WIDE);
  EXPECT_EQ(ScreenRow(2).substr(101 + 25, 2), "..");
  EXPECT_EQ(ScreenRow(2).substr(25, 2), "..");
  EXPECT_EQ(Background(2, 1), 7);
  EXPECT_EQ(Background(2, 102), 2);
}

// The viewer on the wide panel: a line of 150 characters whole, the title
// and footer across the width; a wrapped line in pieces of 80 and a hex
// row of 80 columns, the rest of their rows blank.
TEST(WideTerminal, TheViewerRowsTakeTheWidthButPiecesAndHexRowsStay80) {
  Sandbox box(Window(true, WIDE));
  std::string line;
  for (int i = 0; i < 15; ++i) line += "abcdefghi" + std::to_string(i % 10);
  box.File("c/work/lang.txt", line + "\r\nkort\r\n");
  box.Run({"C:\\work"}, "{Down}{Enter}");
  SCOPED_TRACE(VirtualScreenDump());
  EXPECT_EQ(ScreenRow(1).substr(0, 18), " C:\\work\\lang.txt ");
  EXPECT_EQ(ScreenRow(1).substr(WIDE - 10), "F1 = help ");
  EXPECT_EQ(ScreenRowUtf8(2), line);
  EXPECT_EQ(ScreenRowUtf8(3), "kort");
  EXPECT_EQ(Background(25, WIDE), 5);
  box.Run({"C:\\work"}, "{Down}{Enter}w");
  EXPECT_EQ(ScreenRowUtf8(2), line.substr(0, 80));
  EXPECT_EQ(ScreenRowUtf8(3), line.substr(80));
  box.Run({"C:\\work"}, "{Down}{Enter}h");
  EXPECT_EQ(ScreenRow(2).size(), static_cast<std::size_t>(WIDE));
  EXPECT_EQ(ScreenRowUtf8(2).size(), 77u) << ScreenRowUtf8(2);
  EXPECT_EQ(Background(2, WIDE), 1);
}

// A box keeps its place and size on the wide panel: the make-folder box in
// columns 21 to 60 of rows 6 to 12, its shadow one column and row further.
TEST(WideTerminal, ABoxStandsWhereItStandsAt80Columns) {
  std::vector<std::vector<std::string>> boxes;
  for (SandboxOptions options : {Window(false, 80), Window(true, WIDE)}) {
    Sandbox box(options);
    WideFixture(box);
    box.Run({"C:\\work"}, "m");
    std::vector<std::string> cells;
    for (int row = 5; row <= 14; ++row) {
      std::string line;
      for (int column = 19; column <= 63; ++column) {
        bool inBox = row >= 6 && row <= 12 && column >= 21 && column <= 60;
        line += inBox ? static_cast<char>(ReadCellChar(row, column)) : ' ';
        line += static_cast<char>(ReadCellColors(row, column));
      }
      cells.push_back(line);
    }
    boxes.push_back(cells);
    EXPECT_EQ(Background(7, 20), 1);
    EXPECT_EQ(Background(7, 21), 2);
    EXPECT_EQ(Background(7, 61), 0);  // the shadow
  }
  EXPECT_EQ(boxes[1], boxes[0]);
}

}  // namespace
