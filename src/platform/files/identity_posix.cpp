// An entry's identity time on POSIX: its birth time, or where the file
// system keeps none its status-change time and generation number.
#include "platform/files/identity_posix.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

namespace {

// The generation number a file system without birth times may give each
// inode as it is allocated (ext2 counts them up), 0 where it gives none: a
// status-change time of whole seconds (128-byte inodes) does not tell a
// file made anew in the same second from the one removed. Only files and
// folders are opened for it, never to read, and nothing the folder watch
// looks for comes of it.
std::uint32_t Generation(int folder, const char* name, mode_t mode) {
  if (!S_ISREG(mode) && !S_ISDIR(mode)) return 0;
  int fd = openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return 0;
  int generation = 0;
  if (ioctl(fd, FS_IOC_GETVERSION, &generation) != 0) generation = 0;
  close(fd);
  return static_cast<std::uint32_t>(generation);
}

}  // namespace

std::int64_t IdentityTime(const struct statx& x, int folder, const char* name) {
  if (x.stx_mask & STATX_BTIME) return BirthNanoseconds(x.stx_btime);
  if (!(x.stx_mask & STATX_CTIME)) return 0;
  // Both folded into one negative value, never 0.
  std::uint64_t changed = static_cast<std::uint64_t>(BirthNanoseconds(x.stx_ctime)) * 0x9E3779B97F4A7C15ULL;
  std::uint64_t folded = (changed ^ (static_cast<std::uint64_t>(Generation(folder, name, x.stx_mode)) << 20)) >> 2;
  return -static_cast<std::int64_t>(folded + 1);
}

std::int64_t BirthNanoseconds(const struct statx_timestamp& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + static_cast<std::int64_t>(time.tv_nsec);
}
