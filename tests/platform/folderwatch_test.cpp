// The folder watch as the panel's wait uses it: a change shows on the
// descriptor and is reported for its slot only, until the folder is watched
// again; a folder the watch is told not to trust, or one holding a link
// that leads nowhere, reports nothing (the timer lists it); and the timer's
// seconds come from ZAVRO_RELIST.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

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
