// UTF-8 files in the viewer: which files read as UTF-8, how their rows are
// drawn (wide characters, combining marks, horizontal scroll, wrap), the
// search in either case, and what stays as it was (code page 850 files, the
// hex view).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/state.h"
#include "panel/panel_screen.h"
#include "platform/console/codepage.h"
#include "platform/console/console.h"
#include "platform/console/textcolumns.h"
#include "viewer/viewer_rig.h"

namespace {

// Screen row as UTF-8, trailing blanks dropped.
std::string Shown(int row) { return ScreenRowUtf8(row); }

std::string TitleMark() { return ScreenRow(1).substr(63, 5); }

// The bytes as code page 850 characters, one a cell, as UTF-8.
std::string Cp850Shown(const std::string& bytes) {
  std::string shown;
  for (unsigned char byte : bytes) AppendUtf8(shown, Cp850ToUnicode(byte));
  return shown;
}

struct FileCase {
  const char* name;
  std::string content;
  bool utf8;                       // "UTF-8" in the title
  std::vector<std::string> rows;   // screen rows 2 to 4, as UTF-8
};

TEST(Utf8View, WhatTheRowsShow) {
  const std::string ascii64k = Repeat(std::string(63, 'a') + "\n", 1024);  // 64 KiB
  const FileCase cases[] = {
      {"ASCII only", "plain text\nline two\n", false, {"plain text", "line two", ""}},
      {"Dutch", "\xC3\xA9\xC3\xA9n\ncaf\xC3\xA9\n", true, {"één", "café", ""}},
      {"German", "J\xC3\xB6rg Hoh\nGr\xC3\xBC\xC3\x9F" "e\n", true, {"Jörg Hoh", "Grüße", ""}},
      {"Polish", "\xC5\x82\xC3\xB3" "d\xC5\xBA\n", true, {"łódź", "", ""}},
      {"CJK, two columns each", "\xE6\x96\x87\xE4\xBB\xB6 x\n\tab\n", true, {"文件 x", "        ab", ""}},
      {"an emoji", "a\xF0\x9F\x98\x80" "b\n", true, {"a😀b", "", ""}},
      {"a combining accent joins its letter", "cafe\xCC\x81!\n", true, {"cafe\u0301!", "", ""}},
      {"code page 850: é is one byte", "caf\x82\n", false, {"café", "", ""}},
      {"UTF-8 only after 64 KiB reads as code page 850", ascii64k + "\xC3\xA9\n", false,
       {std::string(63, 'a'), std::string(63, 'a'), std::string(63, 'a')}},
      {"invalid after 64 KiB still reads as UTF-8", "\xC3\xA9\n" + ascii64k + "\xFF\n", true,
       {"é", std::string(63, 'a'), std::string(63, 'a')}},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerRig rig;
    rig.Write("f.txt", c.content);
    rig.View("f.txt", "");
    EXPECT_EQ(state.viewUtf8, c.utf8);
    EXPECT_EQ(TitleMark(), c.utf8 ? "UTF-8" : "     ");
    EXPECT_EQ(ScreenRow(1).substr(70, 9), "F1 = help");
    EXPECT_EQ((std::vector<std::string>{Shown(2), Shown(3), Shown(4)}), c.rows);
  }
}

TEST(Utf8View, CellsOfWideAndCombiningCharactersAndBrokenBytes) {
  ViewerRig rig;
  rig.Write("f.txt", "\xE6\x96\x87\xE4\xBB\xB6 x\ncafe\xCC\x81!\n" + Repeat("\n", 1 << 16) + "a\xFF\x82" "b\n");
  rig.View("f.txt", "");
  EXPECT_EQ(ScreenRow(2).substr(0, 6), "? ?  x");  // each wide character fills two cells
  EXPECT_EQ(ScreenRow(3).substr(0, 6), "cafe! ");   // the accent takes no cell
  // Past the first 64 KiB, bytes that start no valid sequence show as
  // their code page 850 characters, a cell each.
  rig.View("f.txt", "{End}");
  EXPECT_EQ(ScreenRow(24).substr(0, 5), "a\xFF\x82" "b ");
}

TEST(Utf8View, TheTitleMarkNeverCoversThePath) {
  ViewerRig rig;
  std::string name(60, 'n');  // " C:\work\" and the name reach column 69
  rig.Write(name, "\xC3\xA9\n");
  rig.View(name, "");
  EXPECT_TRUE(state.viewUtf8);
  EXPECT_EQ(ScreenRow(1).substr(63, 5), std::string(5, 'n'));
}

// On a UTF-8 console the title shows the path's own characters, measured
// in columns: "F1 = help" and "UTF-8" keep their columns, and a long path
// keeps its end without half a wide character.
TEST(Utf8View, TheTitleOnAUtf8Console) {
  const std::string han = "\xe6\xbc\xa2";  // 漢, two columns
  struct Case {
    std::string name;
    std::string title;   // row 1 as UTF-8, up to the marks
    bool marks;          // "UTF-8" and "F1 = help" shown
  };
  std::string many;
  for (int i = 0; i < 40; ++i) many += han;
  const Case cases[] = {
      {han + han + ".txt", " C:\\work\\" + han + han + ".txt", true},
      // 9 + 80 + 3 columns: the last 79 are a blank for the half character,
      // 37 characters, ".tx" and the closing blank.
      {many + ".tx", "", false},
  };
  for (const Case& c : cases) {
    ViewerRig rig;
    setenv("ZAVRO_CODEPAGE", "65001", 1);
    ChooseConsoleCodePage();
    rig.Write(c.name, "\xC3\xA9\n");
    rig.View(c.name, "");
    std::string title = ScreenRowUtf8(1);
    if (c.marks) {
      EXPECT_EQ(title.substr(0, c.title.size()), c.title);
      EXPECT_EQ(ScreenRow(1).substr(63, 5), "UTF-8");
      EXPECT_EQ(ScreenRow(1).substr(70, 9), "F1 = help");
    } else {
      std::string tail;
      for (int i = 0; i < 37; ++i) tail += han;
      EXPECT_EQ(title, " " + tail + ".tx");
      EXPECT_EQ(ScreenRow(1)[79], ' ');
    }
  }
}

TEST(Utf8View, HorizontalScrollAndWrapCountShownColumns) {
  // Each group: two accented letters of two bytes and a wide one of three,
  // four columns in seven bytes.
  const std::string group = "\xC4\x85\xC4\x99\xE6\x96\x87";
  const std::string shownGroup = "ąę文";
  ViewerRig rig;
  rig.Write("g.txt", Repeat(group, 40) + "\nend\n");

  struct ScrollCase {
    const char* script;
    std::string row;
  };
  const ScrollCase scrolls[] = {
      {"", Repeat(shownGroup, 20)},
      {"{Right}{Right}", "文" + Repeat(shownGroup, 19) + "ąę"},
      // Half a wide character at either edge is a blank.
      {"{Right}{Right}{Right}", std::string(" ") + Repeat(shownGroup, 19) + "ąę"},
      {"{Right}", "ę文" + Repeat(shownGroup, 19) + "ą"},
  };
  for (const ScrollCase& c : scrolls) {
    SCOPED_TRACE(c.script);
    state.wrapLines = 0;
    rig.View("g.txt", c.script);
    EXPECT_EQ(Shown(2), c.row);
  }

  // Wrapped, each row holds the characters of 80 columns: 20 groups.
  state.wrapLines = 1;
  rig.View("g.txt", "");
  EXPECT_EQ(Shown(2), Repeat(shownGroup, 20));
  EXPECT_EQ(Shown(3), Repeat(shownGroup, 20));
  EXPECT_EQ(Shown(4), "end");
  state.wrapLines = 0;
}

// Wrapped, each row is filled to 80 columns and every character shows: a
// wide one that would pass column 80 begins the next row, and a combining
// mark past column 80 stays with the letter before it. A code page 850 view
// keeps its pieces of 80 bytes.
TEST(Utf8View, WrapFillsEachRowAndLosesNoCharacter) {
  struct WrapCase {
    const char* what;
    std::string content;
    std::vector<std::string> rows;  // screen rows 2 to 4, as UTF-8
  };
  const WrapCase cases[] = {
      {"a wide character in column 80", std::string(79, 'b') + "\xE6\x96\x87\xE4\xBB\xB6tail\n",
       {std::string(79, 'b'), "文件tail", ""}},
      {"a combining mark past the piece", std::string(79, 'a') + "e\xCC\x81z\n",
       {std::string(79, 'a') + "e\xCC\x81", "z", ""}},
      {"80 columns in 81 bytes", "\xC3\xA9" + std::string(76, 'c') + "\xE6\x96\x87" "d\n",
       {"é" + std::string(76, 'c') + "文d", "", ""}},
      {"Cyrillic: 80 letters a row", Repeat("\xD0\xB6", 200) + "\n",
       {Repeat("ж", 80), Repeat("ж", 80), Repeat("ж", 40)}},
      {"CJK: 40 characters a row", Repeat("\xE6\x96\x87", 90) + "\n",
       {Repeat("文", 40), Repeat("文", 40), Repeat("文", 10)}},
      {"tabs count their columns", "\xC3\xA9" + Repeat("\tx", 40) + "\n",
       {"é" + Repeat("       x", 9), "x" + Repeat("       x", 9), "x" + Repeat("       x", 9)}},
      {"code page 850: 80 bytes a row", "\x82" + Repeat("\xD0\xB6", 50) + "\n",
       {Cp850Shown("\x82" + Repeat("\xD0\xB6", 39) + "\xD0"), Cp850Shown("\xB6" + Repeat("\xD0\xB6", 10)), ""}},
      {"a wide character in column 80, then more rows", std::string(79, 'b') + "\xE6\x96\x87" + std::string(90, 'x') + "\n",
       {std::string(79, 'b'), "文" + std::string(78, 'x'), std::string(12, 'x')}},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.what);
    ViewerRig rig;
    rig.Write("w.txt", c.content);
    state.wrapLines = 1;
    rig.View("w.txt", "");
    for (int row = 2; row <= 4; ++row) EXPECT_EQ(Shown(row), c.rows[row - 2]) << row;
    state.wrapLines = 0;
  }
}

struct FindCase {
  const char* script;
  std::int64_t found;
};

TEST(Utf8View, SearchFoldsAsciiAndLatin1Letters) {
  // Jörg at 2, JÖRG at 10, jörg at 18; × and ÷ at 24 and 26 differ in bit 5
  // of their second byte too, but are no letters; łódź at 29.
  ViewerRig rig;
  rig.Write("s.txt", "x J\xC3\xB6rg y J\xC3\x96RG z j\xC3\xB6rg \xC3\x97\xC3\xB7\n\xC5\x82\xC3\xB3" "d\xC5\xBA\n");
  const FindCase cases[] = {
      {"zJörg{Enter}", 2},  {"ZJörg{Enter}", 2},  {"zJÖRG{Enter}", 2},  {"ZJÖRG{Enter}", 10},
      {"zjörg{Enter}", 2},  {"Zjörg{Enter}", 18}, {"z÷{Enter}", 26},    {"złódź{Enter}", 29},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.script);
    rig.View("s.txt", c.script);
    EXPECT_EQ(state.foundOffset, c.found);
    EXPECT_EQ(ScreenRow(1).substr(0, 9), " Zoeken: ");  // found: the prompt stays
  }
  // The text typed is kept in UTF-8 and shown again at the next prompt.
  rig.View("s.txt", "złódź{Enter}{F12}xz");
  EXPECT_EQ(state.lastSearchText, "\xC5\x82\xC3\xB3" "d\xC5\xBA");
  EXPECT_EQ(Shown(1).substr(0, 17), " Zoeken: łódź ");
}

TEST(Utf8View, ATextFromTheOtherKindOfViewShowsByteByByte) {
  ViewerRig rig;
  rig.Write("u.txt", "J\xC3\xB6rg\n");
  rig.Write("c.txt", "J\x94rg\n");  // ö is byte 148 in code page 850
  rig.View("u.txt", "zJörg{Enter}{F12}x");
  rig.View("c.txt", "z");
  EXPECT_EQ(ScreenRow(1).substr(9, 5), "J\xC3\xB6rg");  // two code page 850 characters for ö
  rig.View("c.txt", "zJörg{Enter}");
  EXPECT_EQ(state.lastSearchText, "J\x94rg");          // typed in code page 850
  EXPECT_EQ(state.foundOffset, 0);
  rig.View("u.txt", "z");
  EXPECT_EQ(ScreenRow(1).substr(9, 4), "J\x94rg");
}

TEST(Utf8View, TheHighlightCoversTheMatchedCharacters) {
  ViewerRig rig;
  // 文件 één (9 columns) before Jörg; on the long line 50 wide characters
  // (100 columns) before abc.
  rig.Write("h.txt", "\xE6\x96\x87\xE4\xBB\xB6 \xC3\xA9\xC3\xA9n J\xC3\xB6rg\n" + Repeat("\xE6\x96\x87", 50) + "abc\n");
  struct MarkCase {
    const char* script;
    int row;
    std::int64_t firstShownColumn;
    int firstColumn;  // screen columns highlighted
    int lastColumn;
  };
  for (MarkCase c : {MarkCase{"ZJörg{Enter}", 2, 1, 10, 13}, MarkCase{"Zabc{Enter}", 3, 25, 77, 79}}) {
    SCOPED_TRACE(c.script);
    rig.View("h.txt", c.script);
    EXPECT_EQ(state.firstShownColumn, c.firstShownColumn);
    for (int column = 1; column <= 80; ++column) {
      bool marked = column >= c.firstColumn && column <= c.lastColumn;
      EXPECT_EQ(Foreground(c.row, column), marked ? 11 : 7) << "column " << column;
    }
  }
  EXPECT_EQ(ScreenRow(3).substr(76, 4), "abc ");
}

TEST(Utf8View, AHelpBoxShadowKeepsWideCharacters) {
  ViewerRig rig;
  // Screen row 24 holds 文 in columns 77 and 78; row 10 in 79 and 80.
  std::string lines = Repeat("\n", 8) + std::string(78, 'y') + "\xE6\x96\x87\n" + Repeat("\n", 13) +
                      std::string(76, 'x') + "\xE6\x96\x87\n";
  rig.Write("w.txt", lines);
  rig.View("w.txt", "{F1}");
  EXPECT_EQ(Shown(24), std::string(76, 'x') + "文");
  for (int column : {4, 77, 78, 79}) {
    EXPECT_EQ(Foreground(24, column), 8) << column;
    EXPECT_EQ(Background(24, column), 0) << column;
  }
  EXPECT_EQ(Shown(10).substr(Shown(10).size() - 3), "文");
  EXPECT_EQ(Background(10, 79), 0);
}

// The hex view and a code page 850 text view show one byte in each cell in
// either console code page: written as console text in 65001, a UTF-8
// sequence would join into one character, the row end short and the
// panel's line number left standing in column 80.
TEST(Utf8View, HexRowsAndCodePage850ViewsShowOneByteACell) {
  // Café, Armenian ա, Hangul 가, xyz and 文 in UTF-8: 16 bytes, one row.
  const std::string bytes = "Caf\xC3\xA9\xD5\xA1\xEA\xB0\x80xyz\xE6\x96\x87";
  const std::string text = "caf\x82 Caf\xC3\xA9";  // the lone 0x82 makes it code page 850
  for (const char* codePage : {"850", "65001"}) {
    SCOPED_TRACE(codePage);
    ViewerRig rig;
    setenv("ZAVRO_CODEPAGE", codePage, 1);
    ChooseConsoleCodePage();
    rig.Write("b.bin", bytes + "\n");
    rig.Write("c.txt", text + "\n");
    // What the panel left there.
    MoveCursor(2, 77);
    PutText("  12");

    state.hexView = 1;
    rig.View("b.bin", "");
    EXPECT_EQ(ScreenRow(2).substr(0, 60),
              "0000000000  43 61 66 C3 A9 D5 A1 EA B0 80 78 79 7A E6 96 87 ");
    EXPECT_EQ(ScreenRow(2).substr(60), " " + bytes + "   ");
    EXPECT_EQ(Shown(2).substr(61), Cp850Shown(bytes));

    // A find is marked on its own bytes: xyz at offset 10.
    rig.View("b.bin", "Zxyz{Enter}");
    for (int k = 0; k < 16; ++k) {
      bool found = k >= 10 && k < 13;
      EXPECT_EQ(Foreground(2, 62 + k), found ? 11 : 7) << k;
      EXPECT_EQ(Foreground(2, 13 + 3 * k), found ? 12 : 7) << k;
    }
    EXPECT_EQ(ScreenRow(2).substr(71, 3), "xyz");

    state.hexView = 0;
    rig.View("c.txt", "");
    EXPECT_FALSE(state.viewUtf8);
    EXPECT_EQ(ScreenRow(2), text + std::string(80 - text.size(), ' '));
    EXPECT_EQ(Shown(2), Cp850Shown(text));
  }
}

}  // namespace
