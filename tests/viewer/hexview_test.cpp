#include <gtest/gtest.h>

#include <string>

#include "app/state.h"
#include "platform/console/virtual_console.h"
#include "viewer/hexview.h"
#include "viewer/viewer_rig.h"

namespace {

TEST(HexView, RowLayout) {
  ViewerRig rig;
  state.hexView = 1;
  rig.Write("h.bin", std::string("AB\a\b\t\n\r\0Zabcdefgh", 16) + "i");
  rig.View("h.bin", "");
  EXPECT_EQ(ScreenRow(2), std::string("0000000000  41 42 07 08 09 0A 0D 00 5A 61 62 63 64 65 66 67  AB     ") +
                              '\0' + "Zabcdefg   ");
  EXPECT_EQ(ScreenRow(3), "0000000010  69" + std::string(47, ' ') + "i" + std::string(18, ' '));
  EXPECT_EQ(ScreenRow(4), std::string(80, ' '));
  EXPECT_EQ(Foreground(2, 13), 7);
  EXPECT_EQ(Background(2, 13), 1);
}

TEST(HexView, MovingKeys) {
  struct MoveCase {
    std::int64_t size;
    int rows;  // console rows; the body has rows - 2
    const char* script;
    std::int64_t hexPosition;
  };
  const MoveCase cases[] = {
      {1000, 25, "{End}", 640},  // the row of 992 with its 8 bytes is the last row
      {1024, 34, "{End}", 512},
      {16, 25, "{End}", 0},
      {0, 25, "{End}", 0},
      {1000, 25, "{End}{Down}", 656},
      {1000, 25, "{PgDn}{PgDn}{PgDn}", 736},  // a third screen would start past the end
      {1000, 25, "{PgDn}{PgDn}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}", 992},
      {1000, 25, "{Down}{Up}{Up}", 0},
      {1000, 25, "{PgDn}{Down}{PgUp}{PgUp}", 0},
      {1000, 25, "{PgDn}{Home}", 0},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " " + c.script);
    ViewerRig rig(c.rows);
    state.hexView = 1;
    rig.Write("h.bin", std::string(static_cast<std::size_t>(c.size), 'x'));
    rig.View("h.bin", c.script);
    EXPECT_EQ(state.hexPosition, c.hexPosition);
  }
}

TEST(HexView, Offsets) {
  struct OffsetCase {
    int hexOffsets;
    std::int64_t offset;
    const char* text;
  };
  const OffsetCase cases[] = {
      {0, 1234567, "0001234567"},
      {1, 1234567, "000012D687"},
      {1, (std::int64_t{1} << 40) + 5, "0000000005"},  // eleven digits keep their last ten
      {0, 12345678901, "2345678901"},
  };
  for (const OffsetCase& c : cases) {
    state.hexOffsets = c.hexOffsets;
    EXPECT_EQ(OffsetText(c.offset), c.text);
  }

  ViewerRig rig;
  state.hexView = 1;
  rig.Write("h.bin", std::string(1000, 'x'));
  rig.View("h.bin", "{PgDn}q");
  EXPECT_EQ(ScreenRow(2).substr(0, 10), "0000000368");
  // The setting outlives the visit: the next q switches back.
  rig.View("h.bin", "{PgDn}q");
  EXPECT_EQ(ScreenRow(2).substr(0, 10), "0000000170");
}

TEST(HexView, SwitchingBetweenTheViews) {
  ViewerRig rig;
  std::string first(36, 'a');
  rig.Write("s.txt", first + "\n" + std::string(100, 'b') + "\nccc\n");

  // Text view on the line at 37, then hex: rows from 37 on.
  rig.View("s.txt", "{Down}h");
  EXPECT_EQ(state.hexPosition, 37);
  EXPECT_EQ(ScreenRow(2).substr(0, 10), "0000000025");
  EXPECT_EQ(ScreenRow(3).substr(0, 10), "0000000035");

  struct BackCase {
    const char* script;  // starts in the hex view
    int wrap;
    std::int64_t firstShownLine;
  };
  const BackCase cases[] = {
      {"{Down}h", 0, 1},              // inside line 0: the text starts at the next line
      {"h", 0, 0},
      {"{Down}{Down}{Down}h", 0, 2},  // 48 lies inside line 1
      {"{Down}{Down}{Down}h", 1, 2},  // pieces at 0, 37, 117 (second piece of line 1), 138
      {"{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}h", 1, 3},  // Down stops at 128
  };
  for (const BackCase& c : cases) {
    SCOPED_TRACE(c.script);
    state.hexView = 1;
    state.wrapLines = c.wrap;
    rig.View("s.txt", c.script);
    EXPECT_EQ(state.hexView, 0);
    EXPECT_EQ(state.firstShownLine, c.firstShownLine);
  }
}

TEST(HexView, BlockSizeKeySwitchesTheConsoleTo512Bytes) {
  ViewerRig rig;
  state.hexView = 1;
  rig.Write("h.bin", std::string(2000, 'x'));
  rig.View("h.bin", "b");
  EXPECT_EQ(VirtualRows(), 34);
  EXPECT_EQ(state.lastBodyRow, 33);
  EXPECT_EQ(state.alternateLastBodyRow, 24);
  EXPECT_EQ(ScreenRow(33).substr(0, 10), "00000001F0");  // 32 rows: 512 bytes
  EXPECT_EQ(ScreenRow(34), state.footerLine);
  EXPECT_EQ(Background(34, 1), 5);
  EXPECT_EQ(ScreenRow(1).substr(0, 17), " C:\\work\\h.bin   ");

  rig.View("h.bin", "{PgDn}");
  EXPECT_EQ(state.hexPosition, 512);
  rig.View("h.bin", "b");
  EXPECT_EQ(VirtualRows(), 25);
  EXPECT_EQ(state.lastBodyRow, 24);

  // A terminal of 25 rows that does not resize: the bell, and nothing swapped.
  VirtualFixTerminalRows(25);
  rig.View("h.bin", "b{PgDn}");
  EXPECT_EQ(VirtualBellCount(), 1);
  EXPECT_EQ(VirtualRows(), 25);
  EXPECT_EQ(state.lastBodyRow, 24);
  EXPECT_EQ(state.alternateLastBodyRow, 33);
  EXPECT_EQ(state.hexPosition, 23 * 16);
  // One of 40 rows shows 34.
  VirtualFixTerminalRows(40);
  rig.View("h.bin", "b");
  EXPECT_EQ(VirtualRows(), 34);
}

}  // namespace
