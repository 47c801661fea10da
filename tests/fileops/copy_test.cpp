// 'k' and 'p' in copy mode: the clipboard, copies beside themselves with the
// copy mark, copies to a typed destination, and pasting into the folder the
// entries came from or another.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/mount.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/state.h"
#include "fileops/fileops.h"
#include "fileops/fileops_rig.h"
#include "panel/panel_screen.h"
#include "platform/console/console.h"
#include "platform/console/virtual_console.h"
#include "support/harness.h"
#include "support/isolation.h"

namespace {

using Names = std::vector<std::string>;

TEST(AddCopyMark, GoesBeforeTheLastDotOfTheNameOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"verslag.txt", "verslag(Kopie).txt"}, {"a.b.c", "a.b(Kopie).c"},     {"Makefile", "Makefile(Kopie)"},
      {".profiel", "(Kopie).profiel"},       {"Foto's 2010", "Foto's 2010(Kopie)"}, {"punt.", "punt(Kopie)."},
  };
  for (const auto& [name, marked] : cases) EXPECT_EQ(AddCopyMark(name), marked) << name;
}

// Every flag counts, the last one too: a selection of line 99,999 alone is
// a selection, never the entry under the cursor.
TEST(FindFirstSelected, SeesEveryFlag) {
  std::memset(state.selectionFlags, 0, sizeof state.selectionFlags);
  EXPECT_EQ(FindFirstSelected(), -1);
  for (int line : {MAX_SELECTION - 1, 7, 0}) {
    state.selectionFlags[line] = 1;
    EXPECT_EQ(FindFirstSelected(), line);
  }
  std::memset(state.selectionFlags, 0, sizeof state.selectionFlags);
}

// C:\work holds two files, a folder with a hidden file and a subfolder, and
// an empty folder "doel"; D: is empty.
struct Fixture {
  Sandbox box;
  Fixture() {
    box.File("c/work/verslag.txt", "verslag");
    box.File("c/work/a.b.c", "abc");
    box.File("c/work/Foto/.verborgen", "h");
    box.File("c/work/Foto/2010/strand.jpg", "jpg");
    box.Folder("c/work/doel");
    box.Folder("d");
  }
  // The copy of Foto's tree at a sandbox path is whole.
  void ExpectFotoAt(const std::string& relative) const {
    EXPECT_EQ(box.Read(relative + "/.verborgen"), "h") << relative;
    EXPECT_EQ(box.Read(relative + "/2010/strand.jpg"), "jpg") << relative;
  }
};

TEST(CopyCommand, TheDialogNamesTheEntryOrTheSelection) {
  Fixture f;
  std::string fifty(50, 'n');
  f.box.File("c/work/" + fifty, "");
  f.box.File("c/work/" + std::string(46, 'z'), "");
  f.box.Run({"C:\\work"}, KeysTo(f.box, fifty) + "k");
  SCOPED_TRACE(VirtualScreenDump());
  EXPECT_EQ(TextAt(8, 7, 68), "   " + std::string(46, 'n') + "~  kopi\x89ren naar:" + std::string(2, ' '));
  const std::string choices[] = {"(1) Clipboard. Manoeuvreer naar bestemming en doe 'p'.",
                                 "(2) Standaardnaam, (Kopie) erachter.",
                                 "(3) Vul hier een pad, map en/of naam in van de bestemming:"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(TextAt(10 + 2 * i, 10, choices[i].size()), choices[i]);
  for (int row = 6; row <= 18; ++row) {
    EXPECT_EQ(Background(row, 7), 2) << row;
    EXPECT_EQ(Background(row, 74), 2) << row;
    EXPECT_EQ(Foreground(row, 7), 15) << row;
    EXPECT_EQ(Background(row + 1, 75), 0) << row;  // the shadow
  }
  EXPECT_EQ(Background(19, 8), 0);
  EXPECT_EQ(Background(19, 7), 1);

  f.box.Run({"C:\\work"}, KeysTo(f.box, std::string(46, 'z')) + "k");
  EXPECT_EQ(TextAt(8, 10, 63), std::string(46, 'z') + "  kopi\x89ren naar: ");

  f.box.Run({"C:\\work"}, KeysSelecting(f.box, {"a.b.c"}) + "k");
  EXPECT_EQ(TextAt(8, 10, 24), "Selectie kopi\x89ren naar: ");
  std::string third = "(3) Vul hier een pad of map in van de bestemming: ";
  EXPECT_EQ(TextAt(14, 10, third.size()), third);
}

// Choice 1 only fills the clipboard; any other key leaves it as it was, and
// opening the dialog makes 'p' a copy whatever follows.
TEST(CopyCommand, ChoiceOneFillsTheClipboard) {
  Fixture f;
  f.box.Run({"C:\\work"}, KeysTo(f.box, "verslag.txt") + "k1");
  EXPECT_EQ(state.clipboard, "C:\\work\\verslag.txt");
  EXPECT_EQ(state.clipboardMode, 0);
  f.box.Run({"C:\\work"}, KeysTo(f.box, "Foto") + "k1");
  EXPECT_EQ(state.clipboard, "<DIR>C:\\work\\Foto");

  f.box.Run({"C:\\work"}, KeysSelecting(f.box, {"Foto", "verslag.txt"}) + "k1");
  std::string list = state.clipboard;
  EXPECT_NE(list.find("<DIR>C:\\work\\Foto\x01"), std::string::npos) << list;
  EXPECT_NE(list.find("C:\\work\\verslag.txt\x01"), std::string::npos) << list;
  EXPECT_EQ(list.size(), std::string("<DIR>C:\\work\\Foto\x01" "C:\\work\\verslag.txt\x01").size()) << list;
  EXPECT_EQ(SelectedLines(), std::vector<long>{});
  // ".." selected with Shift+Up from line 2 is no entry of the list.
  f.box.Run({"C:\\work"}, "{Down}{S-Up}{Down}k1");
  list = state.clipboard;
  EXPECT_EQ(list.find(".."), std::string::npos) << list;
  EXPECT_EQ(std::count(list.begin(), list.end(), CLIPBOARD_SEPARATOR), 1) << list;

  for (const char* key : {"{Esc}", "4", "x", "{Enter}"}) {
    RunResult run = f.box.Run({"C:\\work"}, KeysTo(f.box, "verslag.txt") + "k1v{Esc}k" + key);
    EXPECT_FALSE(run.ended) << key;
    EXPECT_EQ(state.clipboard, "C:\\work\\verslag.txt") << key;
    EXPECT_EQ(state.clipboardMode, 0) << key;
  }
  EXPECT_EQ(f.box.List("c/work"), (Names{"Foto", "a.b.c", "doel", "verslag.txt"}));
}

TEST(CopyCommand, ChoiceTwoCopiesBesideWithTheMark) {
  Fixture f;
  f.box.Run({"C:\\work"}, KeysTo(f.box, "verslag.txt") + "k2");
  f.box.Run({"C:\\work"}, KeysTo(f.box, "a.b.c") + "k2");
  f.box.Run({"C:\\work"}, KeysTo(f.box, "Foto") + "k2");
  EXPECT_EQ(f.box.Read("c/work/verslag(Kopie).txt"), "verslag");
  EXPECT_EQ(f.box.Read("c/work/a.b(Kopie).c"), "abc");
  f.ExpectFotoAt("c/work/Foto(Kopie)");
  EXPECT_EQ(state.clipboard, "");

  // Again on the file: the interpreter asks before replacing the copy.
  f.box.File("c/work/verslag(Kopie).txt", "eigen");
  f.box.Run({"C:\\work"}, KeysTo(f.box, "verslag.txt") + "k2");
  EXPECT_NE(VirtualScreenDump().find("Overschrijven van C:\\work\\verslag(Kopie).txt?"), std::string::npos)
      << VirtualScreenDump();
  f.box.Run({"C:\\work"}, KeysTo(f.box, "verslag.txt") + "k2{Esc}");
  EXPECT_EQ(f.box.Read("c/work/verslag(Kopie).txt"), "eigen");
  f.box.Run({"C:\\work"}, KeysTo(f.box, "verslag.txt") + "k2j{Enter}");
  EXPECT_EQ(f.box.Read("c/work/verslag(Kopie).txt"), "verslag");
}

// A selection is copied beside itself, the selection goes, and the copies
// are what a later paste copies.
TEST(CopyCommand, ChoiceTwoOnASelectionLeavesTheCopiesOnTheClipboard) {
  Fixture f;
  f.box.Run({"C:\\work"},
            KeysSelecting(f.box, {"verslag.txt", "a.b.c", "Foto"}) + "k2" + KeysToFolder("C:\\work\\doel") + "p");
  EXPECT_EQ(f.box.Read("c/work/verslag(Kopie).txt"), "verslag");
  EXPECT_EQ(f.box.Read("c/work/a.b(Kopie).c"), "abc");
  f.ExpectFotoAt("c/work/Foto(Kopie)");
  EXPECT_EQ(f.box.List("c/work/doel"), (Names{"Foto(Kopie)", "a.b(Kopie).c", "verslag(Kopie).txt"}));
  f.ExpectFotoAt("c/work/doel/Foto(Kopie)");
  EXPECT_EQ(state.clipboard, "");

  // Once more: the existing copy is asked about, and the selection goes.
  f.box.File("c/work/verslag(Kopie).txt", "eigen");
  f.box.Run({"C:\\work"}, KeysSelecting(f.box, {"verslag.txt"}) + "k2{Esc}");
  EXPECT_EQ(SelectedLines(), std::vector<long>{});
  EXPECT_EQ(f.box.Read("c/work/verslag(Kopie).txt"), "eigen");
}

struct DestinationCase {
  const char* entry;
  const char* answer;
  const char* copy;  // sandbox path of the copy made, "" for none
};

// Choice 3 on one entry: the answer goes to copy as typed; for a folder a
// drive or a path from a root is the folder the copy goes into, and an
// existing folder takes it under its own name.
TEST(CopyCommand, ChoiceThreeCopiesOneEntryToTheTypedDestination) {
  const DestinationCase cases[] = {
      {"verslag.txt", "..", "c/verslag.txt"},
      {"verslag.txt", "doel", "c/work/doel/verslag.txt"},
      {"verslag.txt", "nieuw.txt", "c/work/nieuw.txt"},
      {"verslag.txt", "verslag, kopie.txt", "c/work/verslag, kopie.txt"},  // a comma is part of the name
      {"verslag.txt", "D:\\", "d/verslag.txt"},
      {"verslag.txt", "D:\\nieuw.txt", "d/nieuw.txt"},
      {"verslag.txt", "\\", "c/verslag.txt"},
      {"verslag.txt", "", ""},
      {"Foto", "..", "c/Foto"},
      {"Foto", "\\", "c/Foto"},
      {"Foto", "D:", "d/Foto"},
      {"Foto", "D:\\", "d/Foto"},
      {"Foto", "D:\\Backup", "d/Backup/Foto"},
      {"Foto", "doel", "c/work/doel/Foto"},
      {"Foto", "Album", "c/work/Album"},
      {"Foto", "Album, 2011", "c/work/Album, 2011"},
      {"Foto", "\\Archief", "c/Archief/Foto"},
      {"Foto", "", ""},
  };
  for (const DestinationCase& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " to \"" + c.answer + "\"");
    Fixture f;
    f.box.Run({"C:\\work"}, KeysTo(f.box, c.entry) + "k3" + c.answer + "{Enter}");
    if (c.copy[0] == '\0') {
      EXPECT_EQ(f.box.List("c/work"), (Names{"Foto", "a.b.c", "doel", "verslag.txt"}));
      EXPECT_EQ(f.box.List("d"), Names{});
    } else if (std::string(c.entry) == "Foto") {
      f.ExpectFotoAt(c.copy);
    } else {
      EXPECT_EQ(f.box.Read(c.copy), "verslag");
    }
    EXPECT_EQ(f.box.Read("c/work/verslag.txt"), "verslag");
    f.ExpectFotoAt("c/work/Foto");
  }
  // A folder of the copy's name there already: the copy goes into it.
  Fixture f;
  f.box.Folder("d/Backup/Foto");
  f.box.Run({"C:\\work"}, KeysTo(f.box, "Foto") + "k3D:\\Backup{Enter}");
  f.ExpectFotoAt("d/Backup/Foto/Foto");
}

// Choice 3 on a selection: only an existing folder (or a bare drive) is
// taken; anything else copies nothing, empties the clipboard and leaves the
// selection for another try.
TEST(CopyCommand, ChoiceThreeCopiesASelectionIntoAnExistingFolder) {
  const DestinationCase cases[] = {
      {"", "D:", "d"},
      {"", "D:\\", "d"},
      {"", "doel", "c/work/doel"},
      {"", "doel\\", "c/work/doel"},
      {"", "C:\\work\\doel", "c/work/doel"},
      {"", "\\work\\doel", "c/work/doel"},
  };
  for (const DestinationCase& c : cases) {
    SCOPED_TRACE(std::string("to \"") + c.answer + "\"");
    Fixture f;
    f.box.Run({"C:\\work"}, KeysSelecting(f.box, {"verslag.txt", "Foto"}) + "k3" + c.answer + "{Enter}");
    EXPECT_EQ(f.box.Read(std::string(c.copy) + "/verslag.txt"), "verslag");
    f.ExpectFotoAt(std::string(c.copy) + "/Foto");
    EXPECT_EQ(SelectedLines(), std::vector<long>{});
    EXPECT_NE(state.clipboard.find("C:\\work\\verslag.txt\x01"), std::string::npos);
  }
  // ".." from a folder right below a root names the root, which lists no ".".
  for (const char* answer : {"nergens", "verslag.txt", "", "\\", ".."}) {
    SCOPED_TRACE(std::string("to \"") + answer + "\"");
    Fixture f;
    f.box.Run({"C:\\work"}, KeysSelecting(f.box, {"verslag.txt", "Foto"}) + "k3" + answer + "{Enter}");
    EXPECT_EQ(f.box.List("c/work"), (Names{"Foto", "a.b.c", "doel", "verslag.txt"}));
    EXPECT_EQ(f.box.List("c/work/doel"), Names{});
    EXPECT_EQ(state.clipboard, "");
    EXPECT_EQ(SelectedLines().size(), 2u);
  }
  // From a deeper folder ".." is the folder above.
  Fixture f;
  f.box.File("c/work/Foto/2010/zon.jpg", "zon");
  f.box.Run({"C:\\work\\Foto\\2010"}, KeysSelecting(f.box, {"zon.jpg"}, "C:\\work\\Foto\\2010") + "k3..{Enter}");
  EXPECT_EQ(f.box.Read("c/work/Foto/zon.jpg"), "zon");
}

TEST(PasteCopy, IntoTheSameFolderTheCopiesGetTheMark) {
  Fixture f;
  f.box.Run({"C:\\work"}, KeysTo(f.box, "verslag.txt") + "k1pp");
  EXPECT_EQ(f.box.Read("c/work/verslag(Kopie).txt"), "verslag");
  EXPECT_EQ(state.clipboard, "");  // so the second 'p' did nothing
  f.box.Run({"C:\\work"}, KeysTo(f.box, "Foto") + "k1p");
  f.ExpectFotoAt("c/work/Foto(Kopie)");
  f.box.Run({"C:\\work"}, KeysSelecting(f.box, {"a.b.c", "doel"}) + "k1p");
  EXPECT_EQ(f.box.Read("c/work/a.b(Kopie).c"), "abc");
  EXPECT_TRUE(f.box.Exists("c/work/doel(Kopie)"));

  // Pasted again: asked, and on No the first copy stays as the user left it.
  f.box.File("c/work/verslag(Kopie).txt", "eigen");
  f.box.Run({"C:\\work"}, KeysTo(f.box, "verslag.txt") + "k1p");
  SCOPED_TRACE(VirtualScreenDump());
  EXPECT_EQ(TextAt(7, 29, 24), "         Bezig          ");
  EXPECT_EQ(Background(6, 29), 2);
  EXPECT_EQ(Background(8, 52), 2);
  // The question stands in the box, grown to hold it, and nothing of the
  // panel stays beside it.
  EXPECT_EQ(TextAt(9, 7, 68), "   Overschrijven van C:\\work\\verslag(Kopie).txt? (Ja/Nee/Alle):" + std::string(5, ' '));
  for (int row = 6; row <= 10; ++row) {
    EXPECT_EQ(Background(row, 7), 2) << row;
    EXPECT_EQ(Background(row, 74), 2) << row;
    EXPECT_NE(Background(row, 6), 2) << row;
    EXPECT_NE(Background(row, 75), 2) << row;
  }
  f.box.Run({"C:\\work"}, KeysTo(f.box, "verslag.txt") + "k1pn");
  EXPECT_EQ(f.box.Read("c/work/verslag(Kopie).txt"), "eigen");
}

TEST(PasteCopy, IntoAnotherFolderTheCopiesKeepTheirNames) {
  Fixture f;
  std::string intoDoel = KeysToFolder("C:\\work\\doel") + "p";
  f.box.Run({"C:\\work"}, KeysTo(f.box, "verslag.txt") + "k1" + intoDoel);
  EXPECT_EQ(f.box.Read("c/work/doel/verslag.txt"), "verslag");
  f.box.Run({"C:\\work"}, KeysTo(f.box, "Foto") + "k1" + intoDoel);
  f.ExpectFotoAt("c/work/doel/Foto");
  // Foto is there now: its files are asked about, "Alle" once.
  f.box.Run({"C:\\work"}, KeysSelecting(f.box, {"a.b.c", "Foto"}) + "k1" + intoDoel + "a");
  EXPECT_EQ(f.box.Read("c/work/doel/a.b.c"), "abc");
  EXPECT_EQ(f.box.List("c/work/doel"), (Names{"Foto", "a.b.c", "verslag.txt"}));
  EXPECT_EQ(f.box.List("c/work"), (Names{"Foto", "a.b.c", "doel", "verslag.txt"}));
  EXPECT_EQ(state.clipboard, "");
}

// The dialog opened last decides what 'p' does: a move's clipboard followed
// by 'k' and Escape is copied.
TEST(PasteCopy, OpeningTheCopyDialogMakesTheNextPasteACopy) {
  Fixture f;
  f.box.Run({"C:\\work"},
            KeysSelecting(f.box, {"verslag.txt", "a.b.c"}) + "v1k{Esc}" + KeysToFolder("C:\\work\\doel") + "p");
  EXPECT_EQ(f.box.List("c/work/doel"), (Names{"a.b.c", "verslag.txt"}));
  EXPECT_EQ(f.box.Read("c/work/verslag.txt"), "verslag");
  EXPECT_EQ(f.box.Read("c/work/a.b.c"), "abc");
}

// A source gone by the time of the paste: the copy fails, nothing is made,
// the clipboard is empty, and the interpreter's message stays on the header
// row until the next key, which the main loop then takes.
TEST(PasteCopy, AVanishedSourceMakesNothingAndSaysSo) {
  Fixture f;
  f.box.Run({"C:\\work"}, KeysTo(f.box, "verslag.txt") + "k1" + KeysToFolder("C:\\work\\doel"));
  ASSERT_EQ(state.clipboard, "C:\\work\\verslag.txt");
  std::remove(f.box.Path("c/work/verslag.txt").c_str());
  VirtualQueueKeys("{Wait 500}{Down}");
  EXPECT_TRUE(RunRoutine(PasteCopy));
  EXPECT_EQ(f.box.List("c/work/doel"), Names{});
  EXPECT_EQ(state.clipboard, "");
  std::string message = "Het systeem kan het opgegeven bestand niet vinden.";
  EXPECT_EQ(TextAt(1, 1, message.size() + 1), message + " ");
  EXPECT_EQ(Foreground(1, 1), 11);
  EXPECT_EQ(Background(1, 1), 5);
  EXPECT_TRUE(KeyWaiting());
}

// A folder holding a mount of the folder it lies in: 'k' "2" copies what it
// can once and never walks into its own copy; the loop it meets is named on
// the header row.
TEST(CopyCommand, ChoiceTwoOnAFolderHoldingAMountOfItsParentEnds) {
#ifdef _WIN32
  GTEST_SKIP() << "the loop is a bind mount in a mount namespace of Linux";
#else
  Fixture f;
  f.box.File("c/work/z.loop/g", "g");
  f.box.Folder("c/work/z.loop/b");
  int code = RunWithOwnMounts([&] {
    if (mount(f.box.Path("c/work").c_str(), f.box.Path("c/work/z.loop/b").c_str(), nullptr, MS_BIND, nullptr) != 0)
      return CHILD_SKIPPED;
    f.box.Run({"C:\\work"}, KeysTo(f.box, "z.loop") + "k2");
    if (f.box.Read("c/work/z(Kopie).loop/g") != "g") return 1;
    if (f.box.Read("c/work/z(Kopie).loop/b/verslag.txt") != "verslag") return 2;
    if (f.box.Exists("c/work/z(Kopie).loop/b/z.loop") || f.box.Exists("c/work/z(Kopie).loop/b/z(Kopie).loop")) return 3;
    if (ScreenRow(1).find("Kan geen cyclische kopie uitvoeren.") == std::string::npos) return 4;
    return 0;
  });
  if (code == CHILD_SKIPPED) GTEST_SKIP() << "mount namespaces are refused here";
  EXPECT_EQ(code, 0);
#endif
}

// A folder copied onto one of the same name merges into it and asks before
// it replaces any file, as a file copy does; "Alle" holds for the rest of
// the command, and for the rest of a pasted selection.
TEST(PasteCopy, AFolderOntoItsNamesakeAsksBeforeEachFileItReplaces) {
  Fixture f;
  f.box.File("c/work/doel/Foto/.verborgen", "eigen h");
  f.box.File("c/work/doel/Foto/2010/strand.jpg", "eigen jpg");
  f.box.File("c/work/doel/Foto/alleen.txt", "blijft");
  std::string intoDoel = KeysToFolder("C:\\work\\doel") + "p";
  f.box.Run({"C:\\work"}, KeysTo(f.box, "Foto") + "k1" + intoDoel + "nj");
  EXPECT_EQ(f.box.Read("c/work/doel/Foto/.verborgen"), "eigen h");
  EXPECT_EQ(f.box.Read("c/work/doel/Foto/2010/strand.jpg"), "jpg");
  EXPECT_EQ(f.box.Read("c/work/doel/Foto/alleen.txt"), "blijft");
  EXPECT_EQ(VirtualPendingKeys(), 0);

  // The same onto the copy beside it ('k' "2"); Escape is No.
  f.box.File("c/work/Foto(Kopie)/.verborgen", "eigen h");
  f.box.File("c/work/Foto(Kopie)/2010/strand.jpg", "eigen jpg");
  // The question stands in the dialog's last rows, the path cut in its
  // middle so that the name stays whole.
  f.box.Run({"C:\\work"}, KeysTo(f.box, "Foto") + "k2{Esc}");
  EXPECT_EQ(TextAt(17, 9, 64), " Overschrijven van C:\\work\\Foto(K~\\strand.jpg? (Ja/Nee/Alle):   ")
      << VirtualScreenDump();
  f.box.Run({"C:\\work"}, KeysTo(f.box, "Foto") + "k2{Esc}j");
  EXPECT_EQ(f.box.Read("c/work/Foto(Kopie)/.verborgen"), "eigen h");
  EXPECT_EQ(f.box.Read("c/work/Foto(Kopie)/2010/strand.jpg"), "jpg");

  // A selection: one "Alle" answers every file of every entry.
  f.box.File("c/work/doel/Foto/.verborgen", "eigen h");
  f.box.File("c/work/doel/verslag.txt", "eigen verslag");
  f.box.Run({"C:\\work"}, KeysSelecting(f.box, {"Foto", "verslag.txt"}) + "k1" + intoDoel + "a");
  EXPECT_EQ(f.box.Read("c/work/doel/Foto/.verborgen"), "h");
  EXPECT_EQ(f.box.Read("c/work/doel/Foto/2010/strand.jpg"), "jpg");
  EXPECT_EQ(f.box.Read("c/work/doel/verslag.txt"), "verslag");
  EXPECT_EQ(state.clipboard, "");
  EXPECT_EQ(VirtualPendingKeys(), 0);
}

// A typed destination that holds the file already: the interpreter's
// question stands inside the dialog, in its last two rows, a long name cut
// in its middle with "~", and one key answers it.
TEST(CopyCommand, TheQuestionAfterATypedDestinationStandsInTheDialog) {
  Fixture f;
  std::string name = std::string(60, 'n') + ".txt";
  f.box.File("c/work/" + name, "nieuw");
  f.box.File("d/" + name, "oud");
  f.box.File("d/verslag.txt", "oud verslag");
  f.box.Run({"C:\\work"}, KeysTo(f.box, name) + "k3D:\\{Enter}");
  EXPECT_EQ(TextAt(17, 7, 68), "   Overschrijven van D:\\nnnnnnnnn~nnnnnnnnn.txt? (Ja/Nee/Alle):     ")
      << VirtualScreenDump();
  EXPECT_EQ(Background(17, 7), 2);
  // A key that is no answer rings and shows nowhere.
  f.box.Run({"C:\\work"}, KeysTo(f.box, name) + "k3D:\\{Enter}x");
  EXPECT_EQ(VirtualBellCount(), 1);
  EXPECT_EQ(TextAt(18, 7, 68), std::string(68, ' '));
  f.box.Run({"C:\\work"}, KeysTo(f.box, name) + "k3D:\\{Enter}n");
  EXPECT_EQ(f.box.Read("d/" + name), "oud");
  f.box.Run({"C:\\work"}, KeysTo(f.box, "verslag.txt") + "v2D:\\{Enter}");
  EXPECT_EQ(TextAt(17, 7, 68), "   Overschrijven van D:\\verslag.txt? (Ja/Nee/Alle): " + std::string(16, ' '))
      << VirtualScreenDump();
  f.box.Run({"C:\\work"}, KeysTo(f.box, "verslag.txt") + "v2D:\\{Enter}j");
  EXPECT_EQ(f.box.Read("d/verslag.txt"), "verslag");
  EXPECT_FALSE(f.box.Exists("c/work/verslag.txt"));
}

}  // namespace
