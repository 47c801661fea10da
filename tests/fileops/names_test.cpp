// 'r' renames in a 66-column field where typing overwrites, 'm' makes a
// folder with md, 'f' makes an empty file; none of them makes a name that
// Windows forbids.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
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

struct RenameCase {
  const char* name;
  const char* entry;
  const char* keys;  // after 'r'
  const char* result;
};

TEST(RenameCommand, TheFieldOverwritesAndShifts) {
  const std::string pastTheField = std::string(70, 'q') + "{Enter}";
  const RenameCase cases[] = {
      {"the first key replaces the name", "rapport.txt", "nieuw{Enter}", "nieuw"},
      {"after a move typing overwrites", "abcdefg", "{Right}{Right}{Right}{Right}X{Enter}", "abcdXfg"},
      {"Del at the first position", "xabc", "{Del}{Enter}", "abc"},
      {"Ins at the first position", "abc", "{Ins}{Enter}", " abc"},
      {"Left stops at the first column", "abc", "{Left}{Left}Z{Enter}", "Zbc"},
      {"Escape keeps the name", "abc", "{Right}XY{Esc}", "abc"},
      {"Escape at once", "abc", "{Esc}", "abc"},
      {"Enter at once", "abc", "{Enter}", "abc"},
      {"typing past the field is dropped", "abc", pastTheField.c_str(), ""},
      {"a blank answer renames nothing", "abc", "    {Enter}", "abc"},
      {"a character the code page lacks types nothing", "abc", "{Right}\xc5\x82{Enter}", "abc"},  // ł
      {"nor as the first key, which then overwrites", "abc", "\xc5\x82X{Enter}", "Xbc"},
  };
  for (const RenameCase& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    box.File(std::string("c/work/") + c.entry, "inhoud");
    box.File("c/work/z.txt", "z");
    RunResult run = box.Run({"C:\\work"}, KeysTo(box, c.entry) + "r" + c.keys);
    EXPECT_FALSE(run.ended);
    std::string expected = c.result[0] ? c.result : std::string(66, 'q');
    EXPECT_EQ(box.List("c/work"), (Names{expected, "z.txt"}));
    EXPECT_EQ(box.Read("c/work/" + expected), "inhoud");
  }
}

// The field in its box, the cursor as the character under it in green on
// white; Right stops at column 73, where the cursor is still seen.
TEST(RenameCommand, TheFieldShowsTheNameAndItsCursor) {
  Sandbox box;
  box.File("c/work/abc", "");
  box.Run({"C:\\work"}, KeysTo(box, "abc") + "r{Right}");
  SCOPED_TRACE(VirtualScreenDump());
  EXPECT_EQ(TextAt(6, 6, 70), "  abc" + std::string(65, ' '));
  EXPECT_EQ(Background(5, 6), 2);
  EXPECT_EQ(Background(7, 75), 2);
  EXPECT_EQ(Background(8, 76), 0);
  EXPECT_EQ(Background(8, 7), 0);
  EXPECT_EQ(Background(6, 9), 15);
  EXPECT_EQ(Foreground(6, 9), 2);
  EXPECT_EQ(Background(6, 8), 2);
  box.Run({"C:\\work"}, KeysTo(box, "abc") + "r" + Repeat("{Right}", 80));
  EXPECT_EQ(Background(6, 73), 15);
  EXPECT_EQ(Background(6, 72), 2);
}

// A name longer than the field keeps what lies beyond it: Ins and Del
// shift the whole name, typing overwrites inside the field, and a first
// key that replaces the name takes the rest with it.
TEST(RenameCommand, ANameLongerThanTheFieldKeepsItsTail) {
  std::string name;
  for (int i = 0; i < 80; ++i) name += static_cast<char>('a' + i % 26);
  struct Case {
    const char* keys;
    std::string result;
  };
  const Case cases[] = {
      {"{Enter}", name},
      {"{Ins}{Enter}", " " + name},
      {"{Del}{Enter}", name.substr(1)},
      {"{Right}X{Enter}", name.substr(0, 1) + "X" + name.substr(2)},
      {"X{Enter}", "X"},
      {"{Esc}", name},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Sandbox box;
    box.File("c/work/" + name, "lang");
    box.Run({"C:\\work"}, KeysTo(box, name) + "r" + c.keys);
    EXPECT_EQ(box.List("c/work"), Names{c.result});
  }
  Sandbox box;
  box.File("c/work/" + name, "lang");
  box.Run({"C:\\work"}, KeysTo(box, name) + "r");
  EXPECT_EQ(TextAt(6, 8, 66), name.substr(0, 66));
  EXPECT_EQ(TextAt(6, 74, 2), "  ");
}

// The system refuses: a name in use, a name with a character Windows
// forbids; the entry stays as it was.
TEST(RenameCommand, ARefusedNameChangesNothing) {
  for (const char* typed : {"b.txt", "B.TXT", "a?b", "a*b", "x<y", "a|b", "a:b", "ab\"c", "C:\\work\\a\\b"}) {
    SCOPED_TRACE(typed);
    Sandbox box;
    box.File("c/work/a.txt", "a");
    box.File("c/work/b.txt", "b");
    box.Run({"C:\\work"}, KeysTo(box, "a.txt") + "r" + typed + "{Enter}");
    EXPECT_EQ(box.List("c/work"), (Names{"a.txt", "b.txt"}));
    EXPECT_EQ(box.Read("c/work/b.txt"), "b");
  }
  // A name the code page cannot show, typed as it shows with only the case
  // changed, cannot say its real characters: it stays as it is.
  {
    Sandbox box;
    box.File("c/work/\xe6\x96\x87.TXT", "a");
    box.Run({"C:\\work"}, KeysTo(box, "?.TXT") + "r{Right}{Right}txt{Enter}");
    EXPECT_EQ(box.List("c/work"), Names{"\xe6\x96\x87.TXT"});
  }
  // Only the case changes: that is a new name.
  Sandbox box;
  box.File("c/work/a.txt", "a");
  box.Run({"C:\\work"}, KeysTo(box, "a.txt") + "rA.TXT{Enter}");
  EXPECT_EQ(box.List("c/work"), Names{"A.TXT"});
}

// The whole answer is the name, commas and a leading blank included.
TEST(MakeFolderCommand, MakesTheFolderOfTheWholeAnswer) {
  const std::pair<const char*, const char*> cases[] = {
      {"Foto's", "c/work/Foto's"},
      {"Facturen, 2024", "c/work/Facturen, 2024"},
      {" inspringend", "c/work/ inspringend"},
      {"\"a,b\"", "c/work/a,b"},
      {"C:\\Nieuw", "c/Nieuw"},
      {"diep\\er", "c/work/diep/er"},
  };
  for (const auto& [answer, folder] : cases) {
    SCOPED_TRACE(answer);
    Sandbox box;
    box.Folder("c/work");
    box.Run({"C:\\work"}, std::string("m") + answer + "{Enter}");
    EXPECT_TRUE(box.Exists(folder));
  }
  Sandbox box;
  box.Folder("c/work");
  box.Run({"C:\\work"}, "m");
  SCOPED_TRACE(VirtualScreenDump());
  EXPECT_EQ(TextAt(8, 21, 40), "   Maak map:" + std::string(28, ' '));
  EXPECT_EQ(TextAt(10, 24, 2), "? ");
  EXPECT_EQ(Background(6, 21), 2);
  EXPECT_EQ(Background(12, 60), 2);
  EXPECT_EQ(Background(13, 61), 0);
  EXPECT_EQ(Background(13, 22), 0);
}

// md refuses a forbidden or empty name with its own message, which stays
// on the header row until the next key; nothing is made.
TEST(MakeFolderCommand, ARefusedNameMakesNothing) {
  for (const char* answer : {"a?b", "a*b", "x<y", "a|b", "a:b", "", "x\">y"}) {
    SCOPED_TRACE(answer);
    Sandbox box;
    box.Folder("c/work");
    box.Run({"C:\\work"}, std::string("m") + answer + "{Enter}");
    EXPECT_EQ(box.List("c/work"), Names{});
    EXPECT_NE(TextAt(1, 1, 9), " Map van ");
  }
  Sandbox box;
  box.Folder("c/work");
  RunResult run = box.Run({"C:\\work"}, "ma?b{Enter}{Wait 500}x");
  EXPECT_TRUE(run.ended);  // the key after the message is the main loop's
  box.Run({"C:\\work"}, "ma?b{Enter}");
  std::string message = "De syntaxis van de bestandsnaam, mapnaam of volumenaam is onjuist.";
  EXPECT_EQ(TextAt(1, 1, message.size()), message);
  // The name of an existing file: md says so, and the file stays whole.
  box.File("c/work/bestaat", "inhoud");
  box.Run({"C:\\work"}, "mbestaat{Enter}");
  EXPECT_EQ(box.Read("c/work/bestaat"), "inhoud");
  EXPECT_NE(TextAt(1, 1, 9), " Map van ");
}

TEST(MakeFileCommand, MakesAnEmptyFileOfTheWholeAnswer) {
  const std::pair<const char*, const char*> cases[] = {
      {"leeg.txt", "c/work/leeg.txt"},
      {"a,b", "c/work/a,b"},
      {"\"x,y\"", "c/work/x,y"},
      {"C:\\los.txt", "c/los.txt"},
  };
  for (const auto& [answer, file] : cases) {
    SCOPED_TRACE(answer);
    Sandbox box;
    box.Folder("c/work");
    RunResult run = box.Run({"C:\\work"}, std::string("f") + answer + "{Enter}");
    EXPECT_FALSE(run.ended);
    EXPECT_TRUE(box.Exists(file));
    EXPECT_EQ(box.Read(file), "");
  }
  Sandbox box;
  box.Folder("c/work");
  box.Run({"C:\\work"}, "f");
  EXPECT_EQ(TextAt(8, 24, 13), "Maak bestand:");
}

// An existing name keeps its content; the header says so, and the key that
// follows is the main loop's.
TEST(MakeFileCommand, AnExistingNameKeepsItsContent) {
  for (const char* answer : {"vol.txt", "VOL.TXT", "map"}) {
    SCOPED_TRACE(answer);
    Sandbox box;
    box.File("c/work/vol.txt", "inhoud");
    box.Folder("c/work/map");
    box.Run({"C:\\work"}, std::string("f") + answer + "{Enter}");
    SCOPED_TRACE(VirtualScreenDump());
    EXPECT_EQ(TextAt(1, 1, 20), "Bestand bestaat al. ");
    EXPECT_EQ(Foreground(1, 1), 11);
    EXPECT_EQ(Background(1, 1), 5);
    EXPECT_EQ(box.Read("c/work/vol.txt"), "inhoud");
    EXPECT_EQ(box.List("c/work"), (Names{"map", "vol.txt"}));
  }
  Sandbox box;
  box.File("c/work/vol.txt", "inhoud");
  RunResult run = box.Run({"C:\\work"}, "fvol.txt{Enter}{Wait 500}x");
  EXPECT_TRUE(run.ended);
}

TEST(MakeFileCommand, ARefusedNameMakesNothing) {
  for (const char* answer : {"a?b", "a*b", "x<y", "a|b", "a:b", "ab\"c", "", "nul", "nergens\\x.txt", "x\\"}) {
    SCOPED_TRACE(answer);
    Sandbox box;
    box.Folder("c/work");
    RunResult run = box.Run({"C:\\work"}, std::string("f") + answer + "{Enter}");
    EXPECT_FALSE(run.ended);
    EXPECT_EQ(box.List("c/work"), Names{});
  }
}

// In a split screen the commands that the other half may show the effect
// of have both halves listed again: copy always, move only after Escape,
// delete and rename always; make folder and make file always too, as their
// box reaches into the other half; paste never.
TEST(SplitScreen, TheCommandsQueueBothHalvesWhereTheyShould) {
  struct Case {
    void (*routine)();
    const char* keys;
    int queued;
  };
  const Case cases[] = {
      {CopyCommand, "{Esc}", 2},   {CopyCommand, "1", 2},        {MoveCommand, "{Esc}", 2},
      {MoveCommand, "1", 0},       {MoveCommand, "x", 0},        {MoveCommand, "2{Enter}", 0},
      {DeleteCommand, "n", 2},     {RenameCommand, "{Esc}", 2},  {PasteCopy, "", 0},
      {PasteMove, "", 0},          {MakeFolderCommand, "nieuw{Enter}", 2}, {MakeFileCommand, "{Enter}", 2},
  };
  Sandbox box;
  box.File("c/work/a.txt", "a");
  std::string walk = KeysTo(box, "a.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    box.Run({"C:\\work"}, walk);
    state.splitScreen = 1;
    VirtualQueueKeys(c.keys);
    EXPECT_TRUE(RunRoutine(c.routine));
    EXPECT_EQ(state.queuedKeyCount, c.queued);
    EXPECT_EQ(state.currentKey.find_first_not_of(' '), std::string::npos);
  }
  EXPECT_EQ(box.List("c/work"), (Names{"a.txt", "nieuw"}));
}

// Names as the file system holds them: blanks, "&" and "%temp%" are never
// interpreted, and a name the code page cannot show (or one holding a
// character Windows forbids) keeps its real characters in every command.
TEST(SpecialNames, EveryCommandKeepsTheRealName) {
  SKIP_UNDER_WINE(WINE_MOVES_BIRTH);
  struct Name {
    std::string real;   // on disk (UTF-8)
    std::string shown;  // in the panel
    std::string marked;
  };
  const Name names[] = {
      {"met blank & %temp%.txt", "met blank & %temp%.txt", "met blank & %temp%(Kopie).txt"},
      {"\xe6\x96\x87\xe4\xbb\xb6.txt", "??.txt", "\xe6\x96\x87\xe4\xbb\xb6(Kopie).txt"},
      {"aan\"hal.txt", "aan?hal.txt", "aan\"hal(Kopie).txt"},
  };
  struct Action {
    const char* name;
    std::string keys;  // after the walk to the entry
    bool stays;        // the entry is still in C:\work
    bool inDoel;       // a copy or the entry is in C:\work\doel
    bool marked;       // a marked copy is in C:\work
    const char* renamed;
  };
  const std::string intoDoel = KeysToFolder("C:\\work\\doel") + "p";
  const Action actions[] = {
      {"k2", "k2", true, false, true, ""},
      {"k1 p", "k1" + intoDoel, true, true, false, ""},
      {"k3", "k3doel{Enter}", true, true, false, ""},
      {"v1 p", "v1" + intoDoel, false, true, false, ""},
      {"v2", "v2doel{Enter}", false, true, false, ""},
      {"d", "dj", false, false, false, ""},
      {"r unchanged", "r{Enter}", true, false, false, ""},
      {"r", "rnieuw & %temp%.txt{Enter}", false, false, false, "nieuw & %temp%.txt"},
  };
  for (const Name& n : names) {
    for (const Action& a : actions) {
      SCOPED_TRACE(n.shown + ", " + a.name);
      Sandbox box;
      box.File("c/work/" + n.real, "echt");
      box.Folder("c/work/doel");
      box.Run({"C:\\work"}, KeysTo(box, n.shown) + a.keys);
      Names work{"doel"};
      if (a.stays) work.push_back(n.real);
      if (a.marked) work.push_back(n.marked);
      if (a.renamed[0]) work.push_back(a.renamed);
      std::sort(work.begin(), work.end());
      EXPECT_EQ(box.List("c/work"), work);
      EXPECT_EQ(box.List("c/work/doel"), a.inDoel ? Names{n.real} : Names{});
      for (const std::string& scratch : box.List("c/Temp")) EXPECT_EQ(scratch.find(".txt"), std::string::npos);
    }
  }
}

// Typed answers are names too: "%temp%" stays a name, and a double quote
// can neither end the name early nor add a redirection.
TEST(SpecialNames, TypedAnswersAreNeverInterpreted) {
  Sandbox box;
  box.File("c/work/a.txt", "a");
  box.Run({"C:\\work"}, "m%temp%{Enter}");
  box.Run({"C:\\work"}, "fa & b.txt{Enter}");
  for (const char* keys : {"k3x\">y.txt{Enter}", "v2x\">y.txt{Enter}", "k3x\" /y{Enter}"}) {
    box.Run({"C:\\work"}, KeysTo(box, "a.txt") + keys);
  }
  EXPECT_EQ(box.List("c/work"), (Names{"%temp%", "a & b.txt", "a.txt"}));
  EXPECT_EQ(box.Read("c/work/a.txt"), "a");
}

}  // namespace

namespace {

// A file system with no free inode: 'f' says what 'm' says there, not
// "Toegang geweigerd.".
TEST(MakeFileCommand, NoFreeInodeIsNoRoomOnTheDisk) {
#ifdef _WIN32
  GTEST_SKIP() << "a file system without free inodes is a tmpfs mounted in a mount namespace of Linux";
#else
  Sandbox box;
  box.Folder("c/work/vol");
  int code = RunWithOwnMounts([&] {
    if (!MountTmpfs(box.Path("c/work/vol"), "1m,nr_inodes=3")) return CHILD_SKIPPED;
    for (int i = 0; i < 10; ++i) std::ofstream(box.Path("c/work/vol/f" + std::to_string(i)));
    const char* room = "Er is niet genoeg ruimte op de schijf.";
    box.Run({"C:\\work\\vol"}, "mnieuw{Enter}");
    if (ScreenRow(1).find(room) == std::string::npos) return 1;
    box.Run({"C:\\work\\vol"}, "fnieuw.txt{Enter}");
    if (ScreenRow(1).find(room) == std::string::npos) return 2;
    return box.Exists("c/work/vol/nieuw.txt") ? 3 : 0;
  });
  if (code == CHILD_SKIPPED) GTEST_SKIP() << "mount namespaces or tmpfs are refused here";
  EXPECT_EQ(code, 0);
#endif
}

}  // namespace
