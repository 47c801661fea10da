// 'a': the four letters switched in place on the cursor row, in white on
// red, then applied with attrib when Enter or Escape ends the editing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/state.h"
#include "extras/extras.h"
#include "extras/extras_rig.h"
#include "panel/panel_screen.h"
#include "platform/console/virtual_console.h"
#include "support/harness.h"
#include "support/isolation.h"

namespace {

struct AttributeCase {
  const char* name;
  const char* entry;
  const char* keys;   // after 'a'
  const char* flags;  // as the panel shows them afterwards
};

TEST(AttributeCommand, LettersSwitchAndAreApplied) {
  const AttributeCase cases[] = {
      {"A twice leaves it as it was", "f.txt", "aa{Enter}", "A   "},
      {"Escape applies what is shown, as Enter does", "f.txt", "sh{Esc}", "ASH "},
      {"lower and upper case switch alike", "f.txt", "SHr{Enter}", "ASHR"},
      {"all four off", "f.txt", "a{Enter}", "    "},
      {"arrows and other keys change nothing", "f.txt", "{Down}{Up}x1h{Enter}", "A H "},
      {"a folder's letters change the same way", "sub", "hs{Enter}", " SH "},
  };
  for (const AttributeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    box.File("c/work/f.txt", "x");
    box.Folder("c/work/sub");
    std::string walk = KeysTo(box, "C:\\work", c.entry);
    box.Run({"C:\\work"}, walk + "a" + c.keys);
    int row = RowOfName(c.entry);
    ASSERT_EQ(row, CursorRow()) << VirtualScreenDump();
    EXPECT_EQ(ScreenRow(row).substr(17, 4), c.flags);
  }
}

// Read-only is the owner's missing write permission: 'a' and 'r' give it
// back, and the same again takes it away.
TEST(AttributeCommand, AReadOnlyFileIsMadeWritableAgain) {
  Sandbox box;
  box.File("c/work/ro.txt", "x");
  chmod(box.Path("c/work/ro.txt").c_str(), 0444);
  box.Run({"C:\\work"}, KeysTo(box, "C:\\work", "ro.txt") + "ar{Enter}");
  struct stat info;
  ASSERT_EQ(stat(box.Path("c/work/ro.txt").c_str(), &info), 0);
  EXPECT_TRUE(info.st_mode & S_IWUSR);
  box.Run({"C:\\work"}, KeysTo(box, "C:\\work", "ro.txt") + "ar{Enter}");
  ASSERT_EQ(stat(box.Path("c/work/ro.txt").c_str(), &info), 0);
  EXPECT_FALSE(info.st_mode & S_IWUSR);
}

// While editing, the letters stand in white on red where the panel shows
// them: in the active half when the screen is split.
TEST(AttributeCommand, TheLettersAreEditedOnTheCursorRow) {
  for (int half : {0, 41}) {
    SCOPED_TRACE(half);
    Sandbox box;
    box.File("c/work/f.txt", "x");
    box.Run({"C:\\work"}, KeysTo(box, "C:\\work", "f.txt"));
    state.splitScreen = half ? 1 : 0;
    state.halfColumnOffset = half;
    VirtualQueueKeys("h");
    EXPECT_FALSE(RunRoutine(ChangeAttributes));  // waits for the next key
    int row = state.cursorRow + 1;
    EXPECT_EQ(ScreenRow(row).substr(half + 17, 4), "A H ");
    for (int column = half + 18; column < half + 22; ++column) {
      EXPECT_EQ(Foreground(row, column), 15);
      EXPECT_EQ(Background(row, column), 4);
    }
  }
}

TEST(AttributeCommand, TheParentIsRefused) {
  Sandbox box;
  box.Folder("c/work");
  box.Run({"C:\\work"}, "");
  ASSERT_EQ(NameOf(CursorRow()), "..");
  VirtualQueueKeys("h{Enter}");
  EXPECT_TRUE(RunRoutine(ChangeAttributes));
  EXPECT_EQ(VirtualPendingKeys(), 2);  // no key read
  EXPECT_EQ(Background(2, 18), 7);     // still the cursor bar
}

// A change the system refuses (another user's file) says so on the header
// row until the next key, and the row shows the letters as they are.
TEST(AttributeCommand, ARefusedChangeSaysSo) {
  Sandbox box;
  box.File("c/work/van-ander.txt", "x");
  ShellOutput("chown -R 65534:65534 '" + box.root + "' && chown 0:0 '" + box.Path("c/work/van-ander.txt") + "'");
  int code = RunAsOtherUser([&] {
    box.Run({"C:\\work"}, KeysTo(box, "C:\\work", "van-ander.txt") + "ar{Enter}");
    if (ScreenRow(1).rfind("Toegang geweigerd - ", 0) != 0) return 1;
    if (ScreenRow(RowOfName("van-ander.txt")).substr(17, 4) != "A   ") return 2;
    return 0;
  });
  if (code == CHILD_SKIPPED) GTEST_SKIP() << "needs root to act as another user";
  EXPECT_EQ(code, 0);
}

}  // namespace
