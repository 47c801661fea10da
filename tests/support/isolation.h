// Running part of a test where the file system behaves as it does for an
// ordinary user: in a child process with another user id (root passes every
// permission check), or in a child with a mount namespace of its own where it
// may mount small tmpfs file systems (a second file system, a full disk) that
// vanish with the child. The child's answer is its exit code, or what it
// reports (Report, read back by Reported); gtest assertions inside the
// child do not reach the parent.
//
//     int code = RunWithOwnMounts([&] {
//       if (!MountTmpfs(box.Path("d"), "64k")) return 2;
//       return RunCommand("move \"C:\\a\" \"D:\\\"") == 0 ? 0 : 1;
//     });
//     if (code == CHILD_SKIPPED) GTEST_SKIP() << "mount namespaces are refused here";
//     EXPECT_EQ(code, 0);
//
// Windows has no fork, no user ids to drop to and no mount namespaces: the
// tests that need them skip there, and this header is empty.
#pragma once
#ifndef _WIN32

#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

// The exit code of a child that could not set itself up (not root, or
// unshare refused): the test should skip.
inline constexpr int CHILD_SKIPPED = 77;

// The user id a dropped child takes ("nobody").
inline constexpr uid_t OTHER_USER = 65534;

// Runs fn in a forked child under OTHER_USER (group too); CHILD_SKIPPED when
// this process is not root. The child keeps the current folder and
// environment.
int RunAsOtherUser(const std::function<int()>& fn);

// Runs fn in a forked child with a private mount namespace ("/" made
// private, so nothing mounted there shows outside); CHILD_SKIPPED when that
// is refused.
int RunWithOwnMounts(const std::function<int()>& fn);

// Mounts a tmpfs of the given size ("64k", "1m") on posixFolder; for the
// child of RunWithOwnMounts.
bool MountTmpfs(const std::string& posixFolder, const std::string& size);

// Where a child reports what the parent checks: gtest assertions made in a
// child process never reach the parent.
inline int reportFd = -1;

inline void Report(const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    ssize_t wrote = write(reportFd, text.data() + done, text.size() - done);
    if (wrote <= 0) return;
    done += static_cast<std::size_t>(wrote);
  }
}

// Runs fn in a child made by runner (RunWithOwnMounts, RunAsOtherUser) and
// returns all the child and its own children reported, or "skip" when the
// child could not be set up.
inline std::string Reported(int (*runner)(const std::function<int()>&), const std::function<void()>& fn) {
  FILE* file = std::tmpfile();
  if (!file) return "no report file";
  reportFd = fileno(file);
  int code = runner([&] {
    fn();
    return 0;
  });
  std::string text;
  char buffer[4096];
  ssize_t got;
  lseek(reportFd, 0, SEEK_SET);
  while ((got = read(reportFd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
  std::fclose(file);
  if (code == CHILD_SKIPPED) return "skip";
  return code == 0 ? text : text + "(child ended with " + std::to_string(code) + ")\n";
}

#endif
