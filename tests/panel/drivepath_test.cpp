// '\': a typed drive and path, spelled afterwards as the folders are stored,
// with the process's current folder always the folder shown.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "app/state.h"
#include "app/tempfiles.h"
#include "panel/listing.h"
#include "panel_screen.h"
#include "platform/files/files.h"
#include "platform/console/console.h"
#include "platform/console/virtual_console.h"
#include "support/harness.h"
#include "support/isolation.h"

namespace {

std::string ProbeFile() { return SlotFilePath(PATH_PROBE_TAIL); }

TEST(DrivePath, TypedEntriesAndTheFolderTheyShow) {
  struct Case {
    const char* start;
    std::string typed;  // key script
    const char* shown;
    int depth;
    bool probeLeft;     // only a root leaves the probe file behind
    const char* message = "";  // on row 1 until the next key, "" for the header
  };
  const Case cases[] = {
      {"C:\\work", "d:\\werk\\2011", "D:\\Werk\\2011\\", 2, false},
      {"C:\\work", "d:/WERK/2011/", "D:\\Werk\\2011\\", 2, false},
      {"C:\\work", "", "C:\\", 0, true},
      {"C:\\work\\sub", "..", "C:\\work\\", 1, false},
      {"C:\\work", "sub", "C:\\work\\sub\\", 2, false},
      {"C:\\work", "d:\\", "D:\\", 0, true},
      {"C:\\work", "\"C:\\work\\met spatie\"", "C:\\work\\met spatie\\", 2, false},
      // Nothing in the entry is expanded or interpreted.
      {"C:\\work", "%temp%", "C:\\work\\%temp%\\", 2, false},
      {"C:\\work", "a&b^c", "C:\\work\\a&b^c\\", 2, false},
      // dir leaves a hidden folder out; it keeps the spelling it is stored in.
      {"C:\\work", "c:\\WORK\\.VERBORGEN", "C:\\work\\.verborgen\\", 2, false},
      // A folder that is not there: the folder shown stays, and says why.
      {"C:\\work", "C:\\nergens", "C:\\work\\", 1, false, "Het systeem kan het opgegeven pad niet vinden."},
      {"C:\\work", "C:\\work\\verslag.txt", "C:\\work\\", 1, false, "Het systeem kan het opgegeven pad niet vinden."},
      {"C:\\work", "Q:\\", "C:\\work\\", 1, false, "Het systeem kan het opgegeven pad niet vinden."},
  };
  Sandbox box;
  for (const char* folder : {"c/work/sub", "c/work/met spatie", "c/work/%temp%", "c/work/a&b^c",
                             "c/work/.verborgen", "d/Werk/2011"}) {
    box.Folder(folder);
  }
  box.File("c/work/verslag.txt", "x");
  for (const Case& c : cases) {
    RemoveFile(ProbeFile());
    box.Run({c.start}, "\\" + c.typed + "{Enter}");
    SCOPED_TRACE(c.typed + "\n" + VirtualScreenDump());
    EXPECT_EQ(state.currentPath, c.shown);
    if (*c.message) {
      EXPECT_EQ(ScreenRow(1).substr(0, std::strlen(c.message) + 1), c.message + std::string(" "));
    } else {
      EXPECT_EQ(ScreenRow(1).substr(0, 9 + state.currentPath.size()), " Map van " + state.currentPath);
    }
    EXPECT_EQ(CurrentFolder() + (state.currentPath.size() > 3 ? "\\" : ""), c.shown);
    EXPECT_EQ(state.folderDepth, c.depth);
    EXPECT_EQ(FileExists(ProbeFile()), c.probeLeft);
  }
}

// D: alone goes back to the folder last current on D, as on Windows.
TEST(DrivePath, ADriveAloneReturnsToItsOwnCurrentFolder) {
  Sandbox box;
  box.Folder("d/Werk/2011");
  box.Folder("c/work");
  box.Run({"D:\\Werk\\2011"}, "\\C:\\work{Enter}\\D:{Enter}");
  EXPECT_EQ(state.currentPath, "D:\\Werk\\2011\\");
  EXPECT_EQ(CurrentFolder(), "D:\\Werk\\2011");
}

TEST(DrivePath, ThePromptClearsTheSelectionAndKeepsTheCursorOnAnEntry) {
  Sandbox box;
  for (int i = 1; i <= 6; ++i) box.File("c/work/f" + std::to_string(i), "x");
  box.Folder("c/work/sub");
  box.Run({"C:\\work"}, "{Down}{Space}{Down}{Space}{Down}\\");
  EXPECT_EQ(ScreenRowUtf8(1), " Voer drive en/of pad in:");
  EXPECT_EQ(Background(1, 80), 5);
  EXPECT_EQ(Foreground(1, 2), 11);

  // Escape empties the line without leaving it; the empty line is the root.
  RunResult run = box.Run({"C:\\work"}, "{Down}{Space}{Down}{Space}{Down}\\sub{Esc}{Enter}");
  EXPECT_FALSE(run.ended);
  EXPECT_EQ(state.currentPath, "C:\\");
  box.Run({"C:\\work"}, "{Down}{Space}{Down}{Space}{Down}\\sub{Enter}");
  EXPECT_EQ(state.currentPath, "C:\\work\\sub\\");
  EXPECT_EQ(SelectedLines(), std::vector<long>{});
  // Row 4 lies below sub's one line: the cursor stands on that line.
  EXPECT_EQ(state.cursorRow, 1);
  EXPECT_EQ(EntryName(state.currentLine), "..");
}

// A long answer stays on the header row and scrolls in it: the panel's
// rows below keep what they show, the cursor stays in view, and the whole
// answer counts.
TEST(DrivePath, ALongAnswerScrollsOnItsRow) {
  Sandbox box;
  std::string deep = "C:\\work", posix = "c/work";
  for (int i = 0; i < 8; ++i) {
    deep += "\\map-nummer-" + std::to_string(i);
    posix += "/map-nummer-" + std::to_string(i);
  }
  box.Folder(posix);
  box.Run({"C:\\work"}, "\\" + deep);
  std::string typed = deep.substr(deep.size() - 53);
  EXPECT_EQ(ScreenRow(1), " Voer drive en/of pad in: " + typed + " ");
  EXPECT_EQ(GetCursorRow(), 1);
  EXPECT_EQ(GetCursorColumn(), 80);
  EXPECT_NE(ScreenRow(2).find(" .. "), std::string::npos) << VirtualScreenDump();
  box.Run({"C:\\work"}, "\\" + deep + "{Home}");
  EXPECT_EQ(ScreenRow(1), " Voer drive en/of pad in: " + deep.substr(0, 54));
  EXPECT_EQ(GetCursorColumn(), 27);
  box.Run({"C:\\work"}, "\\" + deep + "{Home}{Enter}");
  EXPECT_EQ(state.currentPath, deep + "\\");
}

// A folder that can be entered but not listed shows nothing, so the panel
// stays where it was; the current folder goes back there too, or a bare
// name given to a command would name an entry of the folder not shown.
TEST(DrivePath, AFolderThatListsNothingLeavesTheCurrentFolderOnTheOneShown) {
#ifdef _WIN32
  GTEST_SKIP() << "needs POSIX owners and modes to make a folder that can be entered but not listed";
#else
  Sandbox box;
  box.Folder("c/work/dicht");
  box.File("c/work/dicht/geheim.txt", "x");
  namespace fs = std::filesystem;
  for (const auto& entry : fs::recursive_directory_iterator(box.root)) {
    if (lchown(entry.path().c_str(), OTHER_USER, OTHER_USER) != 0) GTEST_SKIP() << "cannot hand the sandbox over";
  }
  if (chown(box.root.c_str(), OTHER_USER, OTHER_USER) != 0) GTEST_SKIP() << "cannot hand the sandbox over";
  chmod(box.Path("c/work/dicht").c_str(), 0111);
  int code = RunAsOtherUser([&] {
    box.Run({"C:\\work"}, "\\dicht{Enter}");
    if (state.currentPath != "C:\\work\\") return 1;
    return CurrentFolder() == "C:\\work" ? 0 : 2;
  });
  if (code == CHILD_SKIPPED) GTEST_SKIP() << "needs root to run a part as another user";
  EXPECT_EQ(code, 0);
#endif
}

}  // namespace
