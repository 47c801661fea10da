// The promises the file built-ins keep whatever they meet: names that look
// like syntax, links, FIFOs, read-only and hidden entries, a second file
// system and a full disk (small file systems mounted in a child's own mount
// namespace), and a copy killed halfway. What no file system here can be
// made to lack (unnamed files) is switched off through the built-ins' seam.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#endif

#include "interp/builtin_check.h"
#include "platform/interp/builtin_support.h"
#include "platform/interp/command.h"
#include "platform/files/paths.h"

namespace {

constexpr int READ_ONLY = 1;
constexpr int HIDDEN = 2;
constexpr int SYSTEM = 4;

// Faults and the alarm stay within one test.
struct Guard {
#ifdef _WIN32
  ~Guard() { builtinFaults = BuiltinFaults(); }
#else
  Guard() { alarm(30); }  // a blocked open would hang: fail instead
  ~Guard() {
    builtinFaults = BuiltinFaults();
    alarm(0);
  }
#endif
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
#ifdef _WIN32
    // Code page 850 has no euro sign: the name is typed with '?'.
    {"\xE2\x82\xACuro", "?uro"},
#else
    // Names only POSIX allows; the program sees and types them with '?'.
    {"a\"b", "a?b"}, {"a|b", "a?b"}, {"a>b", "a?b"}, {"a\\b", "a?b"}, {"a*b", "a?b"},
    {"a?b", "a?b"},  {"a\nb", "a?b"}, {"\xE2\x82\xACuro", "?uro"},
#endif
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
    // Only a name Windows allows can be given to a new folder.
    bool windowsName = posix == typed && typed.find('?') == std::string::npos;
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
#ifdef _WIN32
  GTEST_SKIP() << "names holding * and | cannot be made on Windows";
#else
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
#endif
}

TEST(BuiltinSafety, RdRemovesLinksNotWhatTheyPointAt) {
#ifdef _WIN32
  GTEST_SKIP() << "its fixture holds symbolic links, which Wine does not make";
#else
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
#endif
}

TEST(BuiltinSafety, XcopyOverALinkLoopEnds) {
#ifdef _WIN32
  GTEST_SKIP() << "its fixture holds symbolic links, which Wine does not make";
#else
  Guard guard;
  CommandSandbox box;
  VirtualReset(25);
  MakeFixture(box, {"c/W/a=1", "c/W/self->.", "c/W/sub/top->../.."});
  RunCommand(R"(xcopy "W" "D:\W" /e /i /q /h /r /k /y>nul)");
  EXPECT_EQ(Snapshot(box, "d"), "W/\nW/a=1\nW/self->.\nW/sub/\nW/sub/top->../..\n");
#endif
}

// A link already in the destination tree is replaced or refused, never
// written through.
TEST(BuiltinSafety, CopiesNeverWriteThroughALinkInTheDestination) {
#ifdef _WIN32
  GTEST_SKIP() << "its fixture holds symbolic links, which Wine does not make";
#else
  CommandSandbox box;
  VirtualReset(25);
  MakeFixture(box, {"c/W/f=new", "c/W/sub/g=new", "c/buiten/f=keep", "c/buiten/g=keep", "d/W/f->../../c/buiten/f",
                    "d/W/sub->../../c/buiten"});
  RunCommand(R"(xcopy "W" "D:\W" /e /i /q /h /r /k /y>nul)");
  RunCommand(R"(copy /y "W\f" "D:\W\f">nul)");
  EXPECT_EQ(Snapshot(box, "c/buiten"), "f=keep\ng=keep\n");
  EXPECT_EQ(Snapshot(box, "d"), "W/\nW/f=new\nW/sub->../../c/buiten\n");
  EXPECT_EQ(ScreenText(), "D:\\W\\sub - Kan geen bestand maken dat al bestaat.\n");
#endif
}

TEST(BuiltinSafety, AFifoIsNeverOpenedOrCopied) {
#ifdef _WIN32
  GTEST_SKIP() << "FIFOs are POSIX entries";
#else
  Guard guard;
  CommandSandbox box;
  MakeFixture(box, {"c/W/a=1"});
  ASSERT_EQ(mkfifo(box.Path("c/W/pipe").c_str(), 0644), 0);
  // D: on a file system of its own: the move must copy.
  std::string report = Reported(RunWithOwnMounts, [&] {
    if (!MountTmpfs(box.Path("d"), "1m")) return Report("no tmpfs\n");
    VirtualReset(25);
    RunCommand(R"(copy "W\pipe" "D:\">nul)");
    RunCommand(R"(xcopy "W" "D:\W" /e /i /q /h /r /k /y>nul)");
    RunCommand(R"(move "W" "D:\M">nul)");
    Report(ScreenText() + "D:\n" + Snapshot(box, "d"));
  });
  if (report == "skip") GTEST_SKIP() << "mount namespaces are refused here";
  EXPECT_EQ(report,
            "C:\\W\\pipe - geen gewoon bestand, overgeslagen.\n"
            "C:\\W\\pipe - geen gewoon bestand, overgeslagen.\n"
            "C:\\W\\pipe - geen gewoon bestand, niet verplaatst.\n"
            "D:\nW/\nW/a=1\n");
  EXPECT_EQ(Snapshot(box, "c"), "W/\nW/a=1\nW/pipe (special)\n");
  VirtualReset(25);
  RunCommand(R"(rd /s /q "W")");
  EXPECT_EQ(Snapshot(box, "c"), "");
#endif
}

#ifndef _WIN32
// Whether the file system at folder keeps the flags of attrib (tmpfs does
// from Linux 6.6 on).
bool KeepsFlags(const std::string& folder) {
  std::string probe = folder + "/.probe";
  close(open(probe.c_str(), O_WRONLY | O_CREAT, 0600));
  bool kept = setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
  unlink(probe.c_str());
  return kept;
}
#endif

TEST(BuiltinSafety, MoveAcrossFileSystemsCopiesWholeBeforeTheSourceGoes) {
#ifdef _WIN32
  GTEST_SKIP() << "a second file system is a tmpfs mounted in a mount namespace of Linux";
#else
  Guard guard;
  CommandSandbox box;
  MakeFixture(box, {"c/W/a=12345", "c/W/sub/b=" + std::string(40000, 'b'), "c/W/sub/up->..", "c/W/ro=r", "c/f=file"});
  chmod(box.Path("c/W/ro").c_str(), 0444);
  RunCommand(R"(attrib +h "W\sub\b")");
  const std::string whole = "W/\nW/a=12345\nW/ro=r\nW/sub/\nW/sub/b=" + std::string(40000, 'b') + "\nW/sub/up->..\n";
  std::string report = Reported(RunWithOwnMounts, [&] {
    // D: fills up during the second file: nothing of the copy stays, the
    // source is whole.
    if (!MountTmpfs(box.Path("d"), "16k")) return Report("no tmpfs\n");
    VirtualReset(25);
    RunCommand(R"(move "W" "D:\W">nul)");
    Report(ScreenText() + "D:\n" + Snapshot(box, "d") + "C:\n" + Snapshot(box, "c"));

    umount2(box.Path("d").c_str(), MNT_DETACH);
    if (!MountTmpfs(box.Path("d"), "1m")) return Report("no tmpfs\n");
    VirtualReset(25);
    RunCommand(R"(move "W" "D:\W">nul)");
    RunCommand(R"(move "f" "D:\">nul)");
    bool hidden = !KeepsFlags(box.Path("d")) || (ReadAttributes(box.Path("d/W/sub/b")) & HIDDEN);
    Report(ScreenText() + "D:\n" + Snapshot(box, "d") + "C:\n" + Snapshot(box, "c") +
           (ReadAttributes(box.Path("d/W/ro")) & READ_ONLY ? "ro read-only\n" : "ro writable\n") +
           (hidden ? "b hidden\n" : "b shown\n"));
  });
  if (report == "skip") GTEST_SKIP() << "mount namespaces are refused here";
  EXPECT_EQ(report, "D:\\W\\sub\\b - Er is niet genoeg ruimte op de schijf.\nD:\nC:\n" + whole + "f=file\n" +
                        "D:\n" + whole + "f=file\nC:\nro read-only\nb hidden\n");
#endif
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
#ifdef _WIN32
  GTEST_SKIP() << "a full disk is a small tmpfs mounted in a mount namespace of Linux";
#else
  Guard guard;
  CommandSandbox box("en");
  MakeFixture(box, {"c/big=" + std::string(40000, 'x'), "c/T/a=1", "c/T/b=" + std::string(40000, 'x'), "c/T/c=3"});
  std::string report = Reported(RunWithOwnMounts, [&] {
    if (!MountTmpfs(box.Path("d"), "16k")) return Report("no tmpfs\n");
    box.Write("d/old/big", "old");
    VirtualReset(25);
    RunCommand(R"(copy "big" "D:\">%temp%\o)");
    RunCommand(R"(copy /y "big" "D:\old">nul)");
    // Of a tree, what arrived whole stays.
    RunCommand(R"(xcopy "T" "D:\T" /e /i /q /h /r /k /y>nul)");
    Report(box.Read("c/tmp/o") + ScreenText() + "D:\n" + Snapshot(box, "d"));
  });
  if (report == "skip") GTEST_SKIP() << "mount namespaces are refused here";
  EXPECT_EQ(report,
            "        0 file(s) copied.\r\n"
            "D:\\big - There is not enough space on the disk.\n"
            "D:\\old\\big - There is not enough space on the disk.\n"
            "D:\\T\\b - There is not enough space on the disk.\n"
            "D:\nT/\nT/a=1\nold/\nold/big=old\n");
  EXPECT_EQ(box.Read("c/big"), std::string(40000, 'x'));
#endif
}

#ifndef _WIN32
// A copy killed while it writes: a child copies a file larger than it may
// write (RLIMIT_FSIZE) and dies of SIGXFSZ halfway through. Returns the
// child's process number, or 0 when it did not die that way.
pid_t KillACopyHalfway() {
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    prctl(PR_SET_DUMPABLE, 0);  // no core file of a death on purpose
    struct rlimit limit = {1 << 16, 1 << 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    RunCommand(R"(copy "big" "D:\">nul)");
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ ? child : 0;
}

std::string HostTag() {
  char name[256] = "";
  gethostname(name, sizeof name - 1);
  std::string tag = name;
  for (char& c : tag) {
    if (c == '/' || c == '~') c = '_';
  }
  return tag;
}
#endif

TEST(BuiltinSafety, ACopyKilledHalfwayLeavesNoNamedFile) {
#ifdef _WIN32
  GTEST_SKIP() << "a copy is killed halfway through fork and a file size limit of POSIX";
#else
  Guard guard;
  CommandSandbox box;
  VirtualReset(25);
  MakeFixture(box, {"c/big=" + std::string(1 << 18, 'x'), "c/klein=k"});
  ASSERT_NE(KillACopyHalfway(), 0);
  EXPECT_EQ(Snapshot(box, "d"), "");

  // Where the file system has no unnamed files the killed copy's scratch
  // file stays, named after host and process; the next copy into the folder
  // removes it, and every other one of this host whose process is gone,
  // however new; those of live processes and other hosts stay.
  builtinFaults.noUnnamedFiles = true;
  pid_t killed = KillACopyHalfway();
  ASSERT_NE(killed, 0);
  std::string mine = "zv~" + HostTag() + "~";
  std::string left = Snapshot(box, "d");
  ASSERT_EQ(left.substr(0, mine.size() + std::to_string(killed).size() + 1), mine + std::to_string(killed) + "~")
      << left;
  std::string dead = std::to_string(killed);
  box.Write("d/" + mine + dead + "~8", "k");  // another of the same process, a moment old
  const std::string kept[] = {
      mine + std::to_string(getpid()) + "~7",  // its process is alive
      "zv~ander~" + dead + "~7",               // another host's
      mine + dead + "~x",                      // no scratch name
  };
  for (const std::string& name : kept) box.Write("d/" + name, "k");
  RunCommand(R"(copy "klein" "D:\">nul)");
  EXPECT_EQ(Snapshot(box, "d"), SortedLines({kept[0] + "=k", kept[1] + "=k", kept[2] + "=k", "klein=k"}));
  EXPECT_EQ(ScreenText(), "");
#endif
}

// A target that cannot be written: the interpreter's message, the source
// whole, nothing made.
TEST(BuiltinSafety, AReadOnlyTargetIsRefusedWithItsMessage) {
#ifdef _WIN32
  GTEST_SKIP() << "a read-only file system is a tmpfs remounted in a mount namespace of Linux";
#else
  Guard guard;
  CommandSandbox box;
  MakeFixture(box, {"c/a.txt=hi", "c/W/b=1", "d/ro/"});
  const char* const lines[] = {
      R"(copy "a.txt" "D:\">nul)",          R"(move "a.txt" "D:\">nul)",      R"(xcopy "W" "D:\W" /e /i /q /y>nul)",
      R"(copy /y "a.txt" "D:\old.txt">nul)", R"(md "D:\x">nul)",
  };
  std::string report = Reported(RunWithOwnMounts, [&] {
    if (!MountTmpfs(box.Path("d"), "1m")) return Report("no tmpfs\n");
    box.Write("d/old.txt", "old");
    mount(nullptr, box.Path("d").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
    VirtualReset(25);
    for (const char* line : lines) RunCommand(line);
    Report(ScreenText() + "D:\n" + Snapshot(box, "d") + "C:\n" + Snapshot(box, "c"));
  });
  if (report == "skip") GTEST_SKIP() << "mount namespaces are refused here";
  EXPECT_EQ(report,
            "D:\\a.txt - Het medium is tegen schrijven beveiligd.\n"
            "D:\\a.txt - Het medium is tegen schrijven beveiligd.\n"
            "Het medium is tegen schrijven beveiligd.\n"
            "D:\\old.txt - Het medium is tegen schrijven beveiligd.\n"
            "Het medium is tegen schrijven beveiligd.\n"
            "D:\nold.txt=old\nC:\nW/\nW/b=1\na.txt=hi\n");

  // A folder the user may not write in.
  OpenToOtherUser(box, {"c/W", "c/a.txt"});
  report = Reported(RunAsOtherUser, [&] {
    VirtualReset(25);
    for (const char* line : {R"(copy "a.txt" "D:\ro\">nul)", R"(move "a.txt" "D:\ro">nul)",
                             R"(xcopy "W" "D:\ro\W" /e /i /q /y>nul)"}) {
      RunCommand(line);
    }
    Report(ScreenText());
  });
  if (report == "skip") GTEST_SKIP() << "needs root to run as another user";
  EXPECT_EQ(report, "D:\\ro\\a.txt - Toegang geweigerd.\nToegang geweigerd.\nToegang geweigerd.\n");
  EXPECT_EQ(Snapshot(box, "d"), "ro/\n");
  EXPECT_EQ(Snapshot(box, "c"), "W/\nW/b=1\na.txt=hi\n");
#endif
}

}  // namespace
