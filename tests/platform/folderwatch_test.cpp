// The folder watch as the panel's wait uses it: a change shows on the
// descriptor and is reported for its slot only, until the folder is watched
// again; a folder the watch is told not to trust, or one holding a link
// that leads nowhere, reports nothing (the timer lists it); and the timer's
// seconds come from ZAVRO_RELIST.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "interp/sandbox.h"
#include "platform/files/folderwatch.h"

namespace {

bool Readable(int fd, int milliseconds) {
  struct pollfd wait = {fd, POLLIN, 0};
  return poll(&wait, 1, milliseconds) == 1;
}

TEST(FolderWatch, AChangeWakesTheDescriptorAndIsReportedForItsSlot) {
  CommandSandbox box;
  box.Folder("c/Werk");
  box.Folder("c/Ander");
  WatchFolder(0, "C:\\Werk\\");
  WatchFolder(1, "C:\\Ander\\");
  ASSERT_TRUE(FolderWatchedInFull(0));
  ASSERT_GE(FolderWatchDescriptor(), 0);
  EXPECT_FALSE(FolderChangeReported(0));
  EXPECT_FALSE(Readable(FolderWatchDescriptor(), 0));

  box.Write("c/Werk/nieuw.txt", "x");
  EXPECT_TRUE(Readable(FolderWatchDescriptor(), 2000));
  EXPECT_FALSE(FolderChangeReported(0)) << "the watch is read once between two keys";
  ExpectWatchEvents();  // the wait ended
  EXPECT_TRUE(FolderChangeReported(0));
  EXPECT_FALSE(FolderChangeReported(1));
  EXPECT_TRUE(FolderChangeReported(0)) << "reported until the folder is watched again";
  WatchFolder(0, "C:\\Werk\\");
  EXPECT_FALSE(FolderChangeReported(0));

  // Not trusted: never watched in full, so no change is reported.
  setenv("ZAVRO_WATCH", "untrusted", 1);
  WatchFolder(0, "C:\\Werk\\");
  unsetenv("ZAVRO_WATCH");
  EXPECT_FALSE(FolderWatchedInFull(0));
  box.Write("c/Werk/ander.txt", "x");
  EXPECT_FALSE(FolderChangeReported(0));
  EXPECT_FALSE(FolderUnchanged(0));
  StopWatching(0);
  StopWatching(1);
}

// A link that leads nowhere names a file that may come in any folder, which
// no watch of this one sees: until it leads somewhere the folder is not
// watched in full (the timer lists it); then its file is watched.
TEST(FolderWatch, ALinkThatLeadsNowhereLeavesTheFolderToTheTimer) {
  CommandSandbox box;
  box.Folder("c/Werk");
  box.Folder("c/Elders");
  ASSERT_EQ(symlink(box.Path("c/Elders/doel.txt").c_str(), box.Path("c/Werk/link.txt").c_str()), 0);
  WatchFolder(0, "C:\\Werk\\");
  WatchFoldersLinks();
  EXPECT_FALSE(FolderWatchedInFull(0));
  box.Write("c/Elders/doel.txt", "x");
  WatchFolder(0, "C:\\Werk\\");
  WatchFoldersLinks();
  ASSERT_TRUE(FolderWatchedInFull(0));
  box.Write("c/Elders/doel.txt", "langer");
  EXPECT_TRUE(Readable(FolderWatchDescriptor(), 2000));
  ExpectWatchEvents();
  EXPECT_TRUE(FolderChangeReported(0)) << "the file the link leads to is watched";
  StopWatching(0);
}

// The files of a folder's links are watched once the panel is drawn and
// the keys typed on it are served, the folder counting as unchanged until
// then: a write to one after the listing looked at it and before its watch
// began still counts, and an old file leaves the folder unchanged.
TEST(FolderWatch, ALinksFileWrittenBeforeItsWatchBeganCounts) {
  CommandSandbox box;
  box.Folder("c/Werk");
  box.Write("c/Elders/doel.txt", "x");
  ASSERT_EQ(symlink(box.Path("c/Elders/doel.txt").c_str(), box.Path("c/Werk/link.txt").c_str()), 0);
  usleep(200 * 1000);  // the file's last change well before the watch
  // A look before WatchFoldersLinks leaves them due: it reads no folder.
  StopWatching(0);
  WatchFolder(0, "C:\\Werk\\");
  EXPECT_TRUE(FolderUnchanged(0));
  EXPECT_TRUE(FolderWatchedInFull(0));
  EXPECT_TRUE(FolderLinksDue());
  for (bool written : {false, true}) {
    SCOPED_TRACE(written ? "written meanwhile" : "untouched");
    StopWatching(0);
    WatchFolder(0, "C:\\Werk\\");
    EXPECT_TRUE(FolderLinksDue());
    if (written) box.Write("c/Elders/doel.txt", "langer");
    WatchFoldersLinks();
    EXPECT_FALSE(FolderLinksDue());
    ExpectWatchEvents();
    EXPECT_TRUE(FolderWatchedInFull(0));
    EXPECT_EQ(FolderUnchanged(0), !written);
    EXPECT_TRUE(FolderEntriesUnchanged(0));
  }
  StopWatching(0);
}

// A folder that did not change just now is watched only once its panel is
// drawn, or at the first look at its slot: what changed after it was listed
// and before its watch began is found by looking, an entry written to by its
// name, and the watch sees every change from then on.
TEST(FolderWatch, AChangeBeforeTheWatchOfAFolderListedEarlierCounts) {
  CommandSandbox box;
  const struct {
    const char* what;
    std::function<void(const std::string&)> change;  // given the folder's system path
    bool unchanged;                                   // FolderUnchanged afterwards
    bool entriesUnchanged;                            // FolderEntriesUnchanged
    const char* written;                              // the name TakeWrittenEntries gives, "" for none
  } cases[] = {
      {"nothing", [](const std::string&) {}, true, true, ""},
      {"a file written", [](const std::string& f) { std::ofstream(f + "/oud.txt") << "langer"; }, false, true, "oud.txt"},
      {"a file made", [](const std::string& f) { std::ofstream(f + "/nieuw.txt") << "x"; }, false, false, ""},
      {"a file removed", [](const std::string& f) { unlink((f + "/ander.txt").c_str()); }, false, false, ""},
      {"a file renamed", [](const std::string& f) { rename((f + "/ander.txt").c_str(), (f + "/anders.txt").c_str()); },
       false, false, ""},
  };
  auto folderOf = [](std::size_t i, bool byLook) {
    std::string name = byLook ? "L" : "W";
    return name + static_cast<char>('0' + i);
  };
  for (bool byLook : {false, true}) {
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      box.Write("c/" + folderOf(i, byLook) + "/oud.txt", "x");
      box.Write("c/" + folderOf(i, byLook) + "/ander.txt", "x");
    }
  }
  usleep(200 * 1000);  // the folders' and their files' last change well before the listing
  for (bool byLook : {false, true}) {
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const auto& c = cases[i];
      SCOPED_TRACE(std::string(c.what) + (byLook ? ", seen at the first look" : ", seen after the drawing"));
      std::string name = folderOf(i, byLook);
      StopWatching(0);
      WatchFolder(0, "C:\\" + name + "\\");
      ASSERT_TRUE(FolderLinksDue());
      c.change(box.Path("c/" + name));
      if (!byLook) WatchFoldersLinks();
      ExpectWatchEvents();
      ASSERT_TRUE(FolderWatchedInFull(0));
      EXPECT_EQ(FolderUnchanged(0), c.unchanged);
      EXPECT_EQ(FolderEntriesUnchanged(0), c.entriesUnchanged);
      std::vector<std::string> names;
      EXPECT_EQ(TakeWrittenEntries(0, names), *c.written != '\0');
      EXPECT_EQ(names, *c.written ? std::vector<std::string>{c.written} : std::vector<std::string>{});
      // From here on the watch itself reports.
      box.Write("c/" + name + "/later.txt", "x");
      EXPECT_TRUE(Readable(FolderWatchDescriptor(), 2000));
      ExpectWatchEvents();
      EXPECT_TRUE(FolderChangeReported(0));
      StopWatching(0);
    }
  }
  // Removed before its watch began: reported at once, not left to the timer.
  box.Write("c/Weg/oud.txt", "x");
  usleep(200 * 1000);
  StopWatching(0);
  WatchFolder(0, "C:\\Weg\\");
  unlink(box.Path("c/Weg/oud.txt").c_str());
  rmdir(box.Path("c/Weg").c_str());
  ExpectWatchEvents();
  EXPECT_TRUE(FolderChangeReported(0));
  EXPECT_FALSE(FolderEntriesUnchanged(0));
  StopWatching(0);
}

TEST(FolderWatch, RelistSecondsComeFromTheEnvironment) {
  const struct {
    const char* value;
    int seconds;
  } cases[] = {{nullptr, 3}, {"", 3}, {"0", 0}, {"10", 10}, {"2x", 3}, {"-1", 3}, {"99999999", 86400}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "unset");
    if (c.value) {
      setenv("ZAVRO_RELIST", c.value, 1);
    } else {
      unsetenv("ZAVRO_RELIST");
    }
    EXPECT_EQ(RelistSeconds(), c.seconds);
  }
  unsetenv("ZAVRO_RELIST");
}

}  // namespace
