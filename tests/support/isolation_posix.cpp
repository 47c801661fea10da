/*
 * Forks a child that changes its user or mounts, runs the callback there and passes its result
 * back as an exit code.
 */
#include "support/isolation.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace {

int RunInChild(const std::function<bool()>& setUp, const std::function<int()>& fn) {
  // Text still buffered at the fork could be written by both processes.
  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0) return CHILD_SKIPPED;
  if (child == 0) {
    if (!setUp()) _exit(CHILD_SKIPPED);
    int code = fn();
    std::fflush(nullptr);
    _exit(code);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  // A child killed by signal 9 gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int RunAsOtherUser(const std::function<int()>& fn) {
  if (geteuid() != 0) return CHILD_SKIPPED;
  // The group goes first, since setuid gives up the right to change it.
  return RunInChild([] { return setgid(OTHER_USER) == 0 && setuid(OTHER_USER) == 0; }, fn);
}

int RunWithOwnMounts(const std::function<int()>& fn) {
  return RunInChild(
      [] {
        return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
      },
      fn);
}

bool MountTmpfs(const std::string& posixFolder, const std::string& size) {
  std::string options = "size=" + size + ",mode=0755";
  return mount("tmpfs", posixFolder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}
