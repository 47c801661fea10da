// The walk on POSIX: openat from folder descriptor to folder descriptor,
// O_NOFOLLOW, readdir's kinds, fstatat only where they do not tell.
#include "platform/files/folderwalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

WalkKind KindOfMode(mode_t mode) {
  if (S_ISDIR(mode)) return WALK_FOLDER;
  if (S_ISREG(mode)) return WALK_FILE;
  return WALK_OTHER;
}

// DT_UNKNOWN stays unknown, so such an entry must go through ExamineWalkItem before its kind is
// relied on. A link falls to the default and is WALK_OTHER.
WalkKind KindOfType(unsigned char type) {
  switch (type) {
    case DT_UNKNOWN:
      return WALK_UNKNOWN;
    case DT_DIR:
      return WALK_FOLDER;
    case DT_REG:
      return WALK_FILE;
    default:
      return WALK_OTHER;
  }
}

WalkFacts FactsOf(const struct stat& entry) {
  WalkFacts facts;
  facts.kind = KindOfMode(entry.st_mode);
  facts.size = static_cast<std::uint64_t>(entry.st_size);
  facts.device = static_cast<std::uint64_t>(entry.st_dev);
  return facts;
}

}  // namespace

// lstat describes a link itself, so KindOfMode makes it WALK_OTHER whatever it leads to.
bool ExamineWalkPath(const std::string& path, WalkFacts& facts) {
  struct stat entry;
  if (lstat(path.c_str(), &entry) != 0) return false;
  facts = FactsOf(entry);
  return true;
}

bool OpenWalkFolder(const WalkFolder* parent, const std::string& name, WalkFolder& folder) {
  // Opening relative to the parent's descriptor keeps to that folder even if a path above it is
  // renamed meanwhile. O_NOFOLLOW guards only the last name, so links earlier in a top path are
  // still followed.
  int fd = openat(parent ? parent->fd : AT_FDCWD, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat self;
  if (fd < 0 || fstat(fd, &self) != 0) {
    if (fd >= 0) {
      // close may overwrite errno, and the caller needs the reason fstat failed.
      int error = errno;
      close(fd);
      errno = error;
    }
    return false;
  }
  // Replaces whatever folder held without closing it, so an open one must be closed first.
  folder = WalkFolder();
  folder.fd = fd;
  folder.identity.device = static_cast<std::uint64_t>(self.st_dev);
  folder.identity.inode = static_cast<std::uint64_t>(self.st_ino);
  return true;
}

bool ReadWalkFolder(WalkFolder& folder, std::vector<WalkItem>& items) {
  // closedir closes the descriptor the listing was made from; the copy keeps folder.fd open for
  // openat and fstatat.
  DIR* listing = fdopendir(dup(folder.fd));
  if (!listing) return false;
  // readdir returns null both at the end and on an error; only errno, zeroed beforehand, tells
  // them apart. Entries read before an error stay in items, which is appended to and not cleared.
  errno = 0;
  while (struct dirent* entry = readdir(listing)) {
    if (entry->d_name[0] == '.' && (!entry->d_name[1] || (entry->d_name[1] == '.' && !entry->d_name[2]))) continue;
    WalkItem item;
    item.name = entry->d_name;
    item.kind = KindOfType(entry->d_type);
    items.push_back(std::move(item));
  }
  bool whole = errno == 0;
  closedir(listing);
  return whole;
}

bool ExamineWalkItem(const WalkFolder& folder, const WalkItem& item, WalkFacts& facts) {
  struct stat entry;
  // Asks even when the listing gave the kind, because size and device come only from here.
  if (fstatat(folder.fd, item.name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) return false;
  facts = FactsOf(entry);
  return true;
}

void CloseWalkFolder(WalkFolder& folder) {
  if (folder.fd >= 0) close(folder.fd);
  folder.fd = -1;
}
