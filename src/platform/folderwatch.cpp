// The folder watches: one inotify instance for the process, a list of
// watch descriptors per slot. Events are read only when a slot is asked
// about or armed; until then the kernel queues them.
#include "platform/folderwatch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/paths.h"

namespace {

// Every change that shows in the folder's listing; reading or opening an
// entry shows nowhere and is left out.
constexpr std::uint32_t FOLDER_EVENTS = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                        IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// A link's line shows the size, date and attributes of the file it leads to.
constexpr std::uint32_t TARGET_EVENTS = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
// A folder of more links than this is listed on every pass instead.
constexpr std::size_t MAX_LINK_WATCHES = 1000;

// File systems whose every change inotify reports: the local ones. Network
// and FUSE file systems change under other hands, and /proc, /sys and the
// like change without events; those, and any type not named here, are
// listed on every pass.
const unsigned long LOCAL_TYPES[] = {
    0xEF53,      // ext2, ext3, ext4
    0x58465342,  // xfs
    0x9123683E,  // btrfs
    0x01021994,  // tmpfs
    0x858458F6,  // ramfs
    0xF2F52010,  // f2fs
    0x4D44,      // vfat
    0x2011BAB0,  // exfat
    0x7366746E,  // ntfs3
    0x5346544E,  // ntfs
    0x3153464A,  // jfs
    0x52654973,  // reiserfs
    0x2FC12FC1,  // zfs
    0x794C7630,  // overlayfs
    0xCA451A4E,  // bcachefs
    0x73717368,  // squashfs
    0xE0F5E1E2,  // erofs
    0x9660,      // iso9660
    0x15013346,  // udf
    0x482B,      // hfsplus
    0x3434,      // nilfs2
};

struct Slot {
  std::vector<int> watches;  // the folder's, then those of its links' files
  bool armed = false;        // everything that shows in the listing is watched
  bool changed = false;      // an event came since the slot was armed
  std::string path;          // the folder as the panel names it
  dev_t device = 0;          // and the folder that path led to
  ino_t inode = 0;
};

struct Watcher {
  int fd = -1;
  pid_t owner = 0;  // the process that made fd
  bool enabled = true;
  Slot slots[WATCH_SLOTS];
};

Watcher watcher;

bool ValidSlot(int slot) { return slot >= 0 && slot < WATCH_SLOTS; }

// ZAVRO_WATCH=untrusted: no folder is taken as watched in full.
bool WatchForcedUntrusted() {
  const char* value = std::getenv("ZAVRO_WATCH");
  return value != nullptr && std::strcmp(value, "untrusted") == 0;
}

bool OnLocalFileSystem(const std::string& posix) {
  if (WatchForcedUntrusted()) return false;
  struct statfs info;
  if (statfs(posix.c_str(), &info) != 0) return false;
  auto type = static_cast<unsigned long>(info.f_type) & 0xFFFFFFFFUL;
  return std::find(std::begin(LOCAL_TYPES), std::end(LOCAL_TYPES), type) != std::end(LOCAL_TYPES);
}

// The folder a path leads to. A folder removed while it is the current one
// reports no event until it is left, and a parent renamed reports none at
// all; the path then leads elsewhere or nowhere.
bool Locate(const std::string& path, dev_t& device, ino_t& inode) {
  std::string posix;
  struct stat st;
  if (!ResolveExisting(path, posix) || stat(posix.c_str(), &st) != 0) return false;
  device = st.st_dev;
  inode = st.st_ino;
  return true;
}

// A forked child shares its parent's instance, and reading it there would
// take the parent's events; the child makes one of its own.
bool Usable() {
  if (!watcher.enabled) return false;
  if (watcher.fd >= 0 && watcher.owner == getpid()) return true;
  if (watcher.fd >= 0) close(watcher.fd);
  for (Slot& slot : watcher.slots) slot = Slot{};
  watcher.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  watcher.owner = getpid();
  return watcher.fd >= 0;
}

bool Holds(const Slot& slot, int wd) {
  return std::find(slot.watches.begin(), slot.watches.end(), wd) != slot.watches.end();
}

void ReadEvents() {
  alignas(struct inotify_event) char buffer[4096];
  for (;;) {
    ssize_t got = read(watcher.fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    NoteWatchEvents(buffer, static_cast<std::size_t>(got));
  }
}

// Both slots may watch the same folder, and the kernel gives one inode one
// descriptor: a watch the other slot holds stays.
void Unwatch(int slot) {
  Slot& mine = watcher.slots[slot];
  const Slot& other = watcher.slots[1 - slot];
  for (int wd : mine.watches) {
    if (!Holds(other, wd)) inotify_rm_watch(watcher.fd, wd);
  }
  mine = Slot{};
}

// The regular files the folder's symbolic links lead to. A link to a folder
// shows that folder's date, which may be as old as the listing, as a
// subfolder's may.
bool WatchLinkTargets(Slot& slot, const std::string& posix) {
  int fd = open(posix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return false;
  }
  bool whole = true;
  std::size_t links = 0;
  while (dirent* item = readdir(dir)) {
    struct stat st;
    if (item->d_type != DT_LNK && item->d_type != DT_UNKNOWN) continue;
    if (item->d_type == DT_UNKNOWN &&
        (fstatat(fd, item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))) {
      continue;
    }
    if (fstatat(fd, item->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    std::string target = posix + "/" + item->d_name;
    int wd = ++links <= MAX_LINK_WATCHES && OnLocalFileSystem(target)
                 ? inotify_add_watch(watcher.fd, target.c_str(), TARGET_EVENTS)
                 : -1;
    if (wd < 0) {
      whole = false;
      break;
    }
    slot.watches.push_back(wd);
  }
  closedir(dir);
  return whole;
}

}  // namespace

void NoteWatchEvents(const char* bytes, std::size_t count) {
  struct inotify_event event;
  for (std::size_t at = 0; count - at >= sizeof event;) {
    std::memcpy(&event, bytes + at, sizeof event);
    if (event.len > count - at - sizeof event) return;
    for (Slot& slot : watcher.slots) {
      // A full queue lost events of any slot; a watch the kernel removed
      // (IN_IGNORED) sees nothing more.
      if ((event.mask & IN_Q_OVERFLOW) || Holds(slot, event.wd)) slot.changed = true;
    }
    at += sizeof event + event.len;
  }
}

void WatchFolder(int slot, const std::string& path) {
  if (!ValidSlot(slot) || !Usable()) return;
  ReadEvents();  // what happened to the other slot's folder stays noted
  Unwatch(slot);
  Slot& mine = watcher.slots[slot];
  std::string posix;
  if (!ResolveExisting(path, posix) || !OnLocalFileSystem(posix) || !Locate(path, mine.device, mine.inode)) return;
  mine.path = path;
  int wd = inotify_add_watch(watcher.fd, posix.c_str(), FOLDER_EVENTS);
  if (wd < 0) return;
  mine.watches.push_back(wd);
  mine.armed = WatchLinkTargets(mine, posix);
}

bool FolderUnchanged(int slot) {
  if (!ValidSlot(slot) || !watcher.enabled || watcher.fd < 0 || watcher.owner != getpid()) return false;
  ReadEvents();
  const Slot& mine = watcher.slots[slot];
  dev_t device;
  ino_t inode;
  return mine.armed && !mine.changed && Locate(mine.path, device, inode) && device == mine.device &&
         inode == mine.inode;
}

void StopWatching(int slot) {
  if (!ValidSlot(slot) || watcher.fd < 0 || watcher.owner != getpid()) return;
  if (!watcher.slots[slot].watches.empty()) Unwatch(slot);
}

void SetFolderWatching(bool on) {
  for (int slot = 0; slot < WATCH_SLOTS; ++slot) StopWatching(slot);
  watcher.enabled = on;
}

int FolderWatchDescriptor() {
  return watcher.enabled && watcher.fd >= 0 && watcher.owner == getpid() ? watcher.fd : -1;
}

bool FolderWatchedInFull(int slot) {
  return ValidSlot(slot) && FolderWatchDescriptor() >= 0 && watcher.slots[slot].armed;
}

bool FolderChangeReported(int slot) {
  if (FolderWatchDescriptor() < 0) return false;
  ReadEvents();
  return FolderWatchedInFull(slot) && watcher.slots[slot].changed;
}

int RelistSeconds() {
  constexpr int DEFAULT_SECONDS = 3;
  const char* value = std::getenv("ZAVRO_RELIST");
  if (value == nullptr || *value == '\0') return DEFAULT_SECONDS;
  char* end = nullptr;
  long seconds = std::strtol(value, &end, 10);
  if (*end != '\0' || seconds < 0) return DEFAULT_SECONDS;
  return static_cast<int>(std::min(seconds, 86400L));
}
