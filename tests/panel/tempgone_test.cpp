// The temp folder removed while the program runs, from outside or from the
// panel itself: it is made again at once, as private as at start, with the
// slot's lock, and the panel goes on listing; where something else stands
// under its name by then, the program says so once and ends. And what
// killed copies left in the folders a copy starts with goes at its start.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <string>

#include "app/state.h"
#include "panel/mainloop.h"
#include "platform/console/virtual_console.h"
#include "platform/files/session.h"
#include "support/harness.h"

namespace {

#ifndef _WIN32
// Whether the file at path is locked by someone other than this open.
bool Locked(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
  close(fd);
  return locked;
}
#endif

TEST(TempFolderGone, ItIsMadeAgainWithTheSlotsLockAndThePanelGoesOn) {
#ifdef _WIN32
  GTEST_SKIP() << "the open lock file keeps Windows from removing the temp folder while a copy runs";
#else
  struct Case {
    const char* what;
    const char* keys;  // with {gone} where the folder goes from outside
  };
  const Case cases[] = {
      {"removed from outside", "{gone}{Down}"},
      {"deleted from the panel", "{Down}dj"},
      {"removed from outside with a folder above it", "{gone above}{Down}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.Folder("c/work");
    box.File("c/work/a.txt");
    bool above = std::string(c.keys).starts_with("{gone above}");
    if (above) {
      // The temp folder one level down, in a folder the user may remove.
      box.Folder("c/Temp/sub");
      chmod(box.Path("c/Temp/sub").c_str(), 0700);
      setenv("TMPDIR", box.Path("c/Temp/sub").c_str(), 1);
    }
    std::string temp = above ? "c/Temp/sub" : "c/Temp";
    box.Run({"C:\\"}, "");
    ASSERT_TRUE(LockSlot(state.slotDigit[0]));  // the run gave it up when its keys ran out
    VirtualReset(25);
    std::string keys = c.keys;
    if (keys.starts_with("{gone")) {
      VirtualQueueAction([&] { std::filesystem::remove_all(box.Path("c/Temp")); });
      keys = keys.substr(keys.find('}') + 1);
    }
    VirtualQueueKeys(keys);
    std::string rows;
    VirtualQueueAction([&] { rows = ScreenRow(2) + "\n" + ScreenRow(3) + "\n" + ScreenRow(4); });
    VirtualQueueKeys("{Esc}");
    try {
      RunRoutine(MainLoop);
    } catch (const ProgramEnded&) {
      ADD_FAILURE() << "the program ended";
    }
    struct stat info;
    if (stat(box.Path(temp).c_str(), &info) != 0) {
      ADD_FAILURE() << "no temp folder\n" << VirtualScreenDump();
      continue;
    }
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(Locked(box.Path(temp + "/Z" + state.slotDigit + "105-0$.lck")));
    // The listing that drew the panel was written there.
    EXPECT_TRUE(box.Exists(temp + "/Z" + state.slotDigit + "105-1$.bin"));
    EXPECT_NE(rows.find("AppData"), std::string::npos) << rows;
    EXPECT_NE(rows.find("work"), std::string::npos) << rows;
  }
#endif
}

// Another folder under the name by then (one that others may write in), or
// a file: nothing is put there, and the program ends with one message.
TEST(TempFolderGone, WhatCannotServeEndsTheProgramWithOneMessage) {
#ifdef _WIN32
  GTEST_SKIP() << "the open lock file keeps Windows from removing the temp folder while a copy runs";
#else
  struct Case {
    const char* what;
    std::function<void(const Sandbox&)> plant;
    const char* message;
  };
  const Case cases[] = {
      {"a file", [](const Sandbox& box) { box.File("c/Temp", "x"); }, "wat er nu staat bestaat niet of is geen map"},
      {"a folder all may write in",
       [](const Sandbox& box) {
         box.Folder("c/Temp");
         chmod(box.Path("c/Temp").c_str(), 0777);
       },
       "wat er nu staat is ook voor anderen beschrijfbaar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.Run({"C:\\"}, "");
    ASSERT_TRUE(LockSlot(state.slotDigit[0]));  // the run gave it up when its keys ran out
    VirtualReset(25);
    VirtualQueueAction([&] {
      std::filesystem::remove_all(box.Path("c/Temp"));
      c.plant(box);
    });
    VirtualQueueKeys("{Down}{Down}{Down}");
    testing::internal::CaptureStderr();
    int exitCode = -1;
    try {
      RunRoutine(MainLoop);
    } catch (const ProgramEnded& end) {
      exitCode = end.exitCode;
    }
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(said, "zavro: de map voor tijdelijke bestanden (" + box.Path("c/Temp") +
                        ") is weggehaald terwijl zavro liep, en " + c.message + ".\n");
    EXPECT_EQ(VirtualPendingKeys(), 2);  // it ended at the first key
  }
#endif
}

// The scratch files of copies killed while they wrote (where a file system
// has no unnamed files) go at the next start, in the temp folder and the
// start folder; those of live processes and of other hosts stay.
TEST(LeftScratchFiles, ThoseOfCopiesThatAreGoneGoAtStart) {
#ifdef _WIN32
  GTEST_SKIP() << "needs fork for the number of a process that is gone";
#else
  pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  waitpid(child, nullptr, 0);  // its number now names no process
  char host[256] = "";
  gethostname(host, sizeof host - 1);
  std::string mine = std::string("zv~") + host + "~";
  std::string gone = mine + std::to_string(child) + "~3";
  std::string live = mine + std::to_string(getpid()) + "~3";
  std::string other = "zv~ander~" + std::to_string(child) + "~3";
  Sandbox box;
  for (const char* folder : {"c/work", "c/Temp"}) {
    for (const std::string& name : {gone, live, other}) box.File(std::string(folder) + "/" + name, "half");
  }
  box.Run({"C:\\work"}, "");
  for (const char* folder : {"c/work", "c/Temp"}) {
    SCOPED_TRACE(folder);
    EXPECT_FALSE(box.Exists(std::string(folder) + "/" + gone));
    EXPECT_TRUE(box.Exists(std::string(folder) + "/" + live));
    EXPECT_TRUE(box.Exists(std::string(folder) + "/" + other));
  }
#endif
}

}  // namespace
