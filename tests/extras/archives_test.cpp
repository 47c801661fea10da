// 'u': a ZIP or RAR archive is listed by the installed lister into a file of
// the folder shown and opened in the viewer; any other entry is started with
// the opener, a name with a blank or "&" from a copy that the program
// removes later, and only while it is still the copy it made.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include "app/shutdown.h"
#include "app/state.h"
#include "extras/extras.h"
#include "extras/extras_rig.h"
#include "panel/mainloop.h"
#include "panel/panel_screen.h"
#include "platform/files/files.h"
#include "platform/console/virtual_console.h"
#include "support/isolation.h"

namespace {

const char* const LISTING = "ZV1$T105.$0$";

bool ScreenShows(const std::string& text) {
  for (int row = 1; row <= 25; ++row) {
    if (ScreenRow(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// The archives of the tests, each holding hallo.txt; "" when it cannot be
// made or listed here (the reason goes to skipped).
std::string MakeArchive(const Sandbox& box, const std::string& name, std::string& skipped) {
  // The other kinds are made by the tool that lists them: 7-Zip's own and a
  // lone gzip file by 7za, the tar family by bsdtar (which picks the
  // compression by the name).
  struct Maker {
    const char* name;
    const char* tool;
    const char* command;  // run in the folder of hallo.txt; ARCHIVE is the archive's path
  };
  const Maker makers[] = {
      {"a.7z", "7za", "7za a ARCHIVE hallo.txt"},   {"hallo.txt.gz", "gzip", "gzip -c hallo.txt > ARCHIVE"},
      {"a.tar", "bsdtar", "bsdtar -cf ARCHIVE hallo.txt"}, {"a.tar.gz", "bsdtar", "bsdtar -czf ARCHIVE hallo.txt"},
      {"a.TGZ", "bsdtar", "bsdtar -czf ARCHIVE hallo.txt"}, {"a.tar.xz", "bsdtar", "bsdtar -cJf ARCHIVE hallo.txt"},
      {"a.tar.zst", "bsdtar", "bsdtar --zstd -cf ARCHIVE hallo.txt"},
      {"a.tar.bz2", "bsdtar", "bsdtar -cjf ARCHIVE hallo.txt"},
  };
  for (const Maker& maker : makers) {
    if (name != maker.name) continue;
    if (!Installed(maker.tool) || (std::string(maker.tool) == "gzip" && !Installed("7za"))) {
      skipped += std::string(maker.tool) + " or its lister is not installed: the " + name + " case is skipped. ";
      return "";
    }
    box.File("inhoud/hallo.txt", "hallo wereld\r\n");
    box.Folder("c/work");
    std::string command = maker.command;
    command.replace(command.find("ARCHIVE"), 7, "'" + box.Path("c/work/" + name) + "'");
    ShellOutput("cd '" + box.Path("inhoud") + "' && " + command + " >/dev/null 2>&1");
    return name;
  }
  if (name.ends_with(".ZIP")) {
    if (!Installed("7za")) {
      skipped += "7za is not installed: the ZIP case is skipped. ";
      return "";
    }
    box.File("inhoud/hallo.txt", "hallo wereld\r\n");
    ShellOutput("cd '" + box.Path("inhoud") + "' && 7za a -tzip '" + box.Path("c/work/" + name) +
                "' hallo.txt >/dev/null 2>&1");
  } else {
    if (!Installed("unrar") && !Installed("bsdtar")) {
      skipped += "neither unrar nor bsdtar is installed: the RAR case is skipped. ";
      return "";
    }
    box.File("c/work/" + name, StoredRar({{"hallo.txt", "hallo wereld\r\n"}, {"map\\b.txt", "bb"}}));
  }
  return name;
}

TEST(Archives, TheListingOpensInTheViewerAndGoesWithIt) {
  std::string skipped;
  for (const char* archive : {"A.ZIP", "a.rar", "a.7z", "hallo.txt.gz", "a.tar", "a.tar.gz", "a.TGZ", "a.tar.xz",
                              "a.tar.zst", "a.tar.bz2"}) {
    SCOPED_TRACE(archive);
    Sandbox box;
    StandIns programs(box);
    if (MakeArchive(box, archive, skipped).empty()) continue;
    std::string keys = KeysTo(box, "C:\\work", archive) + "u";

    box.Run({"C:\\work"}, keys);  // the viewer waits for a key
    EXPECT_EQ(ScreenRow(1).substr(0, 22), " C:\\work\\ZV1$T105.$0$ ");
    EXPECT_TRUE(ScreenShows("hallo.txt")) << VirtualScreenDump();
    EXPECT_EQ(state.archiveListingPath, "C:\\work\\ZV1$T105.$0$");
    FileIdentity listing;
    ASSERT_TRUE(ReadFileIdentity(state.archiveListingPath, listing));
    EXPECT_EQ(listing.inode, state.archiveListingIdentity.inode);

    // A run cut short in the viewer leaves its listing, as a copy that was killed would.
    unlink(box.Path("c/work/ZV1$T105.$0$").c_str());
    RunResult run = box.Run({"C:\\work"}, keys + "{Esc}{Esc}");
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(box.List("c/work"), std::vector<std::string>{archive});
    EXPECT_EQ(programs.Log(), "");
  }
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

// A user's own file of the listing's name is neither replaced nor taken for
// the listing; 'u' on it does nothing.
TEST(Archives, ATakenListingNameGivesWayToAFreeOne) {
  Sandbox box;
  StandIns programs(box);
  std::string skipped;
  if (MakeArchive(box, "a.rar", skipped).empty()) GTEST_SKIP() << skipped;
  box.File(std::string("c/work/") + LISTING, "van mij");
  box.Run({"C:\\work"}, KeysTo(box, "C:\\work", "a.rar") + "u");
  EXPECT_EQ(ScreenRow(1).substr(0, 22), " C:\\work\\ZV1$T105.$1$ ");
  EXPECT_TRUE(ScreenShows("hallo.txt")) << VirtualScreenDump();
  EXPECT_EQ(state.archiveListingPath, "C:\\work\\ZV1$T105.$1$");
  EXPECT_EQ(box.Read(std::string("c/work/") + LISTING), "van mij");

  box.Run({"C:\\work"}, KeysTo(box, "C:\\work", LISTING) + "u");
  EXPECT_EQ(NameOf(CursorRow()), LISTING);  // still the panel: no viewer
  usleep(100000);
  EXPECT_EQ(programs.Log(), "");
  EXPECT_EQ(box.Read(std::string("c/work/") + LISTING), "van mij");
}

// A folder shown that cannot take the listing (here a read-only file
// system) has it made in the private temp folder instead: the viewer shows
// it, nothing is written into the folder, and the listing goes with the
// viewer as it would from the folder.
TEST(Archives, AFolderThatCannotBeWrittenGetsItsListingInTemp) {
  if (!Installed("unrar") && !Installed("bsdtar")) GTEST_SKIP() << "neither unrar nor bsdtar is installed";
  Sandbox box;
  box.Folder("c/ro");
  int code = RunWithOwnMounts([&] {
    if (!MountTmpfs(box.Path("c/ro"), "1m")) return int(CHILD_SKIPPED);
    box.File("c/ro/a.rar", StoredRar({{"hallo.txt", "hallo"}}));
    if (mount(nullptr, box.Path("c/ro").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return 2;
    std::string keys = KeysTo(box, "C:\\ro", "a.rar") + "u";
    box.Run({"C:\\ro"}, keys);  // the viewer waits for a key
    if (!ScreenShows("hallo.txt")) return 3;
    if (state.archiveListingPath != "C:\\Temp\\ZV1$T105.$0$") return 4;
    if (ScreenRow(1).substr(0, 22) != " C:\\Temp\\ZV1$T105.$0$ ") return 5;
    if (!box.Exists("c/Temp/ZV1$T105.$0$")) return 6;
    // A run cut short in the viewer leaves its listing; the next one ends the visit.
    unlink(box.Path("c/Temp/ZV1$T105.$0$").c_str());
    RunResult run = box.Run({"C:\\ro"}, keys + "{Esc}{Esc}");
    if (!run.ended || box.Exists("c/Temp/ZV1$T105.$0$")) return 7;
    return box.List("c/ro") == std::vector<std::string>{"a.rar"} ? 0 : 8;
  });
  if (code == CHILD_SKIPPED) GTEST_SKIP() << "mount namespaces are refused here";
  EXPECT_EQ(code, 0);
}

TEST(Starting, EntriesAreStartedAsTheyAreNamed) {
  Sandbox box;
  StandIns programs(box);
  box.File("c/work/a.rar.txt", "x");
  box.File("c/work/a^b.txt", "x");
  box.File("c/work/ab.txt", "x");
  box.File("c/work/%temp%", "x");
  box.Folder("c/work/sub");
  box.Folder("c/work/my map");
  for (const char* name : {"a.rar.txt", "a^b.txt", "%temp%", "sub", "my map"}) {
    SCOPED_TRACE(name);
    unlink(box.Path("log").c_str());
    box.Run({"C:\\work"}, KeysTo(box, "C:\\work", name) + "u");
    // Started on its own, without waiting: the log comes when it comes.
    EXPECT_TRUE(programs.WaitForLog("opener [" + box.Path("c/work/") + name + "]\n")) << programs.Log();
  }
  std::vector<std::string> expected = {"%temp%", "a.rar.txt", "a^b.txt", "ab.txt", "my map", "sub"};
  EXPECT_EQ(box.List("c/work"), expected);  // no copy: no name needed one
  EXPECT_EQ(box.Read("c/work/ab.txt"), "x");
}

// The opener stand-in writes into the file it gets, as an application that
// saves would; the user's file stays as it was.
TEST(Starting, ABlankOrAmpersandStartsACopyThatGoesLater) {
  for (bool toTheEnd : {false, true}) {
    SCOPED_TRACE(toTheEnd ? "ended" : "cut short");
    Sandbox box;
    StandIns programs(box);
    box.File("c/work/a&b.doc", "ab");
    box.File("c/work/my file.txt", "inhoud");
    box.Run({"C:\\work"}, KeysTo(box, "C:\\work", "a&b.doc") + "u");
    EXPECT_EQ(box.Read("c/work/8173_a+b.doc"), "ab (geopend)");
    // The same run goes on: 'u' on the other file, then perhaps the end.
    VirtualQueueKeys("{Home}" + Repeat("{Down}", RowOfName("my file.txt") - 2) + "u" + (toTheEnd ? "{Esc}" : ""));
    bool ended = RunRoutine(MainLoop);
    EXPECT_EQ(ended, toTheEnd);
    if (ended) {
      EXPECT_THROW(Shutdown(), ProgramEnded);
    }

    EXPECT_EQ(programs.Log(), "opener [" + box.Path("c/work/8173_a+b.doc") + "]\nopener [" +
                                  box.Path("c/work/8173_my_file.txt") + "]\n");
    std::vector<std::string> expected = {"a&b.doc", "my file.txt"};
    if (!toTheEnd) {
      // The next 'u' took the first copy; the second waits for the next or the end.
      expected.insert(expected.begin(), "8173_my_file.txt");
      EXPECT_EQ(box.Read("c/work/8173_my_file.txt"), "inhoud (geopend)");
      EXPECT_EQ(state.startCopyPath, "C:\\work\\8173_my_file.txt");
    }
    EXPECT_EQ(box.List("c/work"), expected);
    EXPECT_EQ(box.Read("c/work/my file.txt"), "inhoud");
    EXPECT_EQ(box.Read("c/work/a&b.doc"), "ab");
  }
}

// A copy's name that an entry already has is not used; a copy that became
// another file under its name is not removed.
TEST(Starting, TheCopyNeverTakesOrRemovesAUsersFile) {
  Sandbox box;
  StandIns programs(box);
  box.File("c/work/a&b.doc", "ab");
  box.File("c/work/8173_a+b.doc", "van mij");
  box.Run({"C:\\work"}, KeysTo(box, "C:\\work", "a&b.doc") + "u");
  EXPECT_EQ(programs.Log(), "opener [" + box.Path("c/work/8173_1_a+b.doc") + "]\n");
  EXPECT_EQ(box.Read("c/work/8173_a+b.doc"), "van mij");

  // The user's new file is made while the copy still exists, so that it
  // cannot get the copy's inode number back.
  box.File("c/work/nieuw", "nieuw");
  rename(box.Path("c/work/nieuw").c_str(), box.Path("c/work/8173_1_a+b.doc").c_str());
  RemoveStartCopy();
  EXPECT_EQ(box.Read("c/work/8173_1_a+b.doc"), "nieuw");
}

}  // namespace

namespace {

// An opener or lister that cannot be found says so on the header row, over
// the panel drawn again, until the next key: no empty viewer, no silence.
TEST(Starting, AMissingOpenerOrListerSaysSo) {
  Sandbox box;
  StandIns programs(box);
  box.File("c/work/foto.jpg", "x");
  box.File("c/work/a.zip", "PK");
  setenv("ZAVRO_OPENER", box.Path("bin/geen-opener").c_str(), 1);
  box.Run({"C:\\work"}, KeysTo(box, "C:\\work", "foto.jpg") + "u");
  EXPECT_TRUE(ScreenRow(1).starts_with("'")) << VirtualScreenDump();
  EXPECT_NE(ScreenRow(1).find("geen-opener' wordt niet herkend"), std::string::npos) << ScreenRow(1);
  EXPECT_EQ(Background(1, 1), 5);
  EXPECT_NE(ScreenRow(2).find(" .. "), std::string::npos);

  state.helpers.zipTool = "geen-lister.exe";
  box.Run({"C:\\work"}, KeysTo(box, "C:\\work", "a.zip"));
  state.helpers.zipTool = "geen-lister.exe";
  VirtualQueueKeys("{Wait 500}{Down}");  // the key that ends the message
  ArchiveCommand();
  EXPECT_TRUE(ScreenRow(1).starts_with("'geen-lister.exe' wordt niet herkend")) << VirtualScreenDump();
  EXPECT_EQ(state.queuedKeyCount, 0);  // no viewer on an empty listing
  EXPECT_EQ(box.List("c/work"), (std::vector<std::string>{"a.zip", "foto.jpg"}));
}

}  // namespace
