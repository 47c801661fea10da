// '=' copies the entry under the cursor into the other half's folder: a file
// at once or after the red question, a folder with its whole tree.
#include <gtest/gtest.h>

#include <string>

#include "app/state.h"
#include "panel/panel_screen.h"
#include "platform/console/virtual_console.h"
#include "support/harness.h"

namespace {

// C:\work holds the destination "doel", a file and a folder with a tree.
struct Fixture {
  Sandbox box;
  int doelRow = 0, fileRow = 0, folderRow = 0;

  Fixture() {
    box.Folder("c/work/doel");
    box.File("c/work/a.txt", "nieuw");
    box.File("c/work/boom/.verborgen", "h");
    box.File("c/work/boom/diep/x.txt", "x");
    box.Run({"C:\\work"}, "");
    doelRow = RowOfName("doel");
    fileRow = RowOfName("a.txt");
    folderRow = RowOfName("boom");
  }

  // Split, the right half into doel, back to the left half, onto row, then '=' and keys.
  RunResult CopyFrom(int row, const std::string& keys) {
    std::string script = "/{Tab}";
    script += Repeat("{Down}", doelRow - 2) + "{Enter}{Tab}";
    script += Repeat("{Down}", row - 2) + "=" + keys;
    return box.Run({"C:\\work"}, script);
  }
};

TEST(CopyToOtherHalf, AFileTheOtherFolderLacksIsCopiedWithoutAQuestion) {
  Fixture f;
  f.CopyFrom(f.fileRow, "");
  SCOPED_TRACE(VirtualScreenDump());
  EXPECT_EQ(f.box.Read("c/work/doel/a.txt"), "nieuw");
  EXPECT_EQ(f.box.Read("c/work/a.txt"), "nieuw");
  // Both halves listed again, the left one active: the right one shows the copy.
  EXPECT_EQ(state.halfColumnOffset, 0);
  bool shown = false;
  for (int row = 2; row <= 4; ++row) shown |= ScreenRow(row).substr(66, 5) == "a.txt";
  EXPECT_TRUE(shown);
}

TEST(CopyToOtherHalf, AnExistingFileIsReplacedOnlyAfterJ) {
  struct Case {
    std::string answer;
    bool replaced;
  };
  const Case cases[] = {{"j", true}, {"J", true}, {"n", false}, {"{Esc}", false}, {"{Enter}", false}};
  for (const Case& c : cases) {
    Fixture f;
    f.box.File("c/work/doel/a.txt", "oud");
    RunResult run = f.CopyFrom(f.fileRow, c.answer);
    EXPECT_FALSE(run.ended) << c.answer;  // Escape only closed the box
    EXPECT_EQ(f.box.Read("c/work/doel/a.txt"), c.replaced ? "nieuw" : "oud") << c.answer;
  }
}

TEST(CopyToOtherHalf, TheQuestionIsARedBoxWithAShadow) {
  Fixture f;
  f.box.File("c/work/doel/a.txt", "oud");
  f.CopyFrom(f.fileRow, "");  // the script ends at the question
  SCOPED_TRACE(VirtualScreenDump());
  EXPECT_EQ(ScreenRow(6).substr(27, 26), "   Overschrijven? (j/n)   ");
  for (int row = 5; row <= 7; ++row) {
    EXPECT_EQ(Foreground(row, 28), 15) << row;
    EXPECT_EQ(Background(row, 28), 4) << row;
    EXPECT_EQ(Background(row, 53), 4) << row;
  }
  EXPECT_EQ(ScreenRow(5).substr(27, 26), std::string(26, ' '));
  EXPECT_EQ(Background(8, 29), 0);
  EXPECT_EQ(Foreground(8, 29), 8);
  EXPECT_EQ(Background(6, 54), 0);
  EXPECT_EQ(Background(8, 54), 0);
  EXPECT_EQ(Background(5, 54), 1);
  EXPECT_EQ(Background(8, 28), 1);
}

// A folder goes with its whole tree, hidden files included, under its own
// name; one that is there already is asked about first.
TEST(CopyToOtherHalf, AFolderIsCopiedWithItsTree) {
  {
    Fixture f;
    f.CopyFrom(f.folderRow, "");
    EXPECT_EQ(f.box.Read("c/work/doel/boom/diep/x.txt"), "x");
    EXPECT_EQ(f.box.Read("c/work/doel/boom/.verborgen"), "h");
    EXPECT_FALSE(f.box.Exists("c/work/doel/x.txt"));
  }
  for (const char* answer : {"n", "j"}) {
    Fixture f;
    f.box.File("c/work/doel/boom/diep/x.txt", "oud");
    f.box.File("c/work/doel/boom/eigen.txt", "blijft");
    f.CopyFrom(f.folderRow, answer);
    bool replaced = answer[0] == 'j';
    EXPECT_EQ(f.box.Read("c/work/doel/boom/diep/x.txt"), replaced ? "x" : "oud") << answer;
    EXPECT_EQ(f.box.Exists("c/work/doel/boom/.verborgen"), replaced) << answer;
    EXPECT_EQ(f.box.Read("c/work/doel/boom/eigen.txt"), "blijft") << answer;
  }
}

TEST(CopyToOtherHalf, NothingHappensWithoutSplitOrOnTheParentEntry) {
  Fixture f;
  f.box.Run({"C:\\work"}, Repeat("{Down}", f.fileRow - 2) + "=");
  EXPECT_EQ(f.box.List("c/work/doel"), std::vector<std::string>{});
  f.CopyFrom(2, "j");  // ".."
  EXPECT_EQ(f.box.List("c/work/doel"), std::vector<std::string>{});
}

// Both halves on one folder: the file finds itself, and "J" hands the
// interpreter a copy onto itself, which it refuses; the file stays whole.
TEST(CopyToOtherHalf, OntoItselfLeavesTheFileWhole) {
  Fixture f;
  std::string script = "/";
  script += Repeat("{Down}", f.fileRow - 2) + "=j";
  f.box.Run({"C:\\work"}, script);
  EXPECT_EQ(f.box.Read("c/work/a.txt"), "nieuw");
}

}  // namespace
