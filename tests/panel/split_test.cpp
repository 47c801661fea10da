// The split screen as a user drives it: '/' and Tab, a folder entered in one
// half while the other keeps its own, the inactive half's green cursor row,
// and the selection shared by line number.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/state.h"
#include "panel/mainloop.h"
#include "panel_screen.h"
#include "platform/interp/command.h"
#include "platform/files/files.h"
#include "platform/console/virtual_console.h"
#include "support/harness.h"

namespace {

// The name a half shows on a screen row (split rows: 13 characters of date
// and time, the size field, a blank, the name from the half's column 26 on).
std::string HalfName(int row, int c0) {
  std::string text = ScreenRow(row).substr(c0 + 25, 14);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// C:\work: "..", a folder "sub" holding one file, and three files.
void SplitFixture(const Sandbox& box) {
  box.File("c/work/sub/binnen.txt", "b");
  for (const char* name : {"een.txt", "twee.txt", "drie.txt"}) box.File(std::string("c/work/") + name, name);
}

std::string Down(int rows) { return Repeat("{Down}", rows); }

// The keys that take the right half into sub and make the left half (in
// C:\work) active again; sub is the screen row of "sub" at full width.
std::string RightHalfIntoSub(Sandbox& box, int& sub) {
  SplitFixture(box);
  box.Run({"C:\\work"}, "");
  sub = RowOfName("sub");
  EXPECT_NE(sub, 0);
  return Down(sub - 2) + "/{Tab}{Enter}{Tab}";
}

TEST(SplitScreen, SlashShowsTheFolderInBothHalvesWithTheLeftActive) {
  Sandbox box;
  SplitFixture(box);
  box.Run({"C:\\work"}, "{Down}/");
  SCOPED_TRACE(VirtualScreenDump());
  EXPECT_EQ(state.splitScreen, 1);
  EXPECT_EQ(state.halfColumnOffset, 0);
  EXPECT_EQ(ScreenRow(1).substr(0, 17), " Map van C:\\work\\");
  for (int row = 2; row <= 6; ++row) EXPECT_EQ(HalfName(row, 0), HalfName(row, 41)) << row;
  EXPECT_EQ(HalfName(2, 0), "..");
  // Both cursors on row 3: the left one light grey, the right one green,
  // its colours brightened (cyan 3 on the cursor row becomes 11).
  EXPECT_EQ(Background(3, 1), 7);
  EXPECT_EQ(Background(3, 42), 2);
  EXPECT_EQ(Background(3, 80), 2);
  EXPECT_EQ(Foreground(3, 42), 11);
  EXPECT_EQ(Background(4, 42), 1);
  EXPECT_EQ(ScreenRow(5).substr(39, 2), "\xB3\xB3");
}

TEST(SplitScreen, EachHalfKeepsItsFolderAndCursor) {
  Sandbox box;
  int sub = 0;
  std::string keys = RightHalfIntoSub(box, sub);
  box.Run({"C:\\work"}, keys);
  SCOPED_TRACE(VirtualScreenDump());
  EXPECT_EQ(ScreenRow(1).substr(0, 18), " Map van C:\\work\\ ");
  EXPECT_EQ(CurrentFolder(), "C:\\work");
  EXPECT_EQ(state.otherPath, "C:\\work\\sub\\");
  EXPECT_EQ(Background(sub, 1), 7);  // the left cursor where it was
  EXPECT_EQ(HalfName(sub, 0), "sub");
  EXPECT_EQ(HalfName(2, 41), "..");
  EXPECT_EQ(HalfName(3, 41), "binnen.txt");
  EXPECT_EQ(state.folderDepth, 1);

  // Tab again: the right half is active with its own folder and depth.
  box.Run({"C:\\work"}, keys + "{Tab}");
  EXPECT_EQ(ScreenRow(1).substr(0, 22), " Map van C:\\work\\sub\\ ");
  EXPECT_EQ(CurrentFolder(), "C:\\work\\sub");
  EXPECT_EQ(state.folderDepth, 2);
  EXPECT_EQ(Background(sub, 1), 2);  // the left cursor row, now green
}

// The right half's folder removed from the left half: Tab brings the right
// half to its nearest parent, in its header and listing, before any key
// acts there; 'f' and 'm' make their entries in the folder shown.
TEST(SplitScreen, AHalfWhoseFolderIsGoneShowsItsNearestParent) {
  for (const char* make : {"fwaar.txt{Enter}", "mnieuw{Enter}"}) {
    SCOPED_TRACE(make);
    Sandbox box;
    box.File("c/work/sub/diep/binnen.txt", "b");
    box.File("c/work/een.txt", "een");
    box.Run({"C:\\work"}, "");
    int sub = RowOfName("sub");
    ASSERT_NE(sub, 0);
    // The right half into sub\diep, back to the left half, sub deleted there.
    std::string keys = Down(sub - 2) + "/{Tab}{Enter}{Down}{Enter}{Tab}dj{Tab}";
    box.Run({"C:\\work"}, keys);
    ASSERT_FALSE(box.Exists("c/work/sub"));
    SCOPED_TRACE(VirtualScreenDump());
    EXPECT_EQ(state.halfColumnOffset, 41);
    EXPECT_EQ(ScreenRow(1).substr(0, 18), " Map van C:\\work\\ ");
    EXPECT_EQ(state.currentPath, "C:\\work\\");
    EXPECT_EQ(CurrentFolder(), "C:\\work");
    EXPECT_EQ(state.folderDepth, 1);
    EXPECT_EQ(HalfName(2, 41), "..");
    EXPECT_EQ(HalfName(3, 41), "een.txt");

    box.Run({"C:\\work"}, keys + make);
    std::string made = make[0] == 'f' ? "waar.txt" : "nieuw";
    EXPECT_EQ(box.List("c/work"), (std::vector<std::string>{"een.txt", made}));
  }
}

// Flags go by line number: lines 3 and 4 selected on the left show as
// selected on the right after Tab, whatever entries those lines are there.
TEST(SplitScreen, TheSelectionGoesByLineNumber) {
  Sandbox box;
  SplitFixture(box);
  box.Run({"C:\\work"}, std::string("/") + Down(2) + "{Space}{Down}{Space}{Tab}");
  SCOPED_TRACE(VirtualScreenDump());
  EXPECT_EQ(state.halfColumnOffset, 41);
  for (int row = 2; row <= 6; ++row) {
    bool selected = row == 4 || row == 5;
    EXPECT_EQ(Background(row, 45) == 8, selected) << row;
  }
}

TEST(SplitScreen, SlashFromTheRightHalfShowsItsFolderFullWidth) {
  Sandbox box;
  SplitFixture(box);
  box.Run({"C:\\work"}, "");
  int sub = RowOfName("sub");
  box.Run({"C:\\work"}, Down(sub - 2) + "/{Tab}{Enter}/");
  SCOPED_TRACE(VirtualScreenDump());
  EXPECT_EQ(state.splitScreen, 0);
  EXPECT_EQ(ScreenRow(1).substr(0, 22), " Map van C:\\work\\sub\\ ");
  EXPECT_EQ(NameOf(3), "binnen.txt");
  EXPECT_EQ(ScreenRow(3).substr(78), " 2");  // line numbers again
}

// After Tab the entry last under the cursor belongs to the other half's
// folder: on a blank row of the new half no command may act on it.
TEST(SplitScreen, NoEntryUnderACursorBelowTheOtherHalfsListing) {
  Sandbox box;
  SplitFixture(box);
  box.Run({"C:\\work"}, "");
  // A file of C:\work shown below the three lines sub will have, and a
  // file of the same name in sub.
  int row = RowOfName("sub") == 6 ? 5 : 6;
  std::string name = NameOf(row);
  box.File("c/work/sub/" + name, "uit sub");
  // Both cursors on that file; the right half changes to sub, where its
  // cursor arrives on the last line and Down takes it to a blank row; the
  // left half is drawn once more (the file under its cursor), and Tab goes
  // back to the right half.
  box.Run({"C:\\work"}, Down(row - 2) + "/{Tab}\\sub{Enter}{Down}{Tab}{Tab}=j");
  SCOPED_TRACE(VirtualScreenDump());
  EXPECT_EQ(state.currentPath, "C:\\work\\sub\\");
  EXPECT_EQ(state.currentLine, "");
  EXPECT_EQ(box.Read("c/work/" + name), name);
}

}  // namespace

namespace {

// Runs the main loop on keys, going on from the state the run before left.
void Keys(const std::string& script) {
  VirtualReset(25);
  VirtualQueueKeys(script);
  RunRoutine(MainLoop);
}

std::uint64_t Commands() { return LastCommandReport().commandNumber; }

// Each half keeps its own listing: Tab lists a half again only when its
// folder changed or a command ran, and both halves still show what is there.
TEST(SplitScreen, TabListsAHalfAgainOnlyWhenItsFolderChanged) {
  Sandbox box;
  int sub = 0;
  box.Run({"C:\\work"}, RightHalfIntoSub(box, sub));
  ASSERT_EQ(state.halfColumnOffset, 0);

  std::uint64_t before = Commands();
  Keys("{Tab}{Tab}{Tab}");
  EXPECT_EQ(Commands(), before);
  EXPECT_EQ(state.currentPath, "C:\\work\\sub\\");
  EXPECT_EQ(HalfName(3, 41), "binnen.txt");

  // A file made in the left half's folder: only the left half is listed
  // again (one dir), at the Tab that brings it back.
  box.File("c/work/aaa.txt", "nieuw");
  Keys("{Tab}");
  SCOPED_TRACE(VirtualScreenDump());
  EXPECT_EQ(state.currentPath, "C:\\work\\");
  EXPECT_EQ(HalfName(3, 0), "aaa.txt");
  EXPECT_EQ(Commands(), before + 1);
  Keys("{Tab}");
  EXPECT_EQ(Commands(), before + 1);
  EXPECT_EQ(HalfName(3, 41), "binnen.txt");
  EXPECT_EQ(HalfName(3, 0), "aaa.txt");

  // After a command (and the two Tabs it asks for) Tab lists nothing again.
  Keys("fgemaakt.txt{Enter}{Tab}{Tab}");
  EXPECT_TRUE(box.Exists("c/work/sub/gemaakt.txt"));
  before = Commands();
  Keys("{Tab}{Tab}");
  EXPECT_EQ(Commands(), before);
  bool shown = false;
  for (int row = 2; row <= 24; ++row) shown = shown || HalfName(row, 41) == "gemaakt.txt";
  EXPECT_TRUE(shown);
}

// Marks follow their entries in both halves: 'b' and 'c' marked on the
// left, Tab, a file made outside that sorts before them, then "d" "j" in
// the right half, or Tab and "d" "j" in the left: exactly 'b' and 'c' go.
TEST(SplitScreen, MarksFollowTheirEntriesInBothHalves) {
  for (bool backToTheLeft : {true, false}) {
    SCOPED_TRACE(backToTheLeft ? "in the left half" : "in the right half");
    Sandbox box;
    for (const char* name : {"a", "b", "c", "d"}) box.File(std::string("c/work/") + name, name);
    // ".." is line 1: b and c are lines 3 and 4.
    box.Run({"C:\\work"}, "/{Down}{Down}{Space}{Down}{Space}{Tab}");
    ASSERT_EQ(state.halfColumnOffset, 41);
    box.File("c/work/aa", "nieuw");
    if (backToTheLeft) {
      Keys("{Tab}");  // the right half listed again, then the left
      SCOPED_TRACE(VirtualScreenDump());
      // Off the cursor rows (light grey, or green in the other half), dark
      // grey is a mark; both cursors followed c.
      for (int c0 : {0, 41}) {
        EXPECT_EQ(HalfName(6, c0), "c");
        for (int row = 2; row <= 7; ++row) {
          int background = Background(row, c0 + 5);
          if (row == 6) continue;
          EXPECT_EQ(background == 8, HalfName(row, c0) == "b") << row << " in the half at " << c0;
        }
      }
    }
    Keys("dj");
    EXPECT_EQ(box.List("c/work"), (std::vector<std::string>{"a", "aa", "d"}));
  }
}
}  // namespace
