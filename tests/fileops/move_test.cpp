// 'v' and 'p' in move mode: the clipboard, moves to a typed destination
// that the interpreter is asked about first, and pasting into the folder
// shown, on the same file system and onto another.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/state.h"
#include "fileops/fileops.h"
#include "fileops/fileops_rig.h"
#include "panel/panel_screen.h"
#include "platform/console/virtual_console.h"
#include "support/harness.h"
#include "support/isolation.h"

namespace {

using Names = std::vector<std::string>;

// C:\work holds two files, a folder with a tree, and the folder "doel".
struct Fixture {
  Sandbox box;
  Fixture() {
    box.File("c/work/a.txt", "a");
    box.File("c/work/b.txt", "b");
    box.File("c/work/Foto/.verborgen", "h");
    box.File("c/work/Foto/2010/strand.jpg", "jpg");
    box.Folder("c/work/doel");
    box.Folder("d");
  }
};

TEST(MoveCommand, TheDialogNamesTheEntryOrTheSelection) {
  Fixture f;
  std::string seventy(70, 'm');
  f.box.File("c/work/" + seventy, "");
  f.box.Run({"C:\\work"}, KeysTo(f.box, seventy) + "v");
  SCOPED_TRACE(VirtualScreenDump());
  EXPECT_EQ(TextAt(8, 7, 68), "   " + std::string(62, 'm') + "   ");
  EXPECT_EQ(TextAt(10, 10, 12), "verplaatsen.");
  std::string first = "(1) Clipboard. Manoevreer zelf naar de juiste map en doe 'p'.";
  EXPECT_EQ(TextAt(12, 10, first.size()), first);
  std::string second = "(2) Vul hier map, pad en/of naam in van de bestemming:";
  EXPECT_EQ(TextAt(14, 10, second.size()), second);
  EXPECT_EQ(Background(6, 7), 2);
  EXPECT_EQ(Background(19, 75), 0);

  second = "(2) Vul hier map of pad in van de bestemming: ";
  f.box.Run({"C:\\work"}, KeysTo(f.box, "Foto") + "v");
  EXPECT_EQ(TextAt(14, 10, second.size()), second);
  f.box.Run({"C:\\work"}, KeysSelecting(f.box, {"a.txt"}) + "v");
  EXPECT_EQ(TextAt(8, 10, 9), "Selectie ");
  EXPECT_EQ(TextAt(14, 10, second.size()), second);
}

TEST(PasteMove, MovesTheClipboardIntoAnotherFolder) {
  Fixture f;
  std::string intoDoel = KeysToFolder("C:\\work\\doel") + "p";
  f.box.Run({"C:\\work"}, KeysTo(f.box, "a.txt") + "v1" + intoDoel + "p");
  EXPECT_EQ(f.box.Read("c/work/doel/a.txt"), "a");
  EXPECT_FALSE(f.box.Exists("c/work/a.txt"));
  EXPECT_EQ(state.clipboard, "");
  EXPECT_EQ(state.clipboardMode, 1);

  f.box.Run({"C:\\work"}, KeysSelecting(f.box, {"b.txt", "Foto"}) + "v1" + intoDoel);
  EXPECT_EQ(f.box.List("c/work/doel"), (Names{"Foto", "a.txt", "b.txt"}));
  EXPECT_EQ(f.box.Read("c/work/doel/Foto/2010/strand.jpg"), "jpg");
  EXPECT_EQ(f.box.List("c/work"), (Names{"doel"}));
}

// Into the folder the entries are in nothing moves, and the clipboard goes.
TEST(PasteMove, IntoTheSameFolderNothingMoves) {
  Fixture f;
  f.box.Run({"C:\\work"}, KeysTo(f.box, "a.txt") + "v1p");
  EXPECT_EQ(f.box.Read("c/work/a.txt"), "a");
  EXPECT_EQ(state.clipboard, "");
  EXPECT_EQ(f.box.List("c/work"), (Names{"Foto", "a.txt", "b.txt", "doel"}));
}

// The dialog opened last decides what 'p' does: a copy's clipboard followed
// by 'v' and Escape is moved.
TEST(PasteMove, OpeningTheMoveDialogMakesTheNextPasteAMove) {
  Fixture f;
  f.box.Run({"C:\\work"}, KeysTo(f.box, "a.txt") + "k1v{Esc}" + KeysToFolder("C:\\work\\doel") + "p");
  EXPECT_EQ(f.box.Read("c/work/doel/a.txt"), "a");
  EXPECT_FALSE(f.box.Exists("c/work/a.txt"));
}

struct MoveCase {
  const char* name;
  const char* entry;
  const char* answer;
  Names work;  // C:\work afterwards
  Names doel;  // C:\work\doel afterwards
};

// Choice 2 on one entry: a file goes to move as typed, a folder only into a
// destination the interpreter says exists, so 'v' never renames a folder.
TEST(MoveCommand, ChoiceTwoMovesOneEntry) {
  const MoveCase cases[] = {
      {"a file into a folder", "a.txt", "doel", {"Foto", "b.txt", "doel"}, {"a.txt"}},
      {"a file under a new name", "a.txt", "nieuw.txt", {"Foto", "b.txt", "doel", "nieuw.txt"}, {}},
      {"a file under a name with a comma", "a.txt", "a, b.txt", {"Foto", "a, b.txt", "b.txt", "doel"}, {}},
      {"a file, empty answer", "a.txt", "", {"Foto", "a.txt", "b.txt", "doel"}, {}},
      {"a folder into a folder", "Foto", "doel", {"a.txt", "b.txt", "doel"}, {"Foto"}},
      {"a folder to a missing name", "Foto", "Album", {"Foto", "a.txt", "b.txt", "doel"}, {}},
      {"a folder, empty answer", "Foto", "", {"Foto", "a.txt", "b.txt", "doel"}, {}},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.box.Run({"C:\\work"}, KeysTo(f.box, c.entry) + "v2" + c.answer + "{Enter}");
    EXPECT_EQ(f.box.List("c/work"), c.work);
    EXPECT_EQ(f.box.List("c/work/doel"), c.doel);
    EXPECT_FALSE(f.box.Exists("c/Temp/Z0105-P$.bin"));
  }
}

// Choice 2 on a selection: an empty answer keeps the selection; otherwise
// the selection goes, and the entries move only when the destination exists.
TEST(MoveCommand, ChoiceTwoMovesASelection) {
  struct Case {
    const char* name;
    const char* answer;
    Names work;
    std::size_t selected;
    bool clipboardHolds;
  };
  const Case cases[] = {
      {"an existing folder", "doel", {"doel"}, 0, true},
      {"a path to it", "C:\\work\\doel", {"doel"}, 0, true},
      {"a missing folder", "nergens", {"Foto", "a.txt", "doel"}, 0, true},
      {"an empty answer", "", {"Foto", "a.txt", "doel"}, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    std::remove(f.box.Path("c/work/b.txt").c_str());
    f.box.Run({"C:\\work"}, KeysSelecting(f.box, {"a.txt", "Foto"}) + "v2" + c.answer + "{Enter}");
    EXPECT_EQ(f.box.List("c/work"), c.work);
    EXPECT_EQ(SelectedLines().size(), c.selected);
    EXPECT_EQ(state.clipboard.find("C:\\work\\a.txt\x01") != std::string::npos, c.clipboardHolds);
  }
  // After a missing destination the list waits on the clipboard for 'p'.
  Fixture f;
  f.box.Run({"C:\\work"},
            KeysSelecting(f.box, {"a.txt", "Foto"}) + "v2nergens{Enter}{Wait 500}" + KeysToFolder("C:\\work\\doel") + "p");
  EXPECT_EQ(f.box.List("c/work/doel"), (Names{"Foto", "a.txt"}));
}

// An answer an earlier probe left behind must not make a missing
// destination exist.
TEST(MoveCommand, AProbeAnswerLeftBehindDoesNotCount) {
  Fixture f;
  f.box.File("c/Temp/Z0105-P$.bin", "Jaja\r\n");
  f.box.Run({"C:\\work"}, KeysTo(f.box, "Foto") + "v2Album{Enter}");
  EXPECT_EQ(f.box.List("c/work"), (Names{"Foto", "a.txt", "b.txt", "doel"}));
  EXPECT_FALSE(f.box.Exists("c/Temp/Z0105-P$.bin"));
}

// Drive D: on a file system of its own: the move copies, then removes the
// source; on a disk too small the source stays whole and nothing is left
// half-written on D:.
TEST(MoveCommand, ToAnotherFileSystem) {
#ifdef _WIN32
  GTEST_SKIP() << "a second file system is a tmpfs mounted in a mount namespace of Linux";
#else
  Fixture f;
  f.box.File("c/work/groot.bin", std::string(300 * 1024, 'g'));
  int code = RunWithOwnMounts([&] {
    if (!MountTmpfs(f.box.Path("d"), "1m")) return CHILD_SKIPPED;
    f.box.Run({"C:\\work"}, KeysTo(f.box, "a.txt") + "v2D:\\{Enter}");
    f.box.Run({"C:\\work"}, KeysTo(f.box, "Foto") + "v1" + KeysToFolder("D:\\") + "p");
    if (f.box.Read("d/a.txt") != "a" || f.box.Exists("c/work/a.txt")) return 1;
    if (f.box.Read("d/Foto/2010/strand.jpg") != "jpg" || f.box.Read("d/Foto/.verborgen") != "h") return 2;
    if (f.box.Exists("c/work/Foto")) return 3;
    return 0;
  });
  if (code == CHILD_SKIPPED) GTEST_SKIP() << "mount namespaces are refused here";
  EXPECT_EQ(code, 0);

  code = RunWithOwnMounts([&] {
    if (!MountTmpfs(f.box.Path("d"), "128k")) return CHILD_SKIPPED;
    f.box.Run({"C:\\work"}, KeysTo(f.box, "groot.bin") + "v2D:\\{Enter}");
    if (f.box.Read("c/work/groot.bin") != std::string(300 * 1024, 'g')) return 1;
    if (!f.box.List("d").empty()) return 2;
    return 0;
  });
  EXPECT_EQ(code, 0);
#endif
}

}  // namespace
