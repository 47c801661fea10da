// The promises the file built-ins keep whatever they meet: names that look
// like syntax, links, FIFOs, read-only and hidden entries, a second file
// system and a full disk. Faults the machine cannot make are switched on
// through the built-ins' seam.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "interp/builtin_check.h"
#include "platform/builtin_support.h"
#include "platform/command.h"
#include "platform/paths.h"

namespace {

constexpr int READ_ONLY = 1;
constexpr int HIDDEN = 2;
constexpr int SYSTEM = 4;

// Faults and the alarm stay within one test.
struct Guard {
  Guard() { alarm(30); }  // a blocked open would hang: fail instead
  ~Guard() {
    builtinFaults = BuiltinFaults();
    alarm(0);
  }
};

int Attributes(const CommandSandbox& box, const std::string& relative) {
  return ReadAttributes(box.Path(relative));
}

struct AwkwardName {
  const char* posix;  // the name on disk
  const char* typed;  // how the program writes it: its shown form
};

const AwkwardName NAMES[] = {
    {"a b", "a b"},   {"a&b", "a&b"}, {"a^b", "a^b"}, {"%temp%", "%temp%"}, {"100%", "100%"},
    {"a!b", "a!b"},   {"$(touch pwned)", "$(touch pwned)"}, {"a;b", "a;b"}, {"it's", "it's"},
    // Names only POSIX allows; the program sees and types them with '?'.
    {"a\"b", "a?b"}, {"a|b", "a?b"}, {"a>b", "a?b"}, {"a\\b", "a?b"}, {"a*b", "a?b"},
    {"a?b", "a?b"},  {"a\nb", "a?b"}, {"\xE2\x82\xACuro", "?uro"},
};

TEST(BuiltinSafety, AwkwardNamesActOnTheOneEntryMeant) {
  for (const AwkwardName& name : NAMES) {
    SCOPED_TRACE(name.posix);
    CommandSandbox box;
    VirtualReset(25);
    std::string posix = name.posix;
    std::string typed = name.typed;
    // "aab" would match "a?b" as a pattern; "keep" is any neighbour.
    MakeFixture(box, {"c/W/" + posix + "=data", "c/W/keep=keep", "c/W/aab=x"});
    RunCommand("copy \"W\\" + typed + "\" \"D:\\\">nul");
    RunCommand("attrib +r +h \"W\\" + typed + "\"");
    RunCommand("move \"D:\\" + typed + "\" \"D:\\moved\">nul");
    bool windowsName = posix == typed;
    if (windowsName) {
      RunCommand("md \"D:\\" + typed + ".d\\x\">nul");
      RunCommand("xcopy \"D:\\" + typed + ".d\" \"D:\\" + typed + ".e\" /e /i /q /h /r /k /y>nul");
      RunCommand("rd /s /q \"D:\\" + typed + ".d\"");
      EXPECT_EQ(Snapshot(box, "d"), SortedLines({"moved=data", posix + ".e/", posix + ".e/x/"}));
    } else {
      EXPECT_EQ(Snapshot(box, "d"), "moved=data\n");
    }
    EXPECT_EQ(ScreenText(), "");
    EXPECT_EQ(box.Read("c/W/" + posix), "data");
    EXPECT_EQ(Attributes(box, "c/W/" + posix) & (READ_ONLY | HIDDEN), READ_ONLY | HIDDEN);
    EXPECT_EQ(Attributes(box, "c/W/keep") & (READ_ONLY | HIDDEN), 0);
    EXPECT_EQ(Attributes(box, "c/W/aab") & (READ_ONLY | HIDDEN), 0);
    EXPECT_FALSE(box.Exists("c/pwned") || box.Exists("c/W/pwned"));
  }
}

TEST(BuiltinSafety, TwoNamesWithOneShownFormAreNeitherTouched) {
  CommandSandbox box;
  VirtualReset(25);
  MakeFixture(box, {"c/W/x*y=1", "c/W/x|y=2"});
  RunCommand(R"(copy "W\x?y" "D:\">nul)");
  RunCommand(R"(move "W\x?y" "D:\">nul)");
  RunCommand(R"(attrib +h "W\x?y")");
  RunCommand(R"(rd /s /q "W\x?y")");
  EXPECT_EQ(Snapshot(box, "c"), "W/\nW/x*y=1\nW/x|y=2\n");
  EXPECT_EQ(Snapshot(box, "d"), "");
  EXPECT_EQ(Attributes(box, "c/W/x*y") & HIDDEN, 0);
  EXPECT_EQ(ScreenText(),
            "Het systeem kan het opgegeven bestand niet vinden.\n"
            "Het systeem kan het opgegeven bestand niet vinden.\n"
            "Bestand niet gevonden - W\\x?y\n"
            "Het systeem kan het opgegeven bestand niet vinden.\n");
}

TEST(BuiltinSafety, RdRemovesLinksNotWhatTheyPointAt) {
  Guard guard;
  CommandSandbox box;
  VirtualReset(25);
  MakeFixture(box, {"c/target/keep=k", "c/W/link->../target", "c/W/ro=r", "c/W/.verborgen=h", "c/W/dicht/in=i",
                    "c/W/slot/in=i", "c/solo->target"});
  chmod(box.Path("c/W/ro").c_str(), 0444);
  chmod(box.Path("c/W/dicht").c_str(), 0555);  // a read-only folder
  chmod(box.Path("c/W/slot").c_str(), 0);      // one that cannot even be read
  RunCommand(R"(attrib +h +s "W\ro")");
  RunCommand(R"(rd /s /q "solo")");
  EXPECT_FALSE(box.Exists("c/solo"));
  RunCommand(R"(rd /s /q "W")");
  EXPECT_EQ(ScreenText(), "");
  EXPECT_EQ(Snapshot(box, "c"), "target/\ntarget/keep=k\n");
}

TEST(BuiltinSafety, XcopyOverALinkLoopEnds) {
  Guard guard;
  CommandSandbox box;
  VirtualReset(25);
  MakeFixture(box, {"c/W/a=1", "c/W/self->.", "c/W/sub/top->../.."});
  RunCommand(R"(xcopy "W" "D:\W" /e /i /q /h /r /k /y>nul)");
  EXPECT_EQ(Snapshot(box, "d"), "W/\nW/a=1\nW/self->.\nW/sub/\nW/sub/top->../..\n");
}

// A link already in the destination tree is replaced or refused, never
// written through.
TEST(BuiltinSafety, CopiesNeverWriteThroughALinkInTheDestination) {
  CommandSandbox box;
  VirtualReset(25);
  MakeFixture(box, {"c/W/f=new", "c/W/sub/g=new", "c/buiten/f=keep", "c/buiten/g=keep", "d/W/f->../../c/buiten/f",
                    "d/W/sub->../../c/buiten"});
  RunCommand(R"(xcopy "W" "D:\W" /e /i /q /h /r /k /y>nul)");
  RunCommand(R"(copy /y "W\f" "D:\W\f">nul)");
  EXPECT_EQ(Snapshot(box, "c/buiten"), "f=keep\ng=keep\n");
  EXPECT_EQ(Snapshot(box, "d"), "W/\nW/f=new\nW/sub->../../c/buiten\n");
  EXPECT_EQ(ScreenText(), "D:\\W\\sub - Kan geen bestand maken dat al bestaat.\n");
}

TEST(BuiltinSafety, AFifoIsNeverOpenedOrCopied) {
  Guard guard;
  CommandSandbox box;
  VirtualReset(25);
  MakeFixture(box, {"c/W/a=1"});
  ASSERT_EQ(mkfifo(box.Path("c/W/pipe").c_str(), 0644), 0);
  RunCommand(R"(copy "W\pipe" "D:\">nul)");
  RunCommand(R"(xcopy "W" "D:\W" /e /i /q /h /r /k /y>nul)");
  builtinFaults.renameCrossDevice = true;
  RunCommand(R"(move "W" "D:\M">nul)");
  EXPECT_EQ(Snapshot(box, "d"), "W/\nW/a=1\n");
  EXPECT_EQ(Snapshot(box, "c"), "W/\nW/a=1\nW/pipe (special)\n");
  EXPECT_EQ(ScreenText(),
            "C:\\W\\pipe - geen gewoon bestand, overgeslagen.\n"
            "C:\\W\\pipe - geen gewoon bestand, overgeslagen.\n"
            "C:\\W\\pipe - geen gewoon bestand, niet verplaatst.\n");
  builtinFaults.renameCrossDevice = false;
  RunCommand(R"(rd /s /q "W")");
  EXPECT_EQ(Snapshot(box, "c"), "");
}

TEST(BuiltinSafety, MoveAcrossFileSystemsCopiesWholeBeforeTheSourceGoes) {
  Guard guard;
  CommandSandbox box;
  VirtualReset(25);
  MakeFixture(box, {"c/W/a=12345", "c/W/sub/b=123456789", "c/W/sub/up->..", "c/W/ro=r", "c/f=file"});
  chmod(box.Path("c/W/ro").c_str(), 0444);
  RunCommand(R"(attrib +h "W\sub\b")");
  builtinFaults.renameCrossDevice = true;

  // The disk fills during the second file: nothing of the copy stays, the
  // source is whole.
  builtinFaults.spaceLeft = 8;
  RunCommand(R"(move "W" "D:\W">nul)");
  EXPECT_EQ(Snapshot(box, "d"), "");
  EXPECT_EQ(Snapshot(box, "c"), "W/\nW/a=12345\nW/ro=r\nW/sub/\nW/sub/b=123456789\nW/sub/up->..\nf=file\n");
  EXPECT_EQ(ScreenText(), "D:\\W\\sub\\b - Er is niet genoeg ruimte op de schijf.\n");

  builtinFaults.spaceLeft = -1;
  RunCommand(R"(move "W" "D:\W">nul)");
  RunCommand(R"(move "f" "D:\">nul)");
  EXPECT_EQ(Snapshot(box, "c"), "");
  EXPECT_EQ(Snapshot(box, "d"), "W/\nW/a=12345\nW/ro=r\nW/sub/\nW/sub/b=123456789\nW/sub/up->..\nf=file\n");
  EXPECT_EQ(Attributes(box, "d/W/ro") & READ_ONLY, READ_ONLY);
  EXPECT_EQ(Attributes(box, "d/W/sub/b") & HIDDEN, HIDDEN);
}

TEST(BuiltinSafety, XcopyCarriesReadOnlyAndHiddenWithItsSwitches) {
  CommandSandbox box;
  VirtualReset(25);
  MakeFixture(box, {"c/W/ro=r", "c/W/verborgen=v", "c/W/.punt=p"});
  chmod(box.Path("c/W/ro").c_str(), 0444);
  RunCommand(R"(attrib +h +s "W\verborgen")");

  RunCommand(R"(xcopy "W" "D:\K" /e /i /q /h /r /k /y>nul)");
  EXPECT_EQ(Snapshot(box, "d"), "K/\nK/.punt=p\nK/ro=r\nK/verborgen=v\n");
  EXPECT_EQ(Attributes(box, "d/K/ro") & READ_ONLY, READ_ONLY);
  EXPECT_EQ(Attributes(box, "d/K/verborgen") & (HIDDEN | SYSTEM), HIDDEN | SYSTEM);

  // Without /k a copy is writable; without /h hidden files stay behind.
  RunCommand(R"(xcopy "W" "D:\V" /e /i /q /y>nul)");
  EXPECT_EQ(Snapshot(box, "d/V"), "ro=r\n");
  EXPECT_EQ(Attributes(box, "d/V/ro") & READ_ONLY, 0);

  // A read-only target is replaced only with /r.
  box.Write("c/W/ro2", "new");
  RunCommand(R"(xcopy "W\ro2" "D:\K\ro" /q /y>nul)");
  EXPECT_EQ(box.Read("d/K/ro"), "r");
  EXPECT_EQ(ScreenText(), "D:\\K\\ro - Toegang geweigerd.\n");
  RunCommand(R"(xcopy "W\ro2" "D:\K\ro" /q /y /r>nul)");
  EXPECT_EQ(box.Read("d/K/ro"), "new");
}

TEST(BuiltinSafety, AFullDiskLeavesNoPartialCopyAndKeepsTheOldTarget) {
  Guard guard;
  CommandSandbox box("en");
  VirtualReset(25);
  MakeFixture(box, {"c/big=0123456789", "d/old/big=old"});
  builtinFaults.spaceLeft = 4;
  RunCommand(R"(copy "big" "D:\">%temp%\o)");
  RunCommand(R"(copy /y "big" "D:\old">nul)");
  EXPECT_EQ(box.Read("c/tmp/o"), "        0 file(s) copied.\r\n");
  EXPECT_EQ(ScreenText(),
            "D:\\big - There is not enough space on the disk.\n"
            "D:\\old\\big - There is not enough space on the disk.\n");
  EXPECT_EQ(Snapshot(box, "d"), "old/\nold/big=old\n");
  EXPECT_EQ(box.Read("c/big"), "0123456789");
}

}  // namespace
