// Typed and shown names on a UTF-8 console (code page 65001): the rename
// field and the prompts edit whole characters, the boxes name the entry
// with its real characters, cut by columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileops/fileops_rig.h"
#include "panel/panel_screen.h"
#include "platform/console/console.h"
#include "platform/console/virtual_console.h"
#include "support/harness.h"

namespace {

using Names = std::vector<std::string>;

const std::string CJK = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt";  // 日本語.txt
const std::string HAN = "\xe6\xbc\xa2";                              // 漢
const std::string ECOLE = "e\xcc\x81" "cole.txt";                    // école, with a combining mark

std::string Times(const std::string& text, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

TEST(Utf8Names, TheRenameFieldEditsWholeCharacters) {
  struct Case {
    const char* what;
    std::string entry;
    std::string keys;  // after 'r'
    std::string result;
  };
  const Case cases[] = {
      {"Del takes a wide character", CJK, "{Right}{Del}{Enter}", "\xe6\x97\xa5\xe8\xaa\x9e.txt"},
      {"a narrow letter over a wide one", CJK, "{Right}X{Enter}", "\xe6\x97\xa5X\xe8\xaa\x9e.txt"},
      {"a wide letter over a narrow one", "abc.txt", "{Right}\xe6\x9c\xac{Enter}", "a\xe6\x9c\xac" "c.txt"},
      {"Ins, then a Cyrillic letter", CJK, "{Right}{Ins}\xd0\xb9{Enter}", "\xe6\x97\xa5\xd0\xb9\xe6\x9c\xac\xe8\xaa\x9e.txt"},
      {"Left comes back one character", CJK, "{Right}{Right}{Left}\xd0\x96{Enter}", "\xe6\x97\xa5\xd0\x96\xe8\xaa\x9e.txt"},
      {"the first key replaces the name", CJK, "\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1{Enter}",
       "\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1"},
      {"a mark goes with its letter", ECOLE, "{Right}X{Enter}", "e\xcc\x81Xole.txt"},
      {"Del takes the letter and its mark", ECOLE, "{Del}{Enter}", "cole.txt"},
      {"a forbidden character is refused", CJK, "{Right}?{Enter}", CJK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box(SandboxOptions{false, 65001});
    box.File("c/work/" + c.entry, "inhoud");
    box.Run({"C:\\work"}, "{Down}r" + c.keys);
    EXPECT_EQ(box.List("c/work"), Names{c.result});
    EXPECT_EQ(box.Read("c/work/" + c.result), "inhoud");
  }
}

// The field shows the name in its real characters; the cursor covers both
// cells of a wide character.
TEST(Utf8Names, TheRenameFieldShowsTheCursorOnAWideCharacter) {
  Sandbox box(SandboxOptions{false, 65001});
  box.File("c/work/" + CJK, "");
  box.Run({"C:\\work"}, "{Down}r{Right}");
  SCOPED_TRACE(VirtualScreenDump());
  EXPECT_EQ(ScreenRowUtf8(6).substr(7, CJK.size()), CJK);
  for (int column : {10, 11}) EXPECT_EQ(Background(6, column), 15) << column;
  for (int column : {8, 9, 12}) EXPECT_EQ(Background(6, column), 2) << column;
}

// 'm' reads its name on a line where Backspace, Del and the arrows take a
// whole character and the cursor stands where the characters end.
TEST(Utf8Names, ThePromptsEditWholeCharacters) {
  const std::string ni = "\xe6\x97\xa5", hon = "\xe6\x9c\xac", go = "\xe8\xaa\x9e";  // 日 本 語
  struct Case {
    std::string keys;  // after 'm'
    std::string made;
  };
  const Case cases[] = {
      {ni + hon + "{BS}" + go, ni + go},
      {"ab{Left}{Left}" + ni, ni + "ab"},
      {ni + hon + go + "{Left}{Left}{Del}", ni + go},
      {ni + "{Home}x{End}y", "x" + ni + "y"},
      {"e\xcc\x81" "t{Left}{Left}{Del}", "t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Sandbox box(SandboxOptions{false, 65001});
    box.Folder("c/work");
    box.Run({"C:\\work"}, "m" + c.keys + "{Enter}");
    EXPECT_EQ(box.List("c/work"), Names{c.made});
  }
  Sandbox box(SandboxOptions{false, 65001});
  box.Folder("c/work");
  box.Run({"C:\\work"}, "m" + ni + hon + "{Left}");
  EXPECT_EQ(ScreenRowUtf8(10).substr(23), "? " + ni + hon);
  EXPECT_EQ(GetCursorColumn(), 24 + 2 + 2);  // on 本
}

// The boxes name the entry in its own characters, cut by columns: the
// delete box centres it, the copy box ends a long one in '~'.
TEST(Utf8Names, TheBoxesNameTheEntry) {
  const std::string greek = "\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1";  // Ελλάδα
  Sandbox box(SandboxOptions{false, 65001});
  box.File("c/work/" + greek + "/binnen.txt", "");
  box.File("c/work/" + Times(HAN, 82) + ".txt", "");
  box.Run({"C:\\work"}, "{Down}d");
  SCOPED_TRACE(VirtualScreenDump());
  // Centred as a name of six characters: from column 38.
  EXPECT_EQ(ScreenRowUtf8(8).substr(36), " " + greek);
  box.Run({"C:\\work"}, "{Down}{Down}k");
  SCOPED_TRACE(VirtualScreenDump());
  EXPECT_EQ(ScreenRowUtf8(8).substr(9, 23 * 3 + 19), Times(HAN, 23) + "~  kopi\xc3\xabren naar:");
  box.Run({"C:\\work"}, "{Down}{Down}v");
  EXPECT_EQ(ScreenRowUtf8(8).substr(9, 31 * 3), Times(HAN, 31));
}

}  // namespace
