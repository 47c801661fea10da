// dir output: the exact columns and totals the panel reads, the switches,
// wildcards, dir /s and the files that must be listed but never opened.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "interp/builtin_check.h"
#include "platform/interp/command.h"
#include "platform/files/listedentries.h"
#include "platform/files/files.h"
#include "platform/files/paths.h"

namespace {

// 2011-01-03 10:00 UTC and 2011-01-05 14:23 UTC.
const time_t MONDAY_TEN = 1294048800;
const time_t WEDNESDAY = 1294237380;

void SetTime(const CommandSandbox& box, const std::string& relative, time_t when) {
#ifdef _WIN32
  SetModified(box.Path(relative), when);
#else
  struct timespec times[2] = {{when, 0}, {when, 0}};
  utimensat(AT_FDCWD, box.Path(relative).c_str(), times, AT_SYMLINK_NOFOLLOW);
#endif
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string Listing(const CommandSandbox& box, const std::string& line) {
  unlink(box.Path("c/tmp/out.txt").c_str());
  RunCommand(line + ">C:\\tmp\\out.txt");  // not %temp%: a child run as another user has a temp folder of its own
  return box.Read("c/tmp/out.txt");
}

// The panel's footer search: from column 2 the first non-blank (i), from
// i + 11 the first blank (j), then the first non-blank after it (k).
void SplitTotals(const std::string& line, std::string& count, std::string& rest) {
  std::size_t i = line.find_first_not_of(' ', 1);
  std::size_t j = line.find(' ', i + 11);
  std::size_t k = line.find_first_not_of(' ', j);
  count = line.substr(i, j - i);
  rest = line.substr(k);
}

class DirGolden : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void MakeFixture(const CommandSandbox& box) {
    box.Write("c/Data/verslag.txt", std::string(123456, 'x'));
    box.Folder("c/Data/Sub");
    SetTime(box, "c/Data/verslag.txt", MONDAY_TEN);
    SetTime(box, "c/Data/Sub", WEDNESDAY);
    SetTime(box, "c/Data", WEDNESDAY);
    SetTime(box, "c", WEDNESDAY);
  }
};

}  // namespace

TEST_F(DirGolden, DutchColumnsAndTotals) {
  SKIP_UNDER_WINE(WINE_MADE_UP_VOLUMES);
  CommandSandbox box;
  MakeFixture(box);
  std::vector<std::string> lines = Lines(Listing(box, "dir /a /on \"C:\\Data\\\""));
  std::vector<std::string> expected = {
      " Het volume in station C heeft geen naam.",
      " Het volumenummer is " + VolumeSerial('C'),
      "",
      " Map van C:\\Data",
      "",
      "05-01-2011  14:23    <DIR>          .",
      "05-01-2011  14:23    <DIR>          ..",
      "05-01-2011  14:23    <DIR>          Sub",
      "03-01-2011  10:00           123.456 verslag.txt",
      "               1 bestand(en)                   123.456 bytes",
  };
  ASSERT_EQ(lines.size(), expected.size() + 1);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i;
  // Columns as the panel cuts them: date 1-10, time 13-17, <DIR> 22-26,
  // size ending in 35, name from 37.
  EXPECT_EQ(lines[8].substr(0, 10), "03-01-2011");
  EXPECT_EQ(lines[8].substr(12, 5), "10:00");
  EXPECT_EQ(lines[7].substr(21, 5), "<DIR>");
  EXPECT_EQ(lines[8].substr(27, 8), " 123.456");
  EXPECT_EQ(lines[8].substr(36), "verslag.txt");

  std::string count, rest;
  SplitTotals(lines[9], count, rest);
  EXPECT_EQ(count, "1 bestand(en)");
  EXPECT_EQ(rest, "123.456 bytes");
  SplitTotals(lines[10], count, rest);
  EXPECT_EQ(count, "3 map(pen) ");
  EXPECT_EQ(rest.substr(rest.size() - 11), " bytes vrij");
  EXPECT_EQ(rest.find(' '), rest.size() - 11) << rest;
}

TEST_F(DirGolden, EnglishColumnsAndTotals) {
  SKIP_UNDER_WINE(WINE_MADE_UP_VOLUMES);
  CommandSandbox box("en");
  MakeFixture(box);
  ASSERT_TRUE(SetVolumeLabel('C', "DATA"));
  std::vector<std::string> lines = Lines(Listing(box, "dir /a /on Data"));
  std::vector<std::string> expected = {
      " Volume in drive C is DATA",
      " Volume Serial Number is " + VolumeSerial('C'),
      "",
      " Directory of C:\\Data",
      "",
      "01/05/2011  14:23    <DIR>          .",
      "01/05/2011  14:23    <DIR>          ..",
      "01/05/2011  14:23    <DIR>          Sub",
      "01/03/2011  10:00           123,456 verslag.txt",
      "               1 File(s)                       123,456 bytes",
  };
  ASSERT_EQ(lines.size(), expected.size() + 1);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i;
  std::string count, rest;
  SplitTotals(lines[10], count, rest);
  EXPECT_EQ(count, "3 Dir(s)   ");
  EXPECT_EQ(rest.substr(rest.size() - 11), " bytes free");
}

TEST_F(DirGolden, HugeSizesStayApartFromTheirWords) {
  CommandSandbox box;
  box.Folder("c/Big");
  // Sparse files as large as the file system allows.
  for (const char* name : {"c/Big/a", "c/Big/b", "c/Big/c"}) {
    box.Write(name, "");
    if (truncate(box.Path(name).c_str(), (1ll << 44) - 4096) != 0) GTEST_SKIP() << "no large sparse files here";
  }
  std::vector<std::string> lines = Lines(Listing(box, "dir Big"));
  ASSERT_GE(lines.size(), 2u);
  std::string count, rest;
  SplitTotals(lines[lines.size() - 2], count, rest);
  EXPECT_EQ(count, "3 bestand(en)");
  EXPECT_EQ(rest, "52.776.558.120.960 bytes");
}

TEST(Dir, SwitchesSortFilterAndWildcards) {
#ifdef _WIN32
  GTEST_SKIP() << "its fixture holds a symbolic link, which Wine does not make";
#else
  CommandSandbox box;
  box.Write("c/W/b.txt", std::string(30, 'b'));
  box.Write("c/W/A.log", std::string(10, 'a'));
  box.Write("c/W/c", std::string(20, 'c'));
  box.Write("c/W/.dot", "d");
  box.Write("c/W/sys.dat", "ss");
  box.Folder("c/W/Dir");
  box.Write("c/W/Dir/p<q", "");  // shown as p?q
  ASSERT_EQ(symlink("Dir", box.Path("c/W/ln").c_str()), 0);
  ASSERT_TRUE(WriteAttributes(box.Path("c/W/sys.dat"), 32 | 4));
  SetTime(box, "c/W/c", MONDAY_TEN + 60);
  SetTime(box, "c/W/b.txt", MONDAY_TEN + 120);
  SetTime(box, "c/W/A.log", MONDAY_TEN + 180);
  struct Row {
    const char* line;
    const char* names;
  } rows[] = {
      {"dir /b /on W", "A.log b.txt c Dir ln"},
      {"dir /b /o-n W", "ln Dir c b.txt A.log"},
      {"dir/b/o-n W", "ln Dir c b.txt A.log"},
      {"dir /b /a /on W", ".dot A.log b.txt c Dir ln sys.dat"},
      {"dir /b /ad /on W", "Dir ln"},
      {"dir /b /a-d /on W", ".dot A.log b.txt c sys.dat"},
      {"dir /b /a-d /os W", ".dot sys.dat A.log c b.txt"},
      {"dir /b /a-d-h-s /od W", "c b.txt A.log"},
      {"dir/b/o-d/a-d-h-s W\\*.*", "A.log b.txt c"},
      {"dir /b /oe /a-d W", ".dot c sys.dat A.log b.txt"},
      {"dir /b /ogn W", "Dir ln A.log b.txt c"},
      {"dir /b /o-g W\\?", "c"},
      {"dir /b /on W\\*.TXT", "b.txt"},
      {"dir /b /on w\\?.*", "A.log b.txt c"},
      {"dir /b /on W\\D*.*", "Dir"},  // a star then ".*" takes a name without extension
      {"dir /b W\\B.TXT", "b.txt"},
      {"dir /b \"W\\sys.dat\"", ""},          // system: left out without /a
      {"dir /b /a \"W\\sys.dat\"", "sys.dat"},
      {"dir /b W\\*.zzz", ""},
      {"dir /b W\\Dir\\p?q", "p?q"},
      {"dir /b \"W\\Dir\\p<*\"", ""},  // no shown name holds a '<'
      {"dir /b /s \"W\\<*\"", ""},
      {"dir /b /x W", ""},
  };
  for (const Row& row : rows) {
    std::string names;
    for (const std::string& line : Lines(Listing(box, row.line))) names += (names.empty() ? "" : " ") + line;
    EXPECT_EQ(names, row.names) << row.line;
  }
#endif
}

// A letter of /a or /o that is none of theirs is refused, a NUL byte too
// (which a lookup of the letter in a C string would take for one: the fuzz
// target found /a reading past its table).
TEST(Dir, ASwitchLetterThatIsNoneOfItsOwnIsRefused) {
  CommandSandbox box;
  box.Write("c/W/a.txt", "1");
  for (const std::string& letter : {std::string(1, '\0'), std::string("x")}) {
    for (const char* switchName : {"a", "o"}) {
      std::string item = switchName + letter;
      SCOPED_TRACE(item);
      VirtualReset(25);
      EXPECT_NE(RunCommand("dir /b /" + item + " W>%temp%\\o"), 0);
      EXPECT_EQ(box.Read("c/tmp/o"), "");
      std::string shown = switchName + std::string(letter == "x" ? "x" : " ");
      EXPECT_EQ(ScreenText(), "Ongeldige schakeloptie - \"" + shown + "\".\n");
    }
  }
}

// Entries whose keys are equal follow each other in name order (case-blind),
// whichever way the keys run, and never in the order the folder keeps them;
// a name whose only dot is its first has no extension.
TEST(Dir, EqualKeysAreInNameOrder) {
  CommandSandbox box;
  // Made in an order far from the name order, all of one size and time.
  for (const char* name : {"m.txt", "B.txt", "z.txt", ".profiel", "a.txt", "Q.txt", "k", "c.txt", "x.txt", "E.txt"}) {
    box.Write(std::string("c/T/") + name, "same");
    SetTime(box, std::string("c/T/") + name, MONDAY_TEN);
  }
  const char* byName = ".profiel a.txt B.txt c.txt E.txt k m.txt Q.txt x.txt z.txt";
  struct Row {
    const char* line;
    const char* names;
  } rows[] = {
      {"dir /b /os /a-d T", byName},
      {"dir /b /o-s /a-d T", byName},
      {"dir /b /od /a-d T", byName},
      {"dir /b /o-d /a-d T", byName},
      {"dir /b /og /a-d T", byName},
      {"dir /b /oe /a-d T", ".profiel k a.txt B.txt c.txt E.txt m.txt Q.txt x.txt z.txt"},
      {"dir /b /o-e /a-d T", "a.txt B.txt c.txt E.txt m.txt Q.txt x.txt z.txt .profiel k"},
  };
  for (const Row& row : rows) {
    std::string names;
    for (const std::string& line : Lines(Listing(box, row.line))) names += (names.empty() ? "" : " ") + line;
    EXPECT_EQ(names, row.names) << row.line;
  }
}

// The stored letters are read from the entry listed, whether its folder is
// the current one or not: a same-named unmarked entry elsewhere never counts.
TEST(Dir, StoredLettersComeFromTheListedFolderWhereverDirRuns) {
  CommandSandbox box;
  box.Write("c/W/sys.dat", "ss");
  box.Write("c/W/open.txt", "o");
  box.Write("c/sys.dat", "ss");
  box.Write("c/open.txt", "h");
  box.Write("c/W/Sub/sys.dat", "ss");
  ASSERT_TRUE(WriteAttributes(box.Path("c/W/sys.dat"), 32 | 4));
  ASSERT_TRUE(WriteAttributes(box.Path("c/open.txt"), 32 | 2));
  EXPECT_EQ(Listing(box, "dir /b /on W"), "open.txt\r\nSub\r\n");
  EXPECT_EQ(Listing(box, "dir /b /on"), "sys.dat\r\ntmp\r\nW\r\n");
  ASSERT_TRUE(ChangeFolder("C:\\W"));
  EXPECT_EQ(Listing(box, "dir /b /on"), "open.txt\r\nSub\r\n");
  EXPECT_EQ(Listing(box, "dir /b /on C:\\"), "sys.dat\r\ntmp\r\nW\r\n");
  EXPECT_EQ(Listing(box, "dir /b /on Sub"), "sys.dat\r\n");
}

TEST(Dir, ARootHasNoDotEntriesAndAFileArgumentListsThatFile) {
  CommandSandbox box;
  box.Write("c/x.txt", "12345");
  std::string root = Listing(box, "dir /a C:\\");
  EXPECT_EQ(root.find(" .\r\n"), std::string::npos);
  EXPECT_NE(root.find(" x.txt\r\n"), std::string::npos);
  EXPECT_NE(root.find(" Map van C:\\\r\n"), std::string::npos);
  std::vector<std::string> file = Lines(Listing(box, "dir D:\\..\\..\\c\\X.TXT"));  // D:'s root: no C: below it
  EXPECT_EQ(file.size(), 2u);
  std::vector<std::string> one = Lines(Listing(box, "dir \"x.txt\""));
  ASSERT_EQ(one.size(), 8u);
  EXPECT_EQ(one[5].substr(36), "x.txt");
  EXPECT_EQ(one[6].substr(0, 28), "               1 bestand(en)");
}

TEST(Dir, RecursionListsEachFolderOnceAndEndsOnLinkLoops) {
#ifdef _WIN32
  GTEST_SKIP() << "its fixture holds symbolic links, which Wine does not make";
#else
  CommandSandbox box;
  box.Write("c/W2/a.txt", "12345");
  box.Write("c/W2/S/b.txt", "1234567");
  box.Folder("c/W2/S/T");
  ASSERT_EQ(symlink("../..", box.Path("c/W2/S/T/up").c_str()), 0);
  std::vector<std::string> lines = Lines(Listing(box, "dir /s/a \"W2\""));
  std::vector<std::string> headings, counts;
  for (const std::string& line : lines) {
    if (line.rfind(" Map van ", 0) == 0) headings.push_back(line);
    if (line.find("bestand(en)") != std::string::npos) counts.push_back(line);
  }
  EXPECT_EQ(headings, (std::vector<std::string>{" Map van C:\\W2", " Map van C:\\W2\\S", " Map van C:\\W2\\S\\T"}));
  ASSERT_EQ(counts.size(), 4u);
  // The link counts as the entry it is: a file of its own 5 bytes.
  EXPECT_EQ(counts[3], "               3 bestand(en)                        17 bytes");
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "     Totaal aantal bestanden:");
  EXPECT_EQ(lines.back().substr(0, 25), "               8 map(pen)");

  // The program's own line: the last kept line is the grand total.
  RunCommand("dir /s/a \"W2\"|find \"bestand(en)\">%temp%\\out.txt");
  EXPECT_EQ(Lines(box.Read("c/tmp/out.txt")).back(), counts[3]);

  EXPECT_EQ(Listing(box, "dir /s /b /on W2"),
            "C:\\W2\\a.txt\r\nC:\\W2\\S\r\nC:\\W2\\S\\b.txt\r\nC:\\W2\\S\\T\r\nC:\\W2\\S\\T\\up\r\n");
#endif
}

// What a shell command prints (the reference tools of a test).
std::string CommandOutput(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return text;
  char buffer[4096];
  for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
  pclose(pipe);
  return text;
}

// A tree's count follows no link and counts each link at its own size,
// and a file with several names once: its bytes are what du counts as the
// tree's apparent size, less the folders' own sizes, which dir leaves out.
TEST(Dir, ATreesBytesAreWhatDuCounts) {
#ifdef _WIN32
  GTEST_SKIP() << "its fixture holds symbolic links, which Wine does not make";
#else
  if (CommandOutput("du --version 2>/dev/null").empty()) GTEST_SKIP() << "du is not installed";
  CommandSandbox box;
  box.Write("c/G/a.txt", "12345");
  box.Write("c/G/groot/log", std::string(200000, 'x'));
  box.Write("c/G/sub/b.txt", "1234567");
  ASSERT_EQ(symlink("../groot/log", box.Path("c/G/sub/naar-log").c_str()), 0);
  ASSERT_EQ(symlink("../groot", box.Path("c/G/sub/naar-map").c_str()), 0);
  ASSERT_EQ(symlink("nergens/heen", box.Path("c/G/sub/kapot").c_str()), 0);
  ASSERT_EQ(symlink("lus", box.Path("c/G/sub/lus").c_str()), 0);
  ASSERT_EQ(link(box.Path("c/G/a.txt").c_str(), box.Path("c/G/sub/ook-a.txt").c_str()), 0);
  std::string tree = box.Path("c/G");
  long long du = std::stoll(CommandOutput("du -sb --apparent-size '" + tree + "'"));
  long long folders =
      std::stoll(CommandOutput("find '" + tree + "' -type d -printf '%s\\n' | awk '{ s += $1 } END { print s }'"));
  RunCommand("dir /s/a \"G\"|find \"bestand(en)\">%temp%\\out.txt");
  std::string total = Lines(box.Read("c/tmp/out.txt")).back();
  std::string bytes = total.substr(28, total.find(" bytes") - 28);
  bytes.erase(std::remove(bytes.begin(), bytes.end(), '.'), bytes.end());
  bytes.erase(0, bytes.find_first_not_of(' '));
  EXPECT_EQ(std::stoll(bytes), du - folders) << total;
  EXPECT_EQ(total.substr(0, 28), "               8 bestand(en)");
#endif
}

TEST(Dir, SpecialFilesAreListedButNeverOpened) {
#ifdef _WIN32
  GTEST_SKIP() << "devices, FIFOs and sockets are POSIX entries";
#else
  CommandSandbox box;
  box.Folder("c/W3");
  ASSERT_EQ(mkfifo(box.Path("c/W3/fifo").c_str(), 0666), 0);
  ASSERT_EQ(symlink("/dev/null", box.Path("c/W3/device").c_str()), 0);
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  struct sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::string socketPath = box.Path("c/W3/socket");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(Listing(box, "dir /b /a /on W3"), "device\r\nfifo\r\nsocket\r\n");
  EXPECT_NE(Listing(box, "dir /a W3").find("                 0 fifo\r\n"), std::string::npos);
  // None of these may wait for a writer.
  EXPECT_EQ(Listing(box, "find \"x\" W3\\fifo"), "");
  EXPECT_EQ(Listing(box, "find \"x\"<W3\\fifo"), "");
  EXPECT_EQ(Listing(box, "find \"x\"<W3\\socket"), "");
  RunCommand("echo x>W3\\fifo");
  close(sock);
#endif
}

TEST(Dir, AMissingPathLeavesTheHeaderAndAMessage) {
  CommandSandbox box;
  EXPECT_EQ(Lines(Listing(box, "dir nope\\deeper")).size(), 2u);
  std::vector<std::string> missing = Lines(Listing(box, "dir nope"));
  ASSERT_EQ(missing.size(), 5u);
  EXPECT_EQ(missing[3], " Map van C:\\");
}

TEST(Dir, AnUnreadableFolderLeavesTheHeaderAndAnEmptyLastLine) {
#ifdef _WIN32
  GTEST_SKIP() << "needs POSIX modes and fork to make a folder its user cannot read";
#else
  CommandSandbox box;
  box.Folder("c/Locked");
  chmod(box.Path("c/Locked").c_str(), 0);
  // Root reads every folder: the line then runs in a child without rights.
  pid_t child = geteuid() == 0 ? fork() : -1;
  if (child == 0) {
    for (const char* open : {"", "/c", "/c/tmp"}) chmod((box.root + open).c_str(), 0777);
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    ReloadEnvironment();
    // Another user gets a temp folder of its own; the answer goes where the parent reads it.
    RunCommand("dir /a Locked>C:\\tmp\\out.txt");
    _exit(0);
  }
  if (child > 0) {
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  } else {
    RunCommand("dir /a Locked>%temp%\\out.txt");
  }
  std::vector<std::string> locked = Lines(box.Read("c/tmp/out.txt"));
  ASSERT_EQ(locked.size(), 5u);
  EXPECT_EQ(locked[3], " Map van C:\\Locked");
  EXPECT_EQ(locked[4], "");
#endif
}

// A folder its user may read but not search lists every entry all the same:
// with the folder's own date and time, "<DIR>" where the directory entry
// says folder, else size 0; so no such folder ever looks empty. dir /s
// reports a folder it cannot read and counts the rest.
TEST_F(DirGolden, EntriesThatCannotBeExaminedAreStillListed) {
#ifdef _WIN32
  GTEST_SKIP() << "needs POSIX modes and another user id";
#else
  CommandSandbox box;
  box.Write("c/L/f.txt", "12345");
  box.Folder("c/L/sub");
  box.Write("c/P/z", "333");
  box.Write("c/P/dicht/y", "22");
  box.Write("c/P/open/x", "1");
  SetTime(box, "c/L", WEDNESDAY);
  chmod(box.Path("c/L").c_str(), 0744);
  chmod(box.Path("c/P/dicht").c_str(), 0700);
  OpenToOtherUser(box, {});
  std::string report = Reported(RunAsOtherUser, [&] {
    VirtualReset(25);
    Report(Listing(box, "dir /a /on L"));
    Report(Listing(box, "dir /s /a /on P|find \"bestand(en)\""));
    Report(ScreenText());
  });
  if (report == "skip") GTEST_SKIP() << "needs root to run as another user";
  std::vector<std::string> lines = Lines(report);
  ASSERT_GE(lines.size(), 10u) << report;
  EXPECT_EQ(lines[3], " Map van C:\\L");
  EXPECT_EQ(lines[5], "05-01-2011  14:23    <DIR>          .");
  EXPECT_EQ(lines[6], "05-01-2011  14:23    <DIR>          ..");
  EXPECT_EQ(lines[7], "05-01-2011  14:23                 0 f.txt");
  EXPECT_EQ(lines[8], "05-01-2011  14:23    <DIR>          sub");
  EXPECT_EQ(lines[9], "               1 bestand(en)                         0 bytes");
  EXPECT_EQ(report.substr(report.find("bytes vrij\r\n") + 12),
            "               1 bestand(en)                         3 bytes\r\n"
            "               1 bestand(en)                         1 bytes\r\n"
            "               2 bestand(en)                         4 bytes\r\n"
            "Toegang geweigerd.\n");
#endif
}

// Without a sort switch dir lists as an NTFS volume does, whatever order the
// file system keeps: "." and ".." first, then the names case-blind, names
// equal but for case by their bytes; /on gives the same order. Names that
// share a long beginning differ only far into them, or only in case there.
TEST(Dir, UnsortedListsInNameOrder) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows keeps only one of names that differ in case alone (ALPHA, Alpha, alpha)";
#else
  CommandSandbox box;
  struct Case {
    const char* folder;
    std::vector<const char*> made;
    const char* expected;
  };
  const Case cases[] = {
      {"U",
       {"beta", "alpha", "_x", "Gamma.txt", "ALPHA", "9", "(oud)", "gamma", "Alpha", "10"},
       "(oud) 10 9 ALPHA Alpha alpha beta gamma Gamma.txt _x"},
      {"V",
       {"verslag-2024-maart-b", "Verslag-2024-maart-A", "verslag-2024-maart", "VERSLAG-2024-MAART-a",
        "verslag-2024-april-extra-lang-B", "verslag-2024-maart-a", "verslag-2024-april-extra-lang-a",
        "verslag-2024-april-extra-lang-A", "verslag-2024-"},
       "verslag-2024- verslag-2024-april-extra-lang-A verslag-2024-april-extra-lang-a "
       "verslag-2024-april-extra-lang-B verslag-2024-maart VERSLAG-2024-MAART-a Verslag-2024-maart-A "
       "verslag-2024-maart-a verslag-2024-maart-b"},
  };
  for (const Case& c : cases) {
    for (const char* name : c.made) box.Write(std::string("c/") + c.folder + "/" + name, "x");
    for (std::string line : {"dir /b ", "dir /b /on "}) {
      line += c.folder;
      std::string names;
      for (const std::string& name : Lines(Listing(box, line))) names += (names.empty() ? "" : " ") + name;
      EXPECT_EQ(names, c.expected) << line;
    }
  }
  std::vector<std::string> lines = Lines(Listing(box, "dir U"));
  ASSERT_GT(lines.size(), 8u);
  EXPECT_EQ(lines[5].substr(36), ".");
  EXPECT_EQ(lines[6].substr(36), "..");
  EXPECT_EQ(lines[7].substr(36), "(oud)");
#endif
}

// On a UTF-8 console dir writes names in UTF-8, '?' stands for one
// character of any script, and a name is found by its letters in either
// case; an undecodable byte still shows as '?'.
TEST(DirUtf8, NamesTravelInUtf8) {
#ifdef _WIN32
  GTEST_SKIP() << "its fixture holds a name that is no UTF-8 (byte FF), which Windows cannot store";
#else
  const std::string greek = "\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1.txt";  // Ελλάδα.txt
  const std::string cjk = "\xe6\x97\xa5\xe6\x9c\xac.txt";                                // 日本.txt
  setenv("ZAVRO_CODEPAGE", "65001", 1);
  {
    CommandSandbox box;
    box.Write("c/Werk/" + greek, "");
    box.Write("c/Werk/" + cjk, "");
    box.Write("c/Werk/fout\xff.txt", "");
    struct Case {
      const char* command;
      std::string listed;
    };
    const Case cases[] = {
        {"dir /b /on Werk", "fout?.txt\r\n" + greek + "\r\n" + cjk + "\r\n"},
        {"dir /b Werk\\??.txt", cjk + "\r\n"},
        {"dir /b Werk\\??????.txt", greek + "\r\n"},
        {"dir /b Werk\\\xce\xb5\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1.txt", greek + "\r\n"},  // ελλάδα.txt
    };
    for (const Case& c : cases) {
      RunCommand(std::string(c.command) + ">%temp%\\out.txt");
      EXPECT_EQ(box.Read("c/tmp/out.txt"), c.listed) << c.command;
    }
  }
  setenv("ZAVRO_CODEPAGE", "850", 1);
  ReloadEnvironment();
#endif
}

// One matcher: in either code page the pattern dir lists a name by is the
// name copy reads; a command that removes or moves an entry still takes
// its name only as it is.
TEST(DirUtf8, CopyReadsWhatDirListsByTheSamePattern) {
  const std::string cjk = "\xe6\x96\x87\xe4\xbb\xb6.txt";  // 文件.txt
  for (const char* codePage : {"65001", "850"}) {
    SCOPED_TRACE(codePage);
    setenv("ZAVRO_CODEPAGE", codePage, 1);
    CommandSandbox box;
    box.Write("c/R/src/" + cjk, "inhoud");
    box.Write("c/R/src/lang.txt", "x");
    box.Folder("c/R/dst");
    RunCommand(R"(dir /b "C:\R\src\??.txt">%temp%\out.txt)");
    EXPECT_EQ(box.Read("c/tmp/out.txt"), (std::string(codePage) == "850" ? "??.txt" : cjk) + "\r\n");
    RunCommand(R"(copy "C:\R\src\??.txt" "C:\R\dst">nul)");
    EXPECT_EQ(box.Read("c/R/dst/" + cjk), "inhoud");
    if (std::string(codePage) == "65001") {
      RunCommand(R"(move "C:\R\src\??.txt" "C:\R\dst\x">nul)");
      EXPECT_EQ(box.Read("c/R/src/" + cjk), "inhoud");
    }
  }
  setenv("ZAVRO_CODEPAGE", "850", 1);
  ReloadEnvironment();
}

// A large folder is examined ahead in pieces by two threads: each line
// still carries its own entry's size, past the pieces' edges too, and the
// facts kept for the panel name each entry's own file.
TEST(Dir, ALargeFolderListsEachEntryWithItsOwnFacts) {
#ifdef _WIN32
  GTEST_SKIP() << "it compares the identities dir saw with POSIX inode numbers";
#else
  CommandSandbox box;
  const int COUNT = 9000;  // more than one piece of names
  for (int i = 0; i < COUNT; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "c/Veel/f%05d.txt", i);
    box.Write(name, std::string(static_cast<std::size_t>(i % 97), 'x'));
  }
  StartCollectingListedEntries();
  std::vector<std::string> lines = Lines(Listing(box, "dir /a /on Veel"));
  std::string folder;
  ListedEntries seen = TakeListedEntries(folder);
  ASSERT_GE(lines.size(), static_cast<std::size_t>(COUNT + 7));
  ASSERT_EQ(seen.Count(), static_cast<std::size_t>(COUNT + 2));  // with "." and ".."
  for (int i = 0; i < COUNT; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%05d.txt", i);
    const std::string& line = lines[static_cast<std::size_t>(7 + i)];
    ASSERT_EQ(line.substr(36), name) << line;
    ASSERT_EQ(std::stoi(line.substr(20, 15)), i % 97) << line;
    struct stat st;
    ASSERT_EQ(stat(box.Path(std::string("c/Veel/") + name).c_str(), &st), 0);
    ASSERT_STREQ(seen.Shown(static_cast<std::size_t>(2 + i)), name);
    ASSERT_EQ(seen.Identity(static_cast<std::size_t>(2 + i)).inode, st.st_ino) << name;
  }
#endif
}
