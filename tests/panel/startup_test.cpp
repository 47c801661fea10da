// Start-up and shutdown: the instance slot, the settings file, the console
// height, the start folder, and what a copy leaves behind when it ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>

#include "support/fixture_win32.h"
#else
#include <sys/file.h>
#include <sys/time.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/state.h"
#include "app/tempfiles.h"
#include "panel_screen.h"
#include "platform/interp/command.h"
#include "platform/files/files.h"
#include "platform/files/session.h"
#include "platform/console/virtual_console.h"
#include "support/harness.h"
#include "support/isolation.h"

namespace {

std::string SlotFile(int digit) { return "c/Temp/Z" + std::to_string(digit) + "105-0$.bin"; }

// Holds a slot's lock the way a running copy does, through its own open of
// the lock file (on Windows one that shares it with nobody); released when
// the test ends.
struct HeldSlot {
#ifdef _WIN32
  HANDLE file;
  HeldSlot(const Sandbox& box, int digit) {
    std::string path = box.Path("c/Temp/Z" + std::to_string(digit) + "105-0$.lck");
    file = CreateFileW(LongWide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
  }
  ~HeldSlot() { CloseHandle(file); }
#else
  int fd;
  HeldSlot(const Sandbox& box, int digit) {
    std::string path = box.Path("c/Temp/Z" + std::to_string(digit) + "105-0$.lck");
    fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  }
  ~HeldSlot() { close(fd); }
#endif
};

TEST(Slots, ClaimTheFirstFreeSlotAndReclaimOnlyStaleOnes) {
  struct Case {
    const char* what;
    std::vector<int> files;   // slot files present, oldest first
    std::vector<int> held;    // slots whose copy still runs
    int slot;                 // -1: the program ends silently
    std::vector<int> removed; // slot files the clean-up deletes
  };
  // A copy that is gone (its lock is free) leaves nothing once the next starts.
  const Case cases[] = {
      {"no slot files", {}, {}, 0, {}},
      {"a gap; the files of copies that are gone go", {0, 1, 3}, {}, 2, {0, 1, 3}},
      {"a gap; running copies keep theirs", {0, 1, 3}, {0, 1, 3}, 2, {}},
      {"a lock without its file yet: another copy is claiming", {}, {0}, 1, {}},
      {"ten stale files: the oldest is taken, the others go", {6, 0, 1, 2, 3, 4, 5, 7, 8, 9}, {}, 6,
       {0, 1, 2, 3, 4, 5, 7, 8, 9}},
      {"ten files, the oldest still running: the oldest stale one is taken",
       {6, 2, 0, 1, 3, 4, 5, 7, 8, 9}, {6, 0, 1, 3, 4, 5, 7, 8, 9}, 2, {}},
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
      EXPECT_EQ(run.exitCode, 1);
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

// A temp cleaner took the lock file of a copy that still runs: its slot
// stays its own, and the copy takes the name back when it next uses it.
TEST(Slots, ALockFileRemovedUnderARunningCopyKeepsItsSlot) {
#ifdef _WIN32
  GTEST_SKIP() << "on Windows a lock file held open without sharing cannot be removed";
#else
  Sandbox box;
  box.Folder("c/work");
  {
    HeldSlot running(box, 0);
    unlink(box.Path("c/Temp/Z0105-0$.lck").c_str());
    // Each copy that starts meanwhile finds the slot held: the lock file
    // the first one made is not left for the next to take unasked.
    for (int copy = 0; copy < 2; ++copy) {
      box.Run({"C:\\work"}, "");
      EXPECT_NE(state.slotDigit, "0");
      EXPECT_FALSE(box.Exists("c/Temp/Z0105-0$.lck"));
      ReleaseSlot();
    }
  }
  ASSERT_TRUE(LockSlot('4'));
  state.slotDigit = "4";
  unlink(box.Path("c/Temp/Z4105-0$.lck").c_str());
  SlotFilePath(LISTING_TAIL);
  EXPECT_TRUE(box.Exists("c/Temp/Z4105-0$.lck"));
  int other = open(box.Path("c/Temp/Z4105-0$.lck").c_str(), O_RDWR);
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);  // the new file is locked by the copy
  ReleaseSlot();
  EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);  // it stays, free for the next copy
  close(other);
#endif
}

// A copy that ends leaves its empty lock file, and the next copy takes the
// slot through that same file; one a cleaner removed since is made anew,
// after the check that no running copy holds the removed one. A slot with
// a lock file standing is taken before one that has none.
TEST(Slots, TheLockFileStaysAfterAnEndAndServesTheNextCopy) {
#ifdef _WIN32
  GTEST_SKIP() << "on Windows the lock file goes with the handle that holds it";
#else
  struct Case {
    const char* what;
    bool removedBetween;
  };
  for (const Case& c : {Case{"kept: locked as it stands", false}, Case{"removed: made anew", true}}) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.Folder("c/work");
    const std::string lock = box.Path("c/Temp/Z0105-0$.lck");
    EXPECT_TRUE(box.Run({"C:\\work"}, "{Esc}").ended);
    struct stat left;
    ASSERT_EQ(stat(lock.c_str(), &left), 0);
    EXPECT_EQ(left.st_size, 0);
    EXPECT_FALSE(box.Exists(SlotFile(0)));  // the slot's other files went
    if (c.removedBetween) {
      // A second name keeps the old file's number from being given to the new one.
      ASSERT_EQ(link(lock.c_str(), box.Path("c/old.lck").c_str()), 0);
      unlink(lock.c_str());
    }

    box.Run({"C:\\work"}, "");
    EXPECT_EQ(state.slotDigit, "0");
    struct stat taken;
    ASSERT_EQ(stat(lock.c_str(), &taken), 0);
    EXPECT_EQ(taken.st_ino == left.st_ino, !c.removedBetween);
  }
  // Of the slots without files, one whose lock file stands goes first.
  Sandbox box;
  box.Folder("c/work");
  box.File("c/Temp/Z3105-0$.lck", "");
  box.Run({"C:\\work"}, "");
  EXPECT_EQ(state.slotDigit, "3");
#endif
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

// A fresh account without the settings folder: it is made, private to the
// user, with the default file. Where it cannot be made (a file stands in
// its way) the defaults hold in memory and the first screen says so once.
TEST(Settings, AMissingFolderIsMadeOrTheDefaultsHoldInMemory) {
  Sandbox box;
  box.Folder("c/work");
  setenv(SANDBOX_CONFIG_VARIABLE, box.Path("c/nieuw/config").c_str(), 1);
  box.Run({"C:\\work"}, "");
  EXPECT_EQ(box.Read("c/nieuw/config/Zavro.ini"),
            "7za.exe\r\nUnRAR.exe\r\nNotepad.exe\r\nMOB.exe\r\nNotepad.exe\r\n");
#ifndef _WIN32
  struct stat made;
  ASSERT_EQ(stat(box.Path("c/nieuw/config").c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0700u);
#endif
  EXPECT_EQ(state.helpers.zipTool, "7za.exe");
  EXPECT_EQ(ScreenRow(1).substr(0, 17), " Map van C:\\work\\");

  box.File("c/bestand", "geen map");
  setenv(SANDBOX_CONFIG_VARIABLE, box.Path("c/bestand/config").c_str(), 1);
  box.Run({"C:\\work"}, "{Wait 500}{Down}{Up}");
  EXPECT_EQ(state.helpers.zipTool, "7za.exe");
  EXPECT_EQ(state.helpers.secondTextEditor, "Notepad.exe");
  EXPECT_EQ(box.Read("c/bestand"), "geen map");
  EXPECT_EQ(ScreenRow(1).substr(0, 17), " Map van C:\\work\\");  // the first key ended the message
  box.Run({"C:\\work"}, "");
  EXPECT_EQ(ScreenRow(1).substr(0, 30), "Instellingenmap niet te maken:");
  EXPECT_EQ(Background(1, 1), 5);
  EXPECT_NE(ScreenRow(2).find(" .. "), std::string::npos);
}

// Zavro.ini that is no file the program can read: the defaults hold, the
// entry stays as it is, and the first screen names the file, not the folder.
TEST(Settings, AnUnusableFileIsNamedAndLeftAlone) {
#ifdef _WIN32
  GTEST_SKIP() << "FIFOs, links to devices and inode numbers are POSIX's";
#else
  Sandbox box;
  box.Folder("c/work");
  box.Folder("c/AppData");
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"a folder", [](const std::string& path) { mkdir(path.c_str(), 0700); }},
      {"a FIFO", [](const std::string& path) { mkfifo(path.c_str(), 0600); }},
      {"a link to a device", [](const std::string& path) { symlink("/dev/zero", path.c_str()); }},
  };
  std::string ini = box.Path("c/AppData/Zavro.ini");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(ini);
    c.make(ini);
    struct stat before;
    ASSERT_EQ(lstat(ini.c_str(), &before), 0);
    box.Run({"C:\\work"}, "");
    EXPECT_EQ(ScreenRow(1).substr(0, 36), "Zavro.ini is geen leesbaar bestand: ");
    EXPECT_EQ(state.helpers.textEditor, "Notepad.exe");
    struct stat after;
    ASSERT_EQ(lstat(ini.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
  std::filesystem::remove_all(ini);
#endif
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
#ifndef _WIN32  // on Windows a start folder is always a Windows path
      // "@" stands for the sandbox's POSIX path.
      {"a POSIX path under a mapped drive", {"@/c/Program Files"}, "d", "C:\\Program Files\\"},
      {"a POSIX path in two arguments", {"@/c/Program", "Files"}, "d", "C:\\Program Files\\"},
      {"a POSIX path outside every drive: where it was started", {"/usr"}, "d", "D:\\"},
#endif
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.Folder("c/Program Files");
    box.File("d/notes.txt");  // an empty root's dir says "Bestand niet gevonden" over the path
    std::vector<std::string> args = c.args;
    if (!args.empty() && args[0][0] == '@') args[0] = box.root + args[0].substr(1);
    box.Run(args, "", 25, c.startedIn);
    EXPECT_EQ(state.currentPath, c.path) << c.what;
    EXPECT_EQ(ScreenRow(1).substr(9, state.currentPath.size()), c.path) << c.what;
  }
}

TEST(StartUp, AFolderOutsideEveryDriveOrAMissingTempFolderStopsBeforeTheScreen) {
  const std::pair<const char*, const char*> cases[] = {
      {SANDBOX_TEMP_VARIABLE, "elders"},
      {SANDBOX_CONFIG_VARIABLE, "elders"},
      // No slot can be claimed there; ending as if ten copies ran would hide why.
      {SANDBOX_TEMP_VARIABLE, "c/ontbreekt"},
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
#ifdef _WIN32
    // Windows names its variables in any case: the message says "temp".
    std::string lower = variable;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (char& ch : message) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_NE(message.find(lower), std::string::npos) << message;
#else
    EXPECT_NE(message.find(variable), std::string::npos) << message;
#endif
    EXPECT_EQ(Background(1, 1), 0) << variable;
  }
}

// Another user's files in a shared TMPDIR: a batch the listing would run,
// an answer a probe would read back, links the redirections would follow.
// The program works in a folder of its own inside it and touches none.
TEST(StartUp, AnotherUsersFilesInASharedTempAreNeverUsedRunOrOverwritten) {
#ifdef _WIN32
  GTEST_SKIP() << "files of another owner and links are planted with POSIX calls; Windows checks the temp folder's owner";
#else
  if (geteuid() != 0) GTEST_SKIP() << "planting another user's files needs root";
  Sandbox box;
  box.Folder("c/work/A");
  box.File("c/work/notes.txt", "van mij\n");
  box.Folder("c/gedeeld");
  chmod(box.Path("c/gedeeld").c_str(), 01777);
  const std::pair<const char*, const char*> files[] = {
      {"Z0105-0$.bat", "@echo off\r\nmd C:\\geraakt\r\n"},
      {"ZV1$T105.$0$", "Jaja\r\n"},
      {"ZV105-0$.bat", "@echo off\r\nC:\r\ncd C:\\geraakt\\\r\n"},
  };
  const char* links[] = {"Z0105-1$.bin", "Z0105-2$.bin", "ZV105-0$.sh"};
  for (const auto& [name, content] : files) box.File(std::string("c/gedeeld/") + name, content);
  for (const char* name : links) {
    ASSERT_EQ(symlink(box.Path("c/work/notes.txt").c_str(), box.Path(std::string("c/gedeeld/") + name).c_str()), 0);
  }
  for (const std::string& name : box.List("c/gedeeld")) {
    ASSERT_EQ(lchown(box.Path("c/gedeeld/" + name).c_str(), OTHER_USER, OTHER_USER), 0);
  }
  setenv("TMPDIR", box.Path("c/gedeeld").c_str(), 1);

  RunResult run = box.Run({"C:\\work\\A"}, "x");
  EXPECT_TRUE(run.ended);
  // A probe whose condition fails writes nothing, and must read nothing back.
  RunCommand("if exist C:\\nergens echo Nee>%temp%\\ZV1$T105.$0$");
  std::string answer;
  TextFile* probe = OpenTextRead(TempPath("ZV1$T105.$0$"));
  if (probe) ReadTextLine(probe, answer);
  CloseText(probe);
  EXPECT_EQ(answer, "");

  for (const auto& [name, content] : files) EXPECT_EQ(box.Read(std::string("c/gedeeld/") + name), content) << name;
  for (const char* name : links) {
    struct stat info;
    EXPECT_TRUE(lstat(box.Path(std::string("c/gedeeld/") + name).c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        << name;
  }
  EXPECT_EQ(box.Read("c/work/notes.txt"), "van mij\n");
  EXPECT_FALSE(box.Exists("c/geraakt"));
  const std::string own = "c/gedeeld/zavro-" + std::to_string(geteuid());
  EXPECT_EQ(box.Read(own + "/ZV105-0$.bat"), "@echo off\r\nC:\r\ncd C:\\work\\A\\\r\n");
#endif
}

TEST(StartUp, ATempFolderWithABlankWorks) {
  Sandbox box;
  box.Folder("c/Mijn Temp");
  chmod(box.Path("c/Mijn Temp").c_str(), 0700);
  box.File("c/work/a.txt", "x");
  setenv(SANDBOX_TEMP_VARIABLE, box.Path("c/Mijn Temp").c_str(), 1);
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
    // Nothing of the slot remains but its empty lock file, for the next
    // copy; beside it only what is left for the shell. On Windows the lock
    // file goes with its handle and the exit batch is the only way back.
#ifdef _WIN32
    EXPECT_EQ(box.List("c/Temp"), (std::vector<std::string>{"ZV105-0$.bat"}));
#else
    EXPECT_EQ(box.List("c/Temp"), (std::vector<std::string>{"Z0105-0$.lck", "ZV105-0$.bat", "ZV105-0$.sh"}));
#endif
    EXPECT_TRUE(VirtualCursorVisible());
    EXPECT_EQ(NameOf(2), "..");  // the panel stays on the screen
  }
}

// The shell line must land in the folder whatever its name holds, and run
// nothing from it.
TEST(Shutdown, TheShellCompanionFollowsTheUserSafely) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no shell companion: the exit batch is the way back";
#else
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
#endif
}

// The file a shell function made and named in ZAVRO_CD_FILE gets the cd
// line after 'x'; nothing else is ever written through that variable.
TEST(Shutdown, TheCdFileGetsTheLineOnlyWhenItIsTheUsersOwnFile) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no cd file: the exit batch is the way back";
#else
  struct Case {
    const char* what;
    const char* key;
    const char* made;      // what stands at c/Temp/cd: "file", "link" (to notes.txt), "none", "other's"
    const char* expected;  // what c/Temp/cd holds afterwards; "@" is the sandbox's path
  };
  const Case cases[] = {
      {"after x", "x", "file", "cd -- '@/c/work/it'\\''s'\n"},
      {"after Escape: left as the function made it", "{Esc}", "file", ""},
      {"a link: never written through", "x", "link", "van mij\n"},
      {"no such file: none is made", "x", "none", ""},
      {"another user's file", "x", "other's", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.made) == "other's" && geteuid() != 0) continue;
    Sandbox box;
    box.Folder("c/work/it's");
    box.File("c/work/notes.txt", "van mij\n");
    const std::string cd = box.Path("c/Temp/cd");
    if (std::string(c.made) == "link") {
      ASSERT_EQ(symlink(box.Path("c/work/notes.txt").c_str(), cd.c_str()), 0);
    } else if (std::string(c.made) != "none") {
      box.File("c/Temp/cd", "");
      if (std::string(c.made) == "other's") {
        ASSERT_EQ(chown(cd.c_str(), OTHER_USER, OTHER_USER), 0);
      }
    }
    setenv("ZAVRO_CD_FILE", cd.c_str(), 1);
    box.Run({"C:\\work\\it's"}, c.key);
    unsetenv("ZAVRO_CD_FILE");
    std::string expected = c.expected;
    if (std::size_t at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, box.root);
    EXPECT_EQ(box.Read("c/Temp/cd"), expected);
    EXPECT_EQ(box.Read("c/work/notes.txt"), "van mij\n");
    EXPECT_EQ(box.Exists("c/Temp/cd"), std::string(c.made) != "none");
  }
#endif
}

// A full temp folder: the exit files are written whole or not at all, and
// the previous run's are not left to send the prompt somewhere else.
TEST(Shutdown, AFullTempFolderLeavesNoPartOfTheExitFiles) {
#ifdef _WIN32
  GTEST_SKIP() << "a full disk is a small tmpfs mounted in a mount namespace of Linux";
#else
  Sandbox box;
  box.Folder("c/work/A");
  int faults = RunWithOwnMounts([&] {
    if (!MountTmpfs(box.Path("c/Temp"), "64k")) return CHILD_SKIPPED;
    // The previous run's files, kept alive by second names so that removing
    // them frees no room for the new ones.
    box.File("c/Temp/oud.bat", "@echo off\r\nC:\r\ncd C:\\oud\\\r\n");
    box.File("c/Temp/oud.sh", "cd -- '/oud'\n");
    link(box.Path("c/Temp/oud.bat").c_str(), box.Path("c/Temp/ZV105-0$.bat").c_str());
    link(box.Path("c/Temp/oud.sh").c_str(), box.Path("c/Temp/ZV105-0$.sh").c_str());
    box.File("c/Temp/cd", "");
    setenv("ZAVRO_CD_FILE", box.Path("c/Temp/cd").c_str(), 1);
    int filler = open(box.Path("c/Temp/vol").c_str(), O_WRONLY | O_CREAT, 0600);
    const std::string block(4096, 'x');
    while (write(filler, block.data(), block.size()) > 0) {
    }
    close(filler);
    RunResult run = box.Run({"C:\\work\\A"}, "x");
    int found = run.ended ? 0 : 1;
    if (box.Exists("c/Temp/ZV105-0$.bat")) found |= 2;
    if (box.Exists("c/Temp/ZV105-0$.sh")) found |= 4;
    if (box.Read("c/Temp/cd") != "") found |= 8;
    std::vector<std::string> left = box.List("c/Temp");
    left.erase(std::remove(left.begin(), left.end(), "cd"), left.end());
    // nothing written beside; the slot's lock file is kept, empty
    if (left != std::vector<std::string>{"Z0105-0$.lck", "oud.bat", "oud.sh", "vol"}) found |= 16;
    return found;
  });
  if (faults == CHILD_SKIPPED) GTEST_SKIP() << "mounting a small file system is refused here";
  EXPECT_EQ(faults, 0) << "1: did not end, 2: exit batch, 4: shell file, 8: cd file, 16: other files left";
#endif
}

TEST(Shutdown, PercentSignsCannotExpandInTheExitBatch) {
  Sandbox box;
  box.Folder("c/100%temp%");
  box.Run({"C:\\100%temp%"}, "x");
  EXPECT_EQ(box.Read("c/Temp/ZV105-0$.bat"), "@echo off\r\nC:\r\ncd \"C:\\100%%temp%%\\\"\r\n");
}

}  // namespace
