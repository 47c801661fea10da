// A command acts on exactly the entry the screen showed: the entry under the
// cursor, the selection and the clipboard keep the identity they were listed
// (or put on the clipboard) with. An entry gone, made anew or become a
// folder meanwhile is left alone, and the header row says so over the panel
// listed again; a cursor on a blank row stands on no entry.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/state.h"
#include "fileops/fileops_rig.h"
#include "panel/mainloop.h"
#include "panel/panel_screen.h"
#include "platform/console/virtual_console.h"
#include "support/harness.h"
#include "support/isolation.h"

namespace {

const std::string GONE = "Het systeem kan het opgegeven bestand niet vinden.";
const std::string CHANGED = "Map is gewijzigd; kijk opnieuw.";

// The keys before, then (when the program next looks for a key) the change
// another process makes, then the keys after; the run goes on from where the
// keys before left it. Returns the header row as it stood when the keys
// after were used up, before any keys left.
std::string KeysAroundChange(const Sandbox& box, const std::string& before, const std::function<void()>& change,
                             const std::string& after, const std::string& left = "") {
  box.Run({"C:\\work"}, "");
  VirtualReset(25);
  VirtualQueueKeys(before);
  VirtualQueueAction(change);
  VirtualQueueKeys(after);
  std::string header;
  VirtualQueueAction([&header] { header = ScreenRow(1); });
  VirtualQueueKeys(left);
  RunRoutine(MainLoop);
  return header.empty() ? ScreenRow(1) : header;
}

// Another file under the same name: made beside the entry, then put in its
// place, so that it cannot take the old one's inode.
void MadeAnew(const Sandbox& box, const std::string& relative, const std::string& content) {
  box.File(relative + ".nieuw", content);
  std::filesystem::remove_all(box.Path(relative));
  std::filesystem::rename(box.Path(relative + ".nieuw"), box.Path(relative));
}

struct ChangeCase {
  const char* what;
  std::string to;      // the entry the cursor goes to first
  const char* before;  // keys on it before the change
  std::function<void(const Sandbox&)> change;
  const char* after;   // keys after the change, the last one the command's
  std::function<void(const Sandbox&)> check;  // nothing done to the entry
  const char* left = "";  // keys after the message, as a careless user types on
};

TEST(SameEntry, ACommandOnAnEntryGoneOrMadeAnewDoesNothing) {
  SKIP_UNDER_WINE(WINE_MOVES_BIRTH);
  const ChangeCase cases[] = {
      {"d on a folder removed, another of its name in other case there", "Data", "",
       [](const Sandbox& box) { std::filesystem::remove_all(box.Path("c/work/Data")); }, "d",
       [](const Sandbox& box) { EXPECT_EQ(box.Read("c/work/data/precious"), "p"); }, "j"},
      {"d answered after the file was made anew", "a.txt", "d",
       [](const Sandbox& box) { MadeAnew(box, "c/work/a.txt", "new"); }, "j",
       [](const Sandbox& box) { EXPECT_EQ(box.Read("c/work/a.txt"), "new"); }},
      {"d answered after the file was removed and made again, perhaps under its old inode number", "a.txt", "d",
       [](const Sandbox& box) {
         unlink(box.Path("c/work/a.txt").c_str());
         box.File("c/work/a.txt", "new");
       },
       "j", [](const Sandbox& box) { EXPECT_EQ(box.Read("c/work/a.txt"), "new"); }},
      {"r on a file made anew", "a.txt", "", [](const Sandbox& box) { MadeAnew(box, "c/work/a.txt", "new"); },
       "r", [](const Sandbox& box) {
         EXPECT_EQ(box.Read("c/work/a.txt"), "new");
         EXPECT_FALSE(box.Exists("c/work/z.txt"));
       }, "z.txt{Enter}"},
      {"r with the new name typed while the file was made anew", "a.txt", "rz.txt",
       [](const Sandbox& box) { MadeAnew(box, "c/work/a.txt", "new"); }, "{Enter}",
       [](const Sandbox& box) { EXPECT_FALSE(box.Exists("c/work/z.txt")); }},
      {"k 2 on a folder become a file", "Data", "", [](const Sandbox& box) { MadeAnew(box, "c/work/Data", "f"); },
       "k", [](const Sandbox& box) { EXPECT_FALSE(box.Exists("c/work/Data(Kopie)")); }, "2"},
      {"v 2 with the destination typed while the file was made anew", "a.txt", "v2",
       [](const Sandbox& box) { MadeAnew(box, "c/work/a.txt", "new"); }, "D:\\{Enter}",
       [](const Sandbox& box) { EXPECT_FALSE(box.Exists("d/a.txt")); }},
      {"a on a file made anew", "a.txt", "", [](const Sandbox& box) { MadeAnew(box, "c/work/a.txt", "new"); },
       "a", [](const Sandbox& box) {
         struct stat st;
         ASSERT_EQ(stat(box.Path("c/work/a.txt").c_str(), &st), 0);
         EXPECT_NE(st.st_mode & S_IWUSR, 0u);
       }, "{Wait 1500}r{Enter}"},
      {"Enter on a folder removed", "Data", "",
       [](const Sandbox& box) { std::filesystem::remove_all(box.Path("c/work/Data")); }, "{Enter}",
       [](const Sandbox&) { EXPECT_EQ(state.currentPath, "C:\\work\\"); }},
  };
  for (const ChangeCase& test : cases) {
    SCOPED_TRACE(test.what);
    Sandbox box;
    box.File("c/work/a.txt", "a");
    box.File("c/work/Data/report.txt", "r");
    box.File("c/work/data/precious", "p");
    std::string keys = KeysTo(box, test.to) + test.before;
    std::string header = KeysAroundChange(box, keys, [&] { test.change(box); }, test.after, test.left);
    test.check(box);
    // A change the watch saw before the command's key: the folder is listed
    // again first, and the key does nothing when its entry is not the one
    // shown. A change while the command asks: its check finds the entry gone.
    const std::string& expected = *test.before ? GONE : CHANGED;
    EXPECT_EQ(header.substr(0, expected.size()), expected) << VirtualScreenDump();
    EXPECT_EQ(RowOfName("a.txt") != 0, box.Exists("c/work/a.txt"));  // the panel was listed again
  }
}

// A new name sorted in above the cursor while the user looks: the folder is
// listed again before the key acts, the cursor stays on its entry, and 'd'
// removes exactly the entry the screen showed.
TEST(SameEntry, AnEntryAddedAboveTheCursorLeavesTheCommandOnItsEntry) {
  Sandbox box;
  box.File("c/work/a.txt", "a");
  box.File("c/work/b.txt", "b");
  box.File("c/work/c.txt", "c");
  KeysAroundChange(box, KeysTo(box, "b.txt"), [&] { box.File("c/work/aa.txt", "new"); }, "d", "j");
  EXPECT_EQ(box.List("c/work"), (std::vector<std::string>{"a.txt", "aa.txt", "c.txt"})) << VirtualScreenDump();
}

TEST(SameEntry, ThePasteChecksEveryClipboardEntry) {
  SKIP_UNDER_WINE(WINE_MOVES_BIRTH);
  struct PasteCase {
    const char* what;
    const char* put;  // the dialog keys that put the entries on the clipboard
    bool selection;
    std::function<void(const Sandbox&)> change;
  };
  const PasteCase cases[] = {
      {"copied, the file removed and one of its name in other case left", "k1", false,
       [](const Sandbox& box) { unlink(box.Path("c/work/A.txt").c_str()); }},
      {"moved, the file removed and one of its name in other case left", "v1", false,
       [](const Sandbox& box) { unlink(box.Path("c/work/A.txt").c_str()); }},
      {"a list copied, one file become a folder", "k1", true,
       [](const Sandbox& box) {
         box.File("c/work/b.nieuw/los.txt", "los");
         unlink(box.Path("c/work/b.txt").c_str());
         std::filesystem::rename(box.Path("c/work/b.nieuw"), box.Path("c/work/b.txt"));
       }},
      {"a list moved, one file made anew", "v1", true, [](const Sandbox& box) { MadeAnew(box, "c/work/b.txt", "n"); }},
  };
  for (const PasteCase& test : cases) {
    SCOPED_TRACE(test.what);
    Sandbox box;
    box.File("c/work/A.txt", "A");
    box.File("c/work/a.txt", "a");
    box.File("c/work/b.txt", "b");
    box.Folder("d/doel");
    std::string keys = test.selection ? KeysSelecting(box, {"A.txt", "b.txt"}) : KeysTo(box, "A.txt");
    std::string header = KeysAroundChange(box, keys + test.put, [&] { test.change(box); }, "\\D:\\doel{Enter}p");
    EXPECT_EQ(box.List("d/doel"), std::vector<std::string>{});
    EXPECT_EQ(box.Read("c/work/a.txt"), "a");
    EXPECT_EQ(header.substr(0, GONE.size()), GONE) << VirtualScreenDump();
  }
}

// The clipboard keeps the identity of the entry put there: unchanged, the
// paste goes on as before.
TEST(SameEntry, AnUnchangedClipboardIsPasted) {
  SKIP_UNDER_WINE(WINE_MOVES_BIRTH);
  Sandbox box;
  box.File("c/work/A.txt", "A");
  box.File("c/work/a.txt", "a");
  box.Folder("d/doel");
  box.Run({"C:\\work"}, KeysSelecting(box, {"A.txt", "a.txt"}) + "k1\\D:\\doel{Enter}p");
  EXPECT_EQ(box.Read("d/doel/A.txt"), "A");
  EXPECT_EQ(box.Read("d/doel/a.txt"), "a");
}

// After End and 'd' "j" the cursor stands below the last entry; after PgDn
// past the end it stands on a blank row too. No command acts there, and no
// entry of the same name in another case stands in.
TEST(SameEntry, ABlankRowIsNoEntry) {
#ifdef _WIN32
  GTEST_SKIP() << "its fixture holds names that differ in case alone, which Windows cannot hold side by side";
#else
  Sandbox box;
  box.File("c/work/X", "groot");
  box.File("c/work/x", "klein");
  box.Run({"C:\\work"}, "{End}djd");
  EXPECT_EQ(box.List("c/work").size(), 1u);
  EXPECT_EQ(ScreenRow(10).find("wissen?"), std::string::npos) << VirtualScreenDump();
  box.Run({"C:\\work"}, "{End}{Down}dj");
  EXPECT_EQ(box.List("c/work").size(), 1u);

  box.File("c/work/y", "y");
  box.Run({"C:\\work"}, "{PgDn}d");
  EXPECT_EQ(ScreenRow(10).find("wissen?"), std::string::npos) << VirtualScreenDump();
  box.Run({"C:\\work"}, "{PgDn}dj");
  EXPECT_EQ(box.List("c/work").size(), 2u);
#endif
}

// Two folders whose names show alike in code page 850: Enter on either
// cannot tell which is meant, and the panel stays in the folder it showed.
TEST(SameEntry, EnterOnAFolderWhoseNameShowsLikeAnotherStays) {
  setenv("ZAVRO_CODEPAGE", "850", 1);
  Sandbox box;
  box.File("c/work/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E/a.txt", "a");
  box.File("c/work/\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97/b.txt", "b");
  box.Run({"C:\\work"}, KeysTo(box, "???") + "{Enter}");
  EXPECT_EQ(state.currentPath, "C:\\work\\");
  EXPECT_EQ(ScreenRow(1).substr(0, GONE.size()), GONE) << VirtualScreenDump();
  EXPECT_NE(RowOfName("???"), 0);
  unsetenv("ZAVRO_CODEPAGE");
}

// Another process changes the folder, the panel draws the change by itself,
// and a command's key comes gap milliseconds after that drawing (on the
// program's clock). Returns the header row as it stood after the key.
std::string KeyAfterDrawnChange(const Sandbox& box, const std::string& before, const std::function<void()>& change,
                                const std::string& moved, int gap, const std::string& key,
                                const std::string& left = "") {
  box.Run({"C:\\work"}, "");
  VirtualReset(25);
  VirtualQueueKeys(before);
  VirtualQueueAction(change);
  VirtualQueueKeys("{Wait 300}" + moved + "{Wait " + std::to_string(gap) + "}" + key);
  std::string header;
  VirtualQueueAction([&header] { header = ScreenRow(1); });
  VirtualQueueKeys(left);
  RunRoutine(MainLoop);
  return header;
}

struct DrawnChangeCase {
  const char* what;
  std::function<std::string(const Sandbox&)> before;  // keys before the change
  std::function<void(const Sandbox&)> change;
  const char* moved;  // keys after the drawing, before the command's (a click)
  const char* gone;   // removed once the key comes late enough
};

TEST(SameEntry, AnEntryTheScreenHasJustChangedToIsNotActedOn) {
  SKIP_UNDER_WINE(WINE_MOVES_BIRTH);
  const DrawnChangeCase cases[] = {
      {"the entry under the cursor removed, a neighbour in other case in its place",
       [](const Sandbox& box) { return KeysTo(box, "Data"); },
       [](const Sandbox& box) { std::filesystem::remove_all(box.Path("c/work/Data")); }, "", "c/work/data"},
      {"a folder made on the blank row under the cursor",
       [](const Sandbox&) { return std::string(Repeat("{Down}", 6)); },
       [](const Sandbox& box) { box.File("c/work/zz/binnen", "z"); }, "", "c/work/zz"},
      {"the marked entries removed, the cursor on an unmarked one",
       [](const Sandbox& box) { return KeysSelecting(box, {"a.txt", "b.txt", "c.txt"}) + "{Down}"; },
       [](const Sandbox& box) {
         for (const char* name : {"a.txt", "b.txt", "c.txt"}) unlink(box.Path(std::string("c/work/") + name).c_str());
       },
       "", "c/work/Data"},
      {"a click on a row whose entry changed", [](const Sandbox&) { return std::string(); },
       [](const Sandbox& box) { box.File("c/work/0.txt", "n"); }, "{Click 4 40}", "c/work/a.txt"},
      {"the entry under the cursor made anew",
       [](const Sandbox& box) { return KeysTo(box, "Data"); },
       [](const Sandbox& box) {
         std::filesystem::remove_all(box.Path("c/work/Data"));
         box.Folder("c/work/Data");
       },
       "", "c/work/Data"},
  };
  for (const DrawnChangeCase& test : cases) {
    for (int gap : {10, 1500}) {
      SCOPED_TRACE(std::string(test.what) + ", the key " + std::to_string(gap) + " ms after the drawing");
      Sandbox box;
      for (const char* name : {"a.txt", "b.txt", "c.txt"}) box.File(std::string("c/work/") + name, name);
      box.File("c/work/Data/report.txt", "r");
      box.File("c/work/data/precious", "p");
      std::string header = KeyAfterDrawnChange(box, test.before(box), [&] { test.change(box); }, test.moved, gap,
                                               "d", "j");
      bool refused = gap < 1000;
      EXPECT_EQ(header.substr(0, CHANGED.size()) == CHANGED, refused) << header;
      EXPECT_EQ(VirtualBellCount(), refused ? 1 : 0);
      EXPECT_EQ(box.Exists(test.gone), refused) << VirtualScreenDump();
    }
  }
}

// Every command that changes, copies, moves or opens entries holds back
// just after such a change; movement keys, Enter and 'g' act at once.
TEST(SameEntry, OnlyCommandsOnEntriesWaitForAChangeToBeSeen) {
  SKIP_UNDER_WINE(WINE_MOVES_BIRTH);
  const struct {
    const char* keys;
    bool refused;
  } cases[] = {
      {"r", true}, {"k", true}, {"v", true}, {"a", true}, {"u", true}, {"d", true},
      {"{Enter}", false}, {"g", false}, {"{Up}", false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.keys);
    Sandbox box;
    box.File("c/work/Data/report.txt", "r");
    box.File("c/work/data/precious", "p");
    std::string header = KeyAfterDrawnChange(
        box, KeysTo(box, "Data"), [&] { std::filesystem::remove_all(box.Path("c/work/Data")); }, "", 10, test.keys);
    EXPECT_EQ(header.substr(0, CHANGED.size()) == CHANGED, test.refused) << VirtualScreenDump();
    if (std::string(test.keys) == "{Enter}") {
      EXPECT_EQ(state.currentPath, "C:\\work\\data\\");
    }
  }
  // The text editors open files only; the cursor goes to one first.
  for (const char* key : {"t", "n", "e"}) {
    SCOPED_TRACE(key);
    Sandbox box;
    box.File("c/work/A.txt", "old");
    box.File("c/work/a.txt", "other");
    std::string header = KeyAfterDrawnChange(
        box, KeysTo(box, "A.txt"),
        [&] {
          unlink(box.Path("c/work/A.txt").c_str());
          // An editor the key would start is none that waits for a person.
          state.helpers.textEditor = state.helpers.hexEditor = state.helpers.secondTextEditor = "Ontbreekt.exe";
        },
        "", 10, key);
    EXPECT_EQ(header.substr(0, CHANGED.size()), CHANGED) << VirtualScreenDump();
  }
}

// Keys typed on after a refusal, before the user could read it, are dropped
// (the message stays until a key typed later, which acts); Escape on the
// message only removes it.
TEST(SameEntry, KeysTypedOnAfterARefusalAreDropped) {
  const struct {
    const char* left;
    bool made;    // the folder "plan" was made
    bool ended;   // the program ended
    bool shown;   // the message still on the header row
  } cases[] = {
      {"mplan{Enter}", false, false, true},
      {"mplan{Enter}{Esc}", false, false, true},
      {"{Wait 500}mplan{Enter}", true, false, false},
      {"{Wait 500}{Esc}", false, false, false},
      {"{Wait 500}{Esc}{Esc}", false, true, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.left);
    Sandbox box;
    box.File("c/work/a.txt", "a");
    box.Run({"C:\\work"}, "");
    VirtualReset(25);
    VirtualQueueKeys(KeysTo(box, "a.txt"));
    VirtualQueueAction([&] { MadeAnew(box, "c/work/a.txt", "new"); });
    VirtualQueueKeys("r");
    VirtualQueueKeys(test.left);
    bool ended = RunRoutine(MainLoop);
    EXPECT_EQ(ended, test.ended);
    EXPECT_EQ(box.Exists("c/work/plan"), test.made);
    EXPECT_EQ(ScreenRow(1).substr(0, CHANGED.size()) == CHANGED, test.shown) << VirtualScreenDump();
    EXPECT_EQ(box.Read("c/work/a.txt"), "new");
  }
}

// What the listing reported (the folder shown removed) stands on the header
// row like a command's message: Escape only removes it, and the next
// Escape ends the program.
TEST(SameEntry, EscapeOnAListingsReportOnlyRemovesIt) {
  SKIP_UNDER_WINE(WINE_MOVES_BIRTH);
  for (const char* keys : {"{Esc}", "{Esc}{Esc}"}) {
    SCOPED_TRACE(keys);
    Sandbox box;
    box.File("c/work/sub/a.txt", "a");
    box.Run({"C:\\work\\sub"}, "");
    std::filesystem::remove_all(box.Path("c/work/sub"));
    VirtualReset(25);
    VirtualQueueKeys(keys);
    EXPECT_EQ(RunRoutine(MainLoop), std::string(keys).size() > 5) << VirtualScreenDump();
  }
}

// The folder shown is held by its identity: when its path leads to another
// folder by now (a link to a folder outside every drive put in its place,
// or a neighbour whose name differs only in case once it is moved away),
// the panel goes to the parent and says so, and 'p', 'm' and 'f' make
// nothing in the other folder, whether the change came before their key
// or while they asked for a name.
TEST(SameEntry, NothingIsMadeInAFolderPutInPlaceOfTheOneShown) {
  SKIP_UNDER_WINE(WINE_MOVES_BIRTH);
  const struct {
    const char* what;
    const char* shown;      // the folder shown, below c/work
    const char* elsewhere;  // where the path leads afterwards
  } replacements[] = {
      {"a link to a folder outside every drive", "F", "buiten"},
      {"a neighbour in other case", "Data", "c/work/data"},
  };
  const struct {
    const char* before;  // keys before the change
    const char* after;   // keys after it
  } keys[] = {
      {"", "{Wait 500}p"},
      {"", "{Wait 500}mneu{Enter}"},
      {"", "{Wait 500}fneu.txt{Enter}"},
      {"m", "neu{Enter}"},
      {"f", "neu.txt{Enter}"},
  };
  for (const auto& replacement : replacements) {
    for (const auto& key : keys) {
      SCOPED_TRACE(std::string(replacement.what) + ", " + key.before + key.after);
      Sandbox box;
      box.File("c/work/x.txt", "x");
      box.File("c/work/F/mine.txt", "m");
      box.File("c/work/Data/mine.txt", "m");
      box.File("c/work/data/other.txt", "o");
      box.File("buiten/leeg", "");
      std::string shown = std::string("c/work/") + replacement.shown;
      box.Run({"C:\\work"}, KeysTo(box, "x.txt") + "k1" + KeysToFolder(std::string("C:\\work\\") + replacement.shown));
      ASSERT_EQ(state.currentPath, std::string("C:\\work\\") + replacement.shown + "\\");
      std::vector<std::string> before = box.List(replacement.elsewhere);
      VirtualReset(25);
      VirtualQueueKeys(key.before);
      VirtualQueueAction([&] {
        std::filesystem::rename(box.Path(shown), box.Path(shown + ".oud"));
        if (std::string(replacement.shown) == "F") std::filesystem::create_directory_symlink(box.Path("buiten"), box.Path(shown));
      });
      VirtualQueueKeys("{Wait 300}");
      std::string header;
      VirtualQueueAction([&header] { header = ScreenRow(1); });
      VirtualQueueKeys(key.after);
      RunRoutine(MainLoop);
      EXPECT_EQ(box.List(replacement.elsewhere), before);
      EXPECT_EQ(box.List(shown + ".oud"), (std::vector<std::string>{"mine.txt"}));
      const std::string gone = "Het systeem kan het opgegeven pad niet vinden.";
      EXPECT_TRUE(header.starts_with(gone) || ScreenRow(1).starts_with(gone)) << header << "\n" << VirtualScreenDump();
      EXPECT_EQ(state.currentPath, "C:\\work\\");
    }
  }
}

// A link to a folder outside every drive is no way into it: Enter on it or
// the path change to it leaves the panel where it was, saying so.
TEST(SameEntry, NoFolderIsShownThroughALinkOutsideEveryDrive) {
#ifdef _WIN32
  GTEST_SKIP() << "its fixture holds a symbolic link, which Wine does not make";
#else
  for (const char* keys : {"{Enter}", "\\C:\\work\\L{Enter}"}) {
    SCOPED_TRACE(keys);
    Sandbox box;
    box.File("buiten/geheim.txt", "g");
    box.Folder("c/work");
    std::filesystem::create_directory_symlink(box.Path("buiten"), box.Path("c/work/L"));
    box.Run({"C:\\work"}, KeysTo(box, "L") + keys);
    EXPECT_EQ(state.currentPath, "C:\\work\\");
    EXPECT_TRUE(ScreenRow(1).starts_with("Het systeem kan het opgegeven pad niet vinden.")) << VirtualScreenDump();
    EXPECT_EQ(RowOfName("geheim.txt"), 0);
  }
#endif
}

#ifndef _WIN32
// Mounts drive D: as a file system of the kind named, in a child with
// mounts of its own: an ext2 image with 128-byte inodes on a loop device
// (no birth times) or a tmpfs. False when it cannot be had here.
bool MountDriveD(const Sandbox& box, const std::string& kind) {
  if (kind == "tmpfs") return MountTmpfs(box.Path("d"), "1m");
  std::string image = box.Path("c/ext2.img");
  return std::system(("mkfs.ext2 -q -F -I 128 '" + image + "' 2M >/dev/null 2>&1").c_str()) == 0 &&
         std::system(("mount -o loop '" + image + "' '" + box.Path("d") + "' >/dev/null 2>&1").c_str()) == 0;
}
#endif

// 'd' on D:\A, then another process removes A and makes a new A (which may
// get the same inode number), then "j": the new A stays, a file or a
// folder with its new contents, also where the file system keeps no birth
// time.
TEST(SameEntry, AnEntryMadeAnewUnderItsInodeNumberIsNotTheOneShown) {
#ifdef _WIN32
  GTEST_SKIP() << "the drive is a file system mounted in a mount namespace of Linux";
#else
  for (const char* kind : {"ext2", "tmpfs"}) {
    for (bool folder : {false, true}) {
      SCOPED_TRACE(std::string(kind) + (folder ? ", a folder" : ", a file"));
      Sandbox box;
      int code = RunWithOwnMounts([&] {
        if (!MountDriveD(box, kind)) return CHILD_SKIPPED;
        std::string a = box.Path("d/A");
        auto make = [&](const char* content) {
          if (folder) {
            std::filesystem::create_directory(a);
            box.File("d/A/inhoud", content);
          } else {
            box.File("d/A", content);
          }
        };
        make("oud");
        struct stat before;
        stat(a.c_str(), &before);
        box.Run({"D:\\"}, "");
        VirtualReset(25);
        VirtualQueueKeys(KeysTo(box, "A", "D:\\") + "d");
        bool sameInode = false;
        VirtualQueueAction([&] {
          std::filesystem::remove_all(a);
          make("NIEUW");
          struct stat after;
          stat(a.c_str(), &after);
          sameInode = after.st_ino == before.st_ino;
        });
        VirtualQueueKeys("j");
        RunRoutine(MainLoop);
        if (sameInode) std::printf("%s: the new A has the old one's inode number\n", kind);
        return box.Read(folder ? "d/A/inhoud" : "d/A") == "NIEUW" ? 0 : 1;
      });
      if (code == CHILD_SKIPPED) {
        std::printf("%s cannot be mounted here (mkfs.ext2, loop devices, mount namespaces): skipped\n", kind);
        continue;
      }
      EXPECT_EQ(code, 0);
    }
  }
#endif
}

}  // namespace
