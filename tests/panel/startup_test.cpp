// Start-up and shutdown: the instance slot, the settings file, the console
// height, the start folder, and what a copy leaves behind when it ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "app/state.h"
#include "panel_screen.h"
#include "platform/virtual_console.h"
#include "support/harness.h"

namespace {

std::string SlotFile(int digit) { return "c/Temp/Z" + std::to_string(digit) + "105-0$.bin"; }

// Holds a slot's lock the way a running copy does, through its own open of
// the lock file; released when the test ends.
struct HeldSlot {
  int fd;
  HeldSlot(const Sandbox& box, int digit) {
    std::string path = box.Path("c/Temp/Z" + std::to_string(digit) + "105-0$.lck");
    fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  }
  ~HeldSlot() { close(fd); }
};

TEST(Slots, ClaimTheFirstFreeSlotAndReclaimOnlyStaleOnes) {
  struct Case {
    const char* what;
    std::vector<int> files;   // slot files present, oldest first
    std::vector<int> held;    // slots whose copy still runs
    int slot;                 // -1: the program ends silently
    std::vector<int> removed; // slot files the clean-up deletes
  };
  const Case cases[] = {
      {"no slot files", {}, {}, 0, {}},
      {"a gap", {0, 1, 3}, {}, 2, {}},
      {"a lock without its file yet: another copy is claiming", {}, {0}, 1, {}},
      {"ten stale files: the oldest goes", {6, 0, 1, 2, 3, 4, 5, 7, 8, 9}, {}, 6, {6}},
      {"ten files, the oldest still running: the oldest stale one goes",
       {6, 2, 0, 1, 3, 4, 5, 7, 8, 9}, {6}, 2, {2}},
      {"ten running copies: an eleventh ends", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.Folder("c/work");
    int minute = 0;
    for (int digit : c.files) {
      box.File(SlotFile(digit), "");
      box.SetTime(SlotFile(digit), 2020, 1, 1, 10, minute++);
    }
    std::vector<std::unique_ptr<HeldSlot>> held;
    for (int digit : c.held) held.push_back(std::make_unique<HeldSlot>(box, digit));

    RunResult run = box.Run({"C:\\work"}, "");
    if (c.slot < 0) {
      EXPECT_TRUE(run.ended);
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_EQ(ScreenRow(1), std::string(80, ' '));
      EXPECT_EQ(Background(1, 1), 0);
    } else {
      EXPECT_FALSE(run.ended);
      EXPECT_EQ(state.slotDigit, std::to_string(c.slot));
      EXPECT_EQ(ScreenRow(1).substr(0, 17), " Map van C:\\work\\");
    }
    for (int digit : c.files) {
      bool gone = std::find(c.removed.begin(), c.removed.end(), digit) != c.removed.end();
      EXPECT_EQ(box.Exists(SlotFile(digit)), !gone || digit == c.slot) << digit;
    }
    EXPECT_FALSE(box.Exists("c/Temp/ZVall$.pyl"));
  }
}

TEST(Slots, TwoRunsInOneProcessNeverShareASlot) {
  Sandbox box;
  box.Folder("c/work");
  HeldSlot first(box, 0);  // a copy that is still running in slot 0
  box.Run({"C:\\work"}, "");
  EXPECT_EQ(state.slotDigit, "1");
}

TEST(Settings, CreatedWithDefaultsWhenMissingAndReadAsTheyAre) {
  Sandbox box;
  box.Folder("c/work");
  box.Run({"C:\\work"}, "");
  EXPECT_EQ(box.Read("c/AppData/Zavro.ini"),
            "7za.exe\r\nUnRAR.exe\r\nNotepad.exe\r\nMOB.exe\r\nNotepad.exe\r\n");
  EXPECT_EQ(state.helpers.hexEditor, "MOB.exe");

  // LF line ends, a full path with a switch, and only four lines: read as
  // they are, and the file is left alone.
  const std::string mine = "7z\nunrar\n\"C:\\Program Files\\ed.exe\" /r \nhexer\n";
  box.File("c/AppData/Zavro.ini", mine);
  box.Run({"C:\\work"}, "");
  EXPECT_EQ(state.helpers.zipTool, "7z");
  EXPECT_EQ(state.helpers.textEditor, "\"C:\\Program Files\\ed.exe\" /r ");
  EXPECT_EQ(state.helpers.hexEditor, "hexer");
  EXPECT_EQ(state.helpers.secondTextEditor, "");
  EXPECT_EQ(box.Read("c/AppData/Zavro.ini"), mine);
}

TEST(StartUp, TheConsoleHeightComesFromHowFarTheCursorGets) {
  Sandbox box;
  box.Folder("c/work");
  const std::pair<int, int> cases[] = {{25, 24}, {10, 9}, {121, 120}, {200, 120}};
  for (const auto& [rows, lastBodyRow] : cases) {
    box.Run({"C:\\work"}, "", rows);
    EXPECT_EQ(state.lastBodyRow, lastBodyRow) << rows;
    EXPECT_EQ(ScreenRow(lastBodyRow + 1).substr(0, 3), "   ") << rows;
    EXPECT_EQ(Background(lastBodyRow + 1, 1), 5) << rows;
    EXPECT_FALSE(VirtualCursorVisible());
  }
}

TEST(StartUp, TheStartFolder) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* startedIn;  // sandbox folder the program is started in
    const char* path;       // currentPath
  };
  const Case cases[] = {
      {"arguments joined by blanks", {"C:\\Program", "Files"}, "c", "C:\\Program Files\\"},
      {"a quoted argument", {"C:\\Program Files"}, "c", "C:\\Program Files\\"},
      {"no argument: where it was started", {}, "c/Program Files", "C:\\Program Files\\"},
      {"a root", {}, "d", "D:\\"},
      {"a folder that cannot be entered", {"C:\\nergens"}, "d", "D:\\"},
      {"started outside every drive: the root of C:", {}, "", "C:\\"},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.Folder("c/Program Files");
    box.File("d/notes.txt");  // an empty root's dir says "Bestand niet gevonden" over the path
    box.Run(c.args, "", 25, c.startedIn);
    EXPECT_EQ(state.currentPath, c.path) << c.what;
    EXPECT_EQ(ScreenRow(1).substr(9, state.currentPath.size()), c.path) << c.what;
  }
}

TEST(StartUp, AFolderOutsideEveryDriveOrAMissingTempFolderStopsBeforeTheScreen) {
  const std::pair<const char*, const char*> cases[] = {
      {"TMPDIR", "elders"},
      {"XDG_CONFIG_HOME", "elders"},
      // No slot can be claimed there; ending as if ten copies ran would hide why.
      {"TMPDIR", "c/ontbreekt"},
  };
  for (const auto& [variable, folder] : cases) {
    Sandbox box;
    box.Folder("elders");
    box.Folder("c/work");
    setenv(variable, box.Path(folder).c_str(), 1);
    testing::internal::CaptureStderr();
    RunResult run = box.Run({"C:\\work"}, "");
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(run.ended) << variable;
    EXPECT_NE(run.exitCode, 0) << variable;
    EXPECT_NE(message.find(variable), std::string::npos) << message;
    EXPECT_EQ(Background(1, 1), 0) << variable;
  }
}

TEST(StartUp, ATempFolderWithABlankWorks) {
  Sandbox box;
  box.Folder("c/Mijn Temp");
  box.File("c/work/a.txt", "x");
  setenv("TMPDIR", box.Path("c/Mijn Temp").c_str(), 1);
  RunResult run = box.Run({"C:\\work"}, "{Down}x");
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(NameOf(3), "a.txt");
  EXPECT_NE(ScreenRow(25).find("1 bestand(en)"), std::string::npos) << ScreenRow(25);
  EXPECT_EQ(box.Read("c/Mijn Temp/ZV105-0$.bat"), "@echo off\r\nC:\r\ncd C:\\work\\\r\n");
  EXPECT_EQ(box.List("c/Temp"), std::vector<std::string>{});
}

TEST(Shutdown, FreesTheSlotAndLeavesTheExitBatch) {
  const std::pair<const char*, const char*> cases[] = {
      {"{Esc}", "@echo off\r\n"},
      {"x", "@echo off\r\nC:\r\ncd C:\\work\\A\\\r\n"},
      {"X", "@echo off\r\nC:\r\ncd C:\\work\\A\\\r\n"},
  };
  for (const auto& [key, batch] : cases) {
    Sandbox box;
    box.Folder("c/work/A");
    RunResult run = box.Run({"C:\\work\\A"}, key);
    EXPECT_TRUE(run.ended) << key;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(box.Read("c/Temp/ZV105-0$.bat"), batch) << key;
    // Nothing of the slot remains: only what is left for the shell.
    EXPECT_EQ(box.List("c/Temp"), (std::vector<std::string>{"ZV105-0$.bat", "ZV105-0$.sh"}));
    EXPECT_TRUE(VirtualCursorVisible());
    EXPECT_EQ(NameOf(2), "..");  // the panel stays on the screen
  }
}

// The shell line must land in the folder whatever its name holds, and run
// nothing from it.
TEST(Shutdown, TheShellCompanionFollowsTheUserSafely) {
  Sandbox box;
  const std::string name = "it's $(touch gemaakt) & `touch ook`";
  box.Folder("c/" + name);
  box.Run({"C:\\" + name}, "x");
  EXPECT_EQ(box.Read("c/Temp/ZV105-0$.bat"), "@echo off\r\nC:\r\ncd \"C:\\" + name + "\\\"\r\n");

  std::string command = "cd / && . '" + box.Path("c/Temp/ZV105-0$.sh") + "' && pwd > '" +
                        box.Path("pwd.txt") + "'";
  ASSERT_EQ(std::system(("sh -c \"" + command + "\"").c_str()), 0);
  EXPECT_EQ(box.Read("pwd.txt"), box.Path("c/" + name) + "\n");
  EXPECT_FALSE(box.Exists("gemaakt"));
  EXPECT_FALSE(box.Exists("c/gemaakt"));
  EXPECT_FALSE(box.Exists("ook"));

  // After Escape the file changes nothing.
  box.Run({"C:\\" + name}, "{Esc}");
  ASSERT_EQ(std::system(("sh -c \"" + command + "\"").c_str()), 0);
  EXPECT_EQ(box.Read("pwd.txt"), "/\n");
}

TEST(Shutdown, PercentSignsCannotExpandInTheExitBatch) {
  Sandbox box;
  box.Folder("c/100%temp%");
  box.Run({"C:\\100%temp%"}, "x");
  EXPECT_EQ(box.Read("c/Temp/ZV105-0$.bat"), "@echo off\r\nC:\r\ncd \"C:\\100%%temp%%\\\"\r\n");
}

}  // namespace
