// 'd': the red question with the name centred, then the file, the folder
// with its whole tree, or every selected entry goes; nothing else does.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/state.h"
#include "fileops/fileops_rig.h"
#include "panel/panel_screen.h"
#include "platform/console/virtual_console.h"
#include "support/harness.h"
#include "support/isolation.h"

namespace {

using Names = std::vector<std::string>;

struct Fixture {
  Sandbox box;
  Fixture() {
    box.File("c/work/a.txt", "a");
    box.File("c/work/b.txt", "b");
    box.File("c/work/boom/.verborgen", "h");
    box.File("c/work/boom/diep/alleen-lezen.txt", "r");
    chmod(box.Path("c/work/boom/diep/alleen-lezen.txt").c_str(), 0444);
    chmod(box.Path("c/work/boom/diep").c_str(), 0555);
    box.Folder("c/work/leeg");
  }
};

// The name, cut to 60 characters, stands centred; a half column goes to
// the even neighbour.
TEST(DeleteCommand, TheQuestionCentresTheName) {
  struct Case {
    int length;
    int column;
  };
  const Case cases[] = {{10, 36}, {9, 37}, {11, 35}, {59, 11}, {60, 11}, {75, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Sandbox box;
    std::string name(static_cast<std::size_t>(c.length), 'q');
    box.File("c/work/" + name, "");
    box.Run({"C:\\work"}, KeysTo(box, name) + "d");
    std::size_t shown = std::min(c.length, 60);
    std::string centred(shown + 2, 'q');  // built in place: gcc 12 warns wrongly about " " + a temporary
    centred.front() = centred.back() = ' ';
    EXPECT_EQ(TextAt(8, c.column - 1, shown + 2), centred);
    EXPECT_EQ(TextAt(10, 33, 15), " wissen? (j/n) ");
    for (int row = 6; row <= 12; ++row) {
      EXPECT_EQ(Background(row, 7), 4) << row;
      EXPECT_EQ(Foreground(row, 74), 15) << row;
      EXPECT_EQ(Background(row + 1, 75), 0) << row;
    }
    EXPECT_EQ(Background(13, 8), 0);
  }
  Sandbox box;
  box.Folder("c/work/x");
  box.Run({"C:\\work"}, "d");
  EXPECT_EQ(TextAt(8, 39, 4), " .. ");
  box.Run({"C:\\work"}, "{Down} d");
  EXPECT_EQ(TextAt(8, 35, 10), " Selectie ");
}

TEST(DeleteCommand, OnlyJDeletes) {
  const std::pair<const char*, bool> answers[] = {{"j", true}, {"J", true}, {"n", false}, {"{Esc}", false},
                                                  {"{Enter}", false}, {"y", false}};
  for (const auto& [answer, deleted] : answers) {
    SCOPED_TRACE(answer);
    Fixture f;
    RunResult run = f.box.Run({"C:\\work"}, KeysTo(f.box, "a.txt") + "d" + answer);
    EXPECT_FALSE(run.ended);
    EXPECT_EQ(f.box.Exists("c/work/a.txt"), !deleted);
    EXPECT_EQ(f.box.Read("c/work/b.txt"), "b");
  }
}

// rd /s /q takes the whole tree without asking, hidden and read-only
// entries included; ".." is never removed. Root may write in a read-only
// folder: the deleting is done as an ordinary user, who owns the sandbox.
TEST(DeleteCommand, AFolderGoesWithItsTree) {
  Fixture f;
  std::string keys = KeysTo(f.box, "boom");
#ifndef _WIN32  // owners are POSIX's
  if (geteuid() == 0) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(f.box.root)) {
      lchown(entry.path().c_str(), OTHER_USER, OTHER_USER);
    }
    chown(f.box.root.c_str(), OTHER_USER, OTHER_USER);
  }
#endif
  auto deleteTwice = [&] {
    f.box.Run({"C:\\work"}, keys + "dj");
    if (f.box.List("c/work") != Names{"a.txt", "b.txt", "leeg"}) return 1;
    f.box.Run({"C:\\work"}, "dj");
    if (f.box.List("c/work") != Names{"a.txt", "b.txt", "leeg"}) return 2;
    return f.box.Exists("c/work") ? 0 : 3;
  };
#ifdef _WIN32
  int code = deleteTwice();
#else
  int code = geteuid() == 0 ? RunAsOtherUser(deleteTwice) : deleteTwice();
#endif
  EXPECT_EQ(code, 0);
}

// A read-only file is one the system refuses to delete: it stays.
TEST(DeleteCommand, AReadOnlyFileStays) {
  Fixture f;
  chmod(f.box.Path("c/work/a.txt").c_str(), 0444);
  f.box.Run({"C:\\work"}, KeysTo(f.box, "a.txt") + "dj");
  EXPECT_EQ(f.box.Read("c/work/a.txt"), "a");
  f.box.Run({"C:\\work"}, KeysSelecting(f.box, {"a.txt", "b.txt"}) + "dj");
  EXPECT_EQ(f.box.List("c/work"), (Names{"a.txt", "boom", "leeg"}));
}

TEST(DeleteCommand, ASelectionGoesInOneQuestion) {
  Fixture f;
  f.box.Run({"C:\\work"}, KeysSelecting(f.box, {"a.txt", "b.txt", "boom"}) + "dn");
  EXPECT_EQ(f.box.List("c/work"), (Names{"a.txt", "b.txt", "boom", "leeg"}));
  EXPECT_EQ(SelectedLines().size(), 3u);
  f.box.Run({"C:\\work"}, KeysSelecting(f.box, {"a.txt", "b.txt", "boom"}) + "dj");
  EXPECT_EQ(f.box.List("c/work"), (Names{"leeg"}));
  EXPECT_EQ(SelectedLines(), std::vector<long>{});
  // ".." selected with Shift+Up from line 2 is passed over; the cursor on
  // ".." does not stop a selection.
  f.box.Run({"C:\\work"}, "{Down}{S-Up}dj");
  EXPECT_EQ(f.box.List("c/work"), Names{});
  EXPECT_TRUE(f.box.Exists("c/work"));
}

// The path change keeps the cursor row, which may lie below the new
// folder's entries: no name is under the cursor, and 'd', 'k', 'v' and 'r'
// do nothing.
TEST(DeleteCommand, NothingHappensWithoutAnEntryUnderTheCursor) {
  Sandbox box;
  for (const char* name : {"1", "2", "3", "4", "5", "6"}) box.File(std::string("c/work/") + name, "");
  box.File("c/work/weinig/blijft.txt", "x");
  // The cursor arrives on weinig's last entry; Down takes it below.
  std::string script = Repeat("{Down}", 7) + KeysToFolder("C:\\work\\weinig") + "{Down}";
  for (const char* keys : {"dj", "k1", "v1", "rZ{Enter}"}) {
    RunResult run = box.Run({"C:\\work"}, script + keys);
    EXPECT_EQ(box.List("c/work/weinig"), Names{"blijft.txt"}) << keys;
    EXPECT_EQ(state.clipboard, "") << keys;
    EXPECT_FALSE(run.ended) << keys;
  }
}

}  // namespace
