// Long file work from the panel: Escape and "J" stop a tree copy, a move
// across file systems and a tree delete between two files, with every file
// whole in at least one place and the header row saying what was done;
// "N" lets the work finish; keys typed meanwhile never reach the panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileops/fileops_rig.h"
#include "platform/interp/command.h"
#include "platform/console/console.h"
#include "platform/files/files.h"
#include "platform/interp/progress.h"
#include "platform/console/virtual_console.h"
#include "support/harness.h"
#include "support/isolation.h"

namespace {

constexpr int FILES = 6;

// The keys a test types once the work has done so many files.
int typeAfter = -1;
std::string typed;

void TypeDuringWork(int filesDone) {
  if (filesDone == typeAfter) {
    VirtualQueueKeys(typed);
    typeAfter = -1;
  }
}

// C:\work\boom holds six files in two folders; progress is on from the
// first report, and the keys come after `after` files.
struct Fixture {
  Sandbox box;
  Fixture(int after, const std::string& keys) {
    for (int i = 1; i <= FILES; ++i) box.File(Name("c/work/boom", i), Content(i));
    box.Folder("d");
    typeAfter = after;
    typed = keys;
    workReportHook = TypeDuringWork;
    ShowWorkProgress(0);
  }
  ~Fixture() {
    ShowWorkProgress(-1);
    workReportHook = nullptr;
  }
  static std::string Name(const std::string& folder, int i) {
    return folder + (i <= 3 ? "/a/" : "/b/") + "f" + std::to_string(i) + ".txt";
  }
  static std::string Content(int i) { return "inhoud van bestand " + std::to_string(i); }
  // How many of the six files are whole under folder; any other content
  // there is a fault.
  int WholeIn(const std::string& folder) const {
    int whole = 0;
    for (int i = 1; i <= FILES; ++i) {
      if (!box.Exists(Name(folder, i))) continue;
      EXPECT_EQ(box.Read(Name(folder, i)), Content(i)) << Name(folder, i);
      ++whole;
    }
    return whole;
  }
};

std::string Header(const std::string& message) { return TextAt(1, 1, message.size()); }

TEST(Progress, EscapeAndJStopATreeCopyBetweenTwoFiles) {
  Fixture f(2, "{Esc}j");
  f.box.Run({"C:\\work"}, KeysTo(f.box, "boom") + "k2");
  EXPECT_EQ(f.WholeIn("c/work/boom(Kopie)"), 2);
  EXPECT_EQ(f.WholeIn("c/work/boom"), FILES);
  EXPECT_EQ(f.box.List("c/work/boom(Kopie)/b"), std::vector<std::string>{});
  EXPECT_EQ(Header("2 van 6 bestanden gekopieerd; afgebroken."), "2 van 6 bestanden gekopieerd; afgebroken.")
      << VirtualScreenDump();
  EXPECT_EQ(VirtualPendingKeys(), 0);
}

// Also for a selection: the folders after the one stopped stay whole.
TEST(Progress, EscapeAndJStopATreeDeleteAndKeepWhatItHasNotReached) {
  Fixture f(2, "{Esc}j");
  f.box.File("c/work/zweede/x.txt", "x");
  f.box.Run({"C:\\work"}, KeysSelecting(f.box, {"boom", "zweede"}) + "dj");
  EXPECT_EQ(f.WholeIn("c/work/boom"), FILES - 2);
  EXPECT_EQ(f.box.Read("c/work/zweede/x.txt"), "x");
  EXPECT_EQ(Header("2 van 6 bestanden gewist; afgebroken."), "2 van 6 bestanden gewist; afgebroken.") << VirtualScreenDump();
}

// Across file systems: what was whole at the destination left its source,
// everything else kept it; nothing is lost, nothing is twice.
TEST(Progress, EscapeAndJStopAMoveAcrossFileSystemsWithEveryFileInOnePlace) {
#ifdef _WIN32
  GTEST_SKIP() << "a second file system is a tmpfs mounted in a mount namespace of Linux";
#else
  Fixture f(3, "{Esc}j");
  int code = RunWithOwnMounts([&] {
    if (!MountTmpfs(f.box.Path("d"), "1m")) return CHILD_SKIPPED;
    f.box.Run({"C:\\work"}, KeysTo(f.box, "boom") + "v2D:\\{Enter}");
    int moved = f.WholeIn("d/boom");
    int kept = f.WholeIn("c/work/boom");
    if (moved != 3) return 10 + moved;
    if (kept != FILES - 3) return 20 + kept;
    if (Header("3 van 6 bestanden verplaatst; afgebroken.") != "3 van 6 bestanden verplaatst; afgebroken.") return 3;
    return 0;
  });
  if (code == CHILD_SKIPPED) GTEST_SKIP() << "mount namespaces are refused here";
  EXPECT_EQ(code, 0);
#endif
}

// A tree larger than what is counted at one report: the count beside the
// removal stays ahead of it, so the total is that of the whole tree, and the
// figures shown meanwhile carry it.
TEST(Progress, TheTotalOfALargerTreeIsRightAfterAStop) {
  Fixture f(150, "{Esc}n");
  for (int folder = 0; folder < 3; ++folder)
    for (int i = 0; i < 200; ++i) f.box.File("c/work/groot/m" + std::to_string(folder) + "/f" + std::to_string(i), "x");
  static std::string shown;
  shown.clear();
  // "N" draws the figures again; at 300 the work is stopped.
  workReportHook = [](int filesDone) {
    TypeDuringWork(filesDone);
    if (filesDone == 151 && shown.empty()) {
      shown = TextAt(10, 9, 40);  // the delete box's row
      typeAfter = 300;
      typed = "{Esc}j";
    }
  };
  f.box.Run({"C:\\work"}, KeysTo(f.box, "groot") + "dj");
  EXPECT_EQ(shown.substr(0, 22), "150 van 600 bestanden:") << shown;
  EXPECT_EQ(Header("300 van 600 bestanden gewist; afgebroken."), "300 van 600 bestanden gewist; afgebroken.")
      << VirtualScreenDump();
}

// The figures and the question stand on a row of the box the command
// draws, inside its edges: paste's busy box, the delete box; the
// interpreter's messages still come where the command put the cursor.
TEST(Progress, FiguresStandInTheCommandsOwnBox) {
  struct Case {
    std::string keys;
    int row, column, width, background;
    std::string figures;
    int cursorRow, cursorColumn;
  };
  static std::string shown;
  static int shownBackgrounds[3];
  static int cursor[2];
  static Case now;
  for (const Case& c : {Case{"k1p", 8, 29, 24, 2, "1 van 6 bestanden       ", 9, 10},
                        Case{"dj", 10, 9, 64, 4, "1 van 6 bestanden: f", 11, 9}}) {
    Fixture f(1, "{Esc}n");
    now = c;
    shown.clear();
    // "N" draws the figures again; the next file's report looks at them.
    workReportHook = [](int filesDone) {
      TypeDuringWork(filesDone);
      if (filesDone == 2 && shown.empty()) {
        shown = TextAt(now.row, now.column, now.width);
        shownBackgrounds[0] = Background(now.row, now.column - 1);
        shownBackgrounds[1] = Background(now.row, now.column + now.width - 1);
        shownBackgrounds[2] = Background(now.row, now.column + now.width);
        cursor[0] = GetCursorRow();
        cursor[1] = GetCursorColumn();
      }
    };
    f.box.Run({"C:\\work"}, KeysTo(f.box, "boom") + c.keys);
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(shown.substr(0, c.figures.size()), c.figures) << shown;
    EXPECT_EQ(shownBackgrounds[1], c.background);
    // The box's own blanks left of the row (delete), the panel beside the
    // busy box: nothing written past the place.
    if (c.background == 4) {
      EXPECT_EQ(shownBackgrounds[0], 4);
    }
    if (c.background == 2) {
      EXPECT_NE(shownBackgrounds[2], 2);
    }
    EXPECT_EQ(cursor[0], c.cursorRow);
    EXPECT_EQ(cursor[1], c.cursorColumn);
  }
}

// "N" goes on to the end; the other keys typed meanwhile are taken by the
// work: the 'd' never opens the delete box.
TEST(Progress, EscapeAndNGoOnAndNoKeyReachesThePanel) {
  Fixture f(1, "d{Esc}nd");
  f.box.Run({"C:\\work"}, KeysTo(f.box, "boom") + "k2");
  EXPECT_EQ(f.WholeIn("c/work/boom(Kopie)"), FILES);
  EXPECT_EQ(VirtualPendingKeys(), 0);
  EXPECT_EQ(TextAt(10, 34, 13), "             ") << VirtualScreenDump();
  EXPECT_EQ(TextAt(1, 1, 8), " Map van") << VirtualScreenDump();
}

// The figures are written as the rest of the screen writes numbers, with
// thousands dots: "1.001 van 1.101 bestanden, 10.010 van 11.010 bytes".
TEST(Progress, TheFiguresHaveThousandsDots) {
  static std::string shown;
  Fixture f(1001, "{Esc}n");
  for (int i = 0; i < 1101; ++i) f.box.File("c/work/veel/f" + std::to_string(i), "0123456789");
  shown.clear();
  workReportHook = [](int filesDone) {
    TypeDuringWork(filesDone);
    if (filesDone == 1002 && shown.empty()) shown = TextAt(17, 10, 62);
  };
  f.box.Run({"C:\\work"}, KeysTo(f.box, "veel") + "k2");
  EXPECT_EQ(shown.substr(0, 31), "1.001 van 1.101 bestanden, 10.0") << shown;
  EXPECT_NE(shown.find(" van 11.010 bytes: "), std::string::npos) << shown;
}

// Without progress switched on (zavro-cmd), no key is read during the work.
TEST(Progress, OffNoKeyIsRead) {
  Fixture f(1, "{Esc}j");
  ShowWorkProgress(-1);
  VirtualReset(25);
  VirtualQueueKeys("{Esc}j");
  ChangeFolder("C:\\work");
  RunCommand("xcopy \"boom\" \"kopie\" /e /i /q /h /r /k /y>nul");
  EXPECT_EQ(f.WholeIn("c/work/kopie"), FILES);
  EXPECT_EQ(VirtualPendingKeys(), 2);
}

// 'g' on a big tree: Escape and "J" stop the count, and no total that is
// not one is shown.
TEST(Progress, EscapeAndJStopTheCountOfATree) {
  Fixture f(0, "{Esc}j");
  f.box.Run({"C:\\work"}, KeysTo(f.box, "boom") + "g");
  std::string row = TextAt(1, 1, 80);
  EXPECT_EQ(row.substr(0, 32), "0 bestanden geteld; afgebroken. ") << VirtualScreenDump();
  EXPECT_EQ(row.find("bytes"), std::string::npos) << row;
}

}  // namespace
