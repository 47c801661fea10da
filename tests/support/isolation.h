// Running part of a test where the file system behaves as it does for an
// ordinary user: in a child process with another user id (root passes every
// permission check), or in a child with a mount namespace of its own where it
// may mount small tmpfs file systems (a second file system, a full disk) that
// vanish with the child. The child's answer is its exit code; gtest
// assertions inside the child do not reach the parent.
//
//     int code = RunWithOwnMounts([&] {
//       if (!MountTmpfs(box.Path("d"), "64k")) return 2;
//       return RunCommand("move \"C:\\a\" \"D:\\\"") == 0 ? 0 : 1;
//     });
//     if (code == CHILD_SKIPPED) GTEST_SKIP() << "mount namespaces are refused here";
//     EXPECT_EQ(code, 0);
#pragma once

#include <sys/types.h>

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
