// Names in any script on a UTF-8 console (code page 65001): the panel draws
// them with their real characters, measured in columns, and finds them by
// typed text in either case; the same folder in code page 850 shows them as
// it always did.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/state.h"
#include "panel/listing.h"
#include "panel/panel_screen.h"
#include "platform/console/backend.h"
#include "platform/console/console.h"
#include "platform/console/virtual_console.h"
#include "support/harness.h"

namespace {

using Names = std::vector<std::string>;

const std::string GREEK = "\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1";  // Ελλάδα
const std::string CJK = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt";           // 日本語.txt
const std::string HAN = "\xe6\xbc\xa2";                                       // 漢, two columns

std::string Times(const std::string& text, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

const std::string LONG_CJK = Times(HAN, 82) + ".txt";  // 250 bytes, 168 columns

// C:\work: Greek, Cyrillic, CJK, a combining mark, an emoji, a long CJK
// name, two names alike in code page 850, an undecodable byte and two
// names with accented capitals.
void ScriptFolder(const Sandbox& box) {
  box.File("c/work/" + GREEK + "/binnen.txt", "x");
  for (const std::string& name :
       {std::string("\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0.txt"), CJK, std::string("e\xcc\x81" "cole.txt"),
        std::string("\xf0\x9f\x8e\x89" "feest.txt"), LONG_CJK, std::string("\xce\xbe" "1.txt"),
        std::string("\xcf\x88" "1.txt"), std::string("fout\xff.txt"), std::string("\xc3\x9cnter.txt"),
        std::string("\xc3\xa9t\xc3\xa9.txt")}) {
    box.File("c/work/" + name, "x");
  }
}

// Every wide character on a row has both its cells: nothing was cut or
// overwritten in half.
bool WholeWideCharacters(int row) {
  const ConsoleCell* cells = &consoleGrid.cells[static_cast<std::size_t>(row - 1) * SCREEN_COLUMNS];
  for (int column = 0; column < SCREEN_COLUMNS; ++column) {
    bool left = cells[column].shape == CELL_WIDE;
    bool right = cells[column].shape == CELL_WIDE_RIGHT;
    if (left && (column + 1 == SCREEN_COLUMNS || cells[column + 1].shape != CELL_WIDE_RIGHT)) return false;
    if (right && (column == 0 || cells[column - 1].shape != CELL_WIDE)) return false;
  }
  return true;
}

// The name part of a full-width body row as drawn (from column 37 up to
// the line number), without the blanks after it.
std::string DrawnName(int row) {
  std::string text = ScreenRowUtf8(row);
  std::size_t end = text.find_last_not_of("0123456789");
  text = text.substr(0, end + 1);
  text.erase(text.find_last_not_of(' ') + 1);
  return text.size() > 36 ? text.substr(36) : "";
}

TEST(CodePage, PanelRowsDrawNamesByColumnsAndKeepTheLineNumbers) {
  struct Case {
    int codePage;
    Names names;  // as drawn, in any order; the long name as it begins
  };
  const Case cases[] = {
      {65001,
       {GREEK, "\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0.txt", CJK, "e\xcc\x81" "cole.txt",
        "\xf0\x9f\x8e\x89" "feest.txt", HAN, "\xce\xbe" "1.txt", "\xcf\x88" "1.txt", "fout?.txt",
        "\xc3\x9cnter.txt", "\xc3\xa9t\xc3\xa9.txt"}},
      {850,
       {"??????", "??????.txt", "???.txt", "e?cole.txt", "?feest.txt", "???????", "?1.txt", "?1.txt",
        "fout?.txt", "\xc3\x9cnter.txt", "\xc3\xa9t\xc3\xa9.txt"}},
  };
  for (const Case& c : cases) {
    Sandbox box(SandboxOptions{false, c.codePage});
    ScriptFolder(box);
    box.Run({"C:\\work"}, "");
    SCOPED_TRACE(std::to_string(c.codePage) + "\n" + VirtualScreenDump());
    Names drawn;
    for (int row = 3; row <= 13; ++row) {
      std::string name = DrawnName(row);
      // The long name fills the columns up to the line number, or all but
      // one when a wide character would stand there in half.
      const std::string& begins = c.codePage == 65001 ? HAN : std::string("???????");
      if (name.compare(0, begins.size(), begins) == 0) {
        int width = 80 - 36 - 1 - static_cast<int>(std::to_string(row - 1).size());
        EXPECT_EQ(name, c.codePage == 65001 ? Times(HAN, width / 2) : std::string(static_cast<std::size_t>(width), '?'));
        name = begins;
      }
      drawn.push_back(name);
      EXPECT_EQ(LineNumberOf(row), row - 1);
      EXPECT_EQ(ScreenRow(row)[79], static_cast<char>('0' + (row - 1) % 10));
      EXPECT_TRUE(WholeWideCharacters(row)) << row;
    }
    Names expected = c.names;
    std::sort(drawn.begin(), drawn.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(drawn, expected);
  }
}

// On the cursor row a long name shows its end; in the split screen a name
// cut short ends in '~' in the half's last column, and a wide character
// never stands there in half.
TEST(CodePage, ALongWideNameIsCutWhole) {
  Sandbox box(SandboxOptions{false, 65001});
  box.File("c/work/a" + Times(HAN, 82) + ".tx", "x");
  box.File("c/work/" + LONG_CJK, "x");
  box.Run({"C:\\work"}, "{Down}");
  SCOPED_TRACE(VirtualScreenDump());
  // 78 columns before the line number: the name's last 77, and a blank
  // where half a character would have stood.
  EXPECT_EQ(ScreenRowUtf8(3), Times(HAN, 37) + ".tx  2");
  EXPECT_TRUE(WholeWideCharacters(3));

  // The halves' names start in column 26: 13 columns are left before the
  // '~', an even number for the first name, an odd one for the second.
  box.Run({"C:\\work"}, "/");
  SCOPED_TRACE(VirtualScreenDump());
  for (int row = 2; row <= 4; ++row) EXPECT_TRUE(WholeWideCharacters(row)) << row;
  auto leftHalf = [](int row) { return ScreenRowUtf8(row).substr(0, ScreenRowUtf8(row).find("\xe2\x94\x82")); };
  EXPECT_EQ(leftHalf(3).substr(25), std::string("a") + Times(HAN, 6) + "~");
  EXPECT_EQ(leftHalf(4).substr(25), Times(HAN, 6) + " ~");
  EXPECT_EQ(ScreenRow(3)[38], '~');
  EXPECT_EQ(ScreenRow(4)[38], '~');
}

TEST(CodePage, TheHeaderShowsThePathByColumns) {
  Sandbox box(SandboxOptions{false, 65001});
  const std::string deep = Times(HAN, 20) + "/" + Times(HAN, 20);
  box.Folder("c/" + GREEK + "/" + deep);
  box.Run({"C:\\" + GREEK}, "");
  EXPECT_EQ(ScreenRowUtf8(1), " Map van C:\\" + GREEK + "\\" + std::string(51, ' ') + "F1 = help");
  EXPECT_EQ(ScreenRow(1).substr(70), "F1 = help ");

  // A path past 70 columns keeps its last 79 columns and a blank; here a
  // blank stands before them for the character that would be cut.
  box.Run({"C:\\" + GREEK + "\\" + Times(HAN, 20) + "\\" + Times(HAN, 20)}, "");
  SCOPED_TRACE(VirtualScreenDump());
  EXPECT_TRUE(WholeWideCharacters(1));
  EXPECT_EQ(ScreenRowUtf8(1), std::string(" ") + Times(HAN, 18) + "\\" + Times(HAN, 20) + "\\");
  EXPECT_EQ(ScreenRow(1)[79], ' ');
}

// 'z' matches typed letters in either case for every script; in code page
// 850 for the accented letters it has.
TEST(CodePage, JumpToNameIsCaseBlindForEveryLetter) {
  struct Case {
    int codePage;
    const char* typed;
    std::string found;  // the entry under the cursor afterwards, as listed
  };
  const Case cases[] = {
      {65001, "\xce\xb5\xce\xbb", GREEK},                                                // ελ
      {65001, "\xd0\x9c\xd0\x9e\xd0\xa1\xd0\x9a", "\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0.txt"},  // МОСК
      {65001, "\xe8\xaa\x9e", CJK},                                                      // 語, inside the name
      {65001, "\xc3\xbc", "\xc3\x9cnter.txt"},                                           // ü
      {65001, "\xc3\x89T\xc3\x89", "\xc3\xa9t\xc3\xa9.txt"},                             // ÉTÉ
      {65001, "\xcf\x88", "\xcf\x88" "1.txt"},                                           // ψ: not ξ1.txt
      {850, "\xc3\xbc", "\x9anter.txt"},                                                 // ü finds Ünter.txt
      {850, "\xc3\x89T\xc3\x89", "\x82t\x82.txt"},                                       // ÉTÉ finds été.txt
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.codePage) + " " + c.typed);
    Sandbox box(SandboxOptions{false, c.codePage});
    ScriptFolder(box);
    box.Run({"C:\\work"}, std::string("z") + c.typed + "{Enter}");
    EXPECT_EQ(EntryName(state.currentLine), c.found);
    EXPECT_EQ(VirtualBellCount(), 0);
  }
}

// The path change takes a typed UTF-8 path in either case and shows the
// folder as it is spelled.
TEST(CodePage, ThePathChangeTakesAUtf8PathInEitherCase) {
  Sandbox box(SandboxOptions{false, 65001});
  box.File("c/work/" + GREEK + "/binnen.txt", "x");
  box.Run({"C:\\work"}, "\\c:\\WORK\\\xce\xb5\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1{Enter}");  // ελλάδα
  EXPECT_EQ(ScreenRowUtf8(1).find(" Map van C:\\work\\" + GREEK + "\\ "), 0u);
  EXPECT_EQ(NameOf(3), "binnen.txt");
}

// After 'x' the shell lands in the folder shown, whatever its script.
TEST(CodePage, TheShellLandsInAUtf8Folder) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no shell companion: the exit batch is the way back";
#else
  Sandbox box(SandboxOptions{false, 65001});
  box.Folder("c/work/" + GREEK);
  box.Run({"C:\\work\\" + GREEK}, "x");
  EXPECT_EQ(box.Read("c/Temp/ZV105-0$.bat"), "@echo off\r\nC:\r\ncd C:\\work\\" + GREEK + "\\\r\n");
  std::string command = "cd / && . '" + box.Path("c/Temp/ZV105-0$.sh") + "' && pwd > '" + box.Path("pwd.txt") + "'";
  ASSERT_EQ(std::system(("sh -c \"" + command + "\"").c_str()), 0);
  EXPECT_EQ(box.Read("pwd.txt"), box.Path("c/work/" + GREEK) + "\n");
#endif
}

}  // namespace
