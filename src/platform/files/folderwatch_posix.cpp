// The folder watches: one inotify instance for the process, a list of
// watch descriptors per slot. Events are read only when a slot is asked
// about or armed; until then the kernel queues them.
#include "platform/files/folderwatch.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/paths.h"

namespace {

// Every change that shows in the folder's listing; reading or opening an
// entry shows nowhere and is left out.
constexpr std::uint32_t FOLDER_EVENTS = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                        IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// A link's line shows the size, date and attributes of the file it leads to.
constexpr std::uint32_t TARGET_EVENTS = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
// The folders above the one watched: a folder above renamed or removed, or
// the name that leads on made, removed or renamed in one, may leave the
// path leading elsewhere or nowhere. The names matter in the parent (the
// folder removed), and higher up only where the path's name was found
// case-blind (another spelling of it made beside it may be found instead);
// elsewhere the folder's own events say enough, and a busy folder above
// (/tmp) wakes nobody.
constexpr std::uint32_t ABOVE_SELF_EVENTS = IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_MASK_ADD;
constexpr std::uint32_t ABOVE_NAME_EVENTS = ABOVE_SELF_EVENTS | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
// A folder of more links than this is listed on every pass instead.
constexpr std::size_t MAX_LINK_WATCHES = 1000;
// A folder up to this size (a few thousand entries) is watched only once
// its panel is drawn: the watch of a folder costs the kernel a walk over
// its entries, and checking afterwards what changed meanwhile costs a look
// at each entry, which a larger folder would make the first key wait for.
constexpr off_t WATCHED_AFTER_DRAWING_BYTES = 512 * 1024;
// More entries written between two drawings than this are listed anew.
constexpr std::size_t MAX_WRITTEN_NAMES = 32;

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
  // Each folder above the watched one, with the name of the one below it
  // ("" when only the folder's own events count).
  std::vector<std::pair<int, std::string>> above;
  bool pathWatched = false;  // the path has no link in it: the watches above see every way it could change
  bool armed = false;        // everything that shows in the listing is watched
  bool changed = false;      // an event came since the slot was armed
  bool entriesChanged = false;  // one that was more than a write or an attribute change of an entry
  // The entries written to or changed in their attributes since the slot
  // was armed or they were taken, by their names in the folder; with
  // writesUnnamed when one such change came for a name not known (a link's
  // file, too many names).
  std::vector<std::string> written;
  bool writesUnnamed = false;
  std::string path;          // the folder as the panel names it
  std::string posix;         // where it led
  dev_t device = 0;          // and the folder that path led to
  ino_t inode = 0;
  bool watchAgain = false;   // a link was made, a link's file replaced or events lost: the watches are made anew
  // The files of the folder's links are still to be watched (after the
  // panel is drawn); linksDueSince is when the folder's watch began.
  bool linksDue = false;
  struct timespec linksDueSince = {};
  // The folder itself is still to be watched too (with its links' files):
  // what changed since linksDueSince is then found by looking, the folder
  // by its status-change time as it was then, its entries by their own.
  bool folderDue = false;
  struct timespec folderChangedAt = {};
};

struct Watcher {
  int fd = -1;
  pid_t owner = 0;  // the process that made fd
  bool enabled = true;
  Slot slots[WATCH_SLOTS];
  std::vector<int> listingFiles[WATCH_SLOTS];  // the listing file each half's listing was written to
  bool listingChanged[WATCH_SLOTS] = {};       // and an event came for it since
  int mounts = -1;                // /proc/self/mountinfo: polls as changed when a mount comes or goes
  bool lookedAt = false;          // the events and the mount table were read since the last key
};

Watcher watcher;

// The process's id, asked of the kernel once: each look at the watch
// compares it with the watch's owner. A forked child asks again.
pid_t processId = 0;

void ForgetProcessId() { processId = 0; }

pid_t ProcessId() {
  static const bool forgottenAtFork = pthread_atfork(nullptr, nullptr, ForgetProcessId) == 0;
  if (processId == 0 || !forgottenAtFork) processId = getpid();
  return processId;
}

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

// File systems whose status-change times have nanoseconds: a change made
// after a moment always has a later time than one made well before it.
// Whole seconds (ext2, ext3 and small ext4 inodes, vfat's two) would give
// both the same time; such a folder is watched before it is listed.
const unsigned long FINE_TIME_TYPES[] = {
    0xEF53,      // ext4 (with large inodes: the folder's own time shows it)
    0x58465342,  // xfs
    0x9123683E,  // btrfs
    0x01021994,  // tmpfs
    0xF2F52010,  // f2fs
    0xCA451A4E,  // bcachefs
};

bool KeepsFineTimes(const std::string& posix, const struct stat& folder) {
  struct statfs info;
  if (folder.st_ctim.tv_nsec == 0 || statfs(posix.c_str(), &info) != 0) return false;
  auto type = static_cast<unsigned long>(info.f_type) & 0xFFFFFFFFUL;
  return std::find(std::begin(FINE_TIME_TYPES), std::end(FINE_TIME_TYPES), type) != std::end(FINE_TIME_TYPES);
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
  if (watcher.fd >= 0 && watcher.owner == ProcessId()) return true;
  if (watcher.fd >= 0) close(watcher.fd);
  if (watcher.mounts >= 0) close(watcher.mounts);
  for (Slot& slot : watcher.slots) slot = Slot{};
  for (std::vector<int>& files : watcher.listingFiles) files.clear();
  watcher.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  watcher.mounts = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  watcher.owner = ProcessId();
  return watcher.fd >= 0;
}

bool Holds(const Slot& slot, int wd) {
  return std::find(slot.watches.begin(), slot.watches.end(), wd) != slot.watches.end();
}

bool HoldsAbove(const Slot& slot, int wd) {
  for (const auto& [held, below] : slot.above) {
    if (held == wd) return true;
  }
  return false;
}

// Whether a watch descriptor is still needed by a slot or the listing files.
bool InUse(int wd) {
  for (const Slot& slot : watcher.slots) {
    if (Holds(slot, wd) || HoldsAbove(slot, wd)) return true;
  }
  for (const std::vector<int>& files : watcher.listingFiles) {
    if (std::find(files.begin(), files.end(), wd) != files.end()) return true;
  }
  return false;
}

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool HasOtherBytes(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// Names that may be found for one another: equal but for ASCII case; names
// with other letters are folded by the code page and taken as alike.
bool MayNameTheSame(const std::string& name, const std::string& below) {
  if (HasOtherBytes(name) || HasOtherBytes(below)) return true;
  if (name.size() != below.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (FoldAscii(name[i]) != FoldAscii(below[i])) return false;
  }
  return true;
}

// An event on a folder above the slot's that may change where its path leads.
bool ChangesPath(const Slot& slot, const inotify_event& event, const char* name) {
  for (const auto& [held, below] : slot.above) {
    if (held != event.wd) continue;
    if (event.len == 0 || (!below.empty() && MayNameTheSame(name, below))) return true;
  }
  return false;
}

// A write or an attribute change of an entry (of a link's file): the
// folder holds the same entries, only their sizes, dates or flags differ.
bool ContentsOnly(const Slot& slot, const inotify_event& event) {
  constexpr std::uint32_t CONTENTS = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_ISDIR;
  if (event.mask & ~CONTENTS) return false;
  if (!slot.watches.empty() && event.wd == slot.watches.front()) return event.len > 0;  // not the folder itself
  return Holds(slot, event.wd);
}

// A write or an attribute change of an entry, by its name in the folder.
void NoteWritten(Slot& slot, const inotify_event& event, const char* name) {
  bool ofTheFolder = !slot.watches.empty() && event.wd == slot.watches.front() && event.len > 0;
  std::string entry = ofTheFolder ? name : "";
  if (entry.empty() || (event.mask & IN_ISDIR)) {
    slot.writesUnnamed = true;
  } else if (std::find(slot.written.begin(), slot.written.end(), entry) == slot.written.end()) {
    if (slot.written.size() < MAX_WRITTEN_NAMES) {
      slot.written.push_back(entry);
    } else {
      slot.writesUnnamed = true;
    }
  }
}

// An event after which the slot's watches no longer cover what its listing
// shows: events were lost, a symbolic link was made in the folder (its
// file must be watched), or a link's file was replaced or its watch ended.
bool NeedsWatchesAgain(const Slot& slot, const inotify_event& event, const char* name) {
  if (event.mask & IN_Q_OVERFLOW) return true;
  if (slot.watches.empty()) return false;
  if (event.wd != slot.watches.front()) {
    constexpr std::uint32_t WRITES = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE;
    return Holds(slot, event.wd) && (event.mask & ~WRITES) != 0;
  }
  if (!(event.mask & (IN_CREATE | IN_MOVED_TO)) || event.len == 0) return false;
  struct stat st;
  return fstatat(AT_FDCWD, (slot.posix + "/" + name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// The slot watches the folder path leads to in full, every folder above it
// too, the folder is still one the watch is trusted on, and nothing since
// asked for its watches to be made anew: they can stay as they are for the
// next listing.
bool StillWatches(const Slot& mine, const std::string& path) {
  if (!mine.armed || !mine.pathWatched || mine.watchAgain || mine.watches.empty() || mine.path != path ||
      !OnLocalFileSystem(mine.posix)) {
    return false;
  }
  dev_t device;
  ino_t inode;
  return Locate(path, device, inode) && device == mine.device && inode == mine.inode;
}

// A mount made or removed anywhere since the last look (the kernel reports it
// on the mount table's descriptor, once).
bool MountsChanged() {
  if (watcher.mounts < 0) return true;
  pollfd table = {watcher.mounts, POLLPRI, 0};
  return poll(&table, 1, 0) > 0 && (table.revents & (POLLPRI | POLLERR)) != 0;
}

// Notes what the watch reported and whether a mount came or went, unless
// that was looked at since the last key: the looks of one pass share one
// read. Before the watches change it is read always, so that each event is
// noted for the watches it came for.
void ReadEvents(bool always = false) {
  if (watcher.lookedAt && !always) return;
  watcher.lookedAt = true;
  alignas(struct inotify_event) char buffer[4096];
  for (;;) {
    ssize_t got = read(watcher.fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    NoteWatchEvents(buffer, static_cast<std::size_t>(got));
  }
  if (MountsChanged()) {
    for (Slot& each : watcher.slots) each.changed = each.entriesChanged = true;
  }
}

// Both slots may watch the same folder (or one the other's folder lies
// under), and the kernel gives one inode one descriptor: a watch still held
// elsewhere stays.
void Unwatch(int slot) {
  Slot& mine = watcher.slots[slot];
  Slot dropped = std::move(mine);
  mine = Slot{};
  for (int wd : dropped.watches) {
    if (!InUse(wd)) inotify_rm_watch(watcher.fd, wd);
  }
  for (const auto& [wd, below] : dropped.above) {
    if (!InUse(wd)) inotify_rm_watch(watcher.fd, wd);
  }
}

// The names of a Windows path after its drive, last first ("C:\\a\\b\\":
// "b", "a").
std::vector<std::string> NamesLastFirst(const std::string& winPath) {
  std::vector<std::string> names;
  std::string name;
  for (std::size_t i = winPath.size() >= 3 ? 3 : winPath.size(); i <= winPath.size(); ++i) {
    if (i == winPath.size() || winPath[i] == '\\') {
      if (!name.empty()) names.push_back(name);
      name.clear();
    } else {
      name += winPath[i];
    }
  }
  return {names.rbegin(), names.rend()};
}

// Watches the folders above posix (where winPath led), each for the name
// below it where that name counts. False when one cannot be watched.
bool WatchAbove(Slot& slot, const std::string& winPath, const std::string& posix) {
  std::vector<std::string> names = NamesLastFirst(winPath);
  std::string path = posix;
  for (std::size_t level = 0; path.size() > 1; ++level) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return false;
    std::string below = path.substr(slash + 1);
    path = slash == 0 ? "/" : path.substr(0, slash);
    if (below.empty()) return false;
    // Above the drive's folder nothing is looked up by name; below it a name
    // found as spelled stays found while it exists.
    bool named = level == 0 || (level < names.size() && (Cp850ToUtf8(names[level]) != below ||
                                                          names[level].find('?') != std::string::npos));
    int wd = inotify_add_watch(watcher.fd, path.c_str(), named ? ABOVE_NAME_EVENTS : ABOVE_SELF_EVENTS);
    if (wd < 0) return false;
    slot.above.emplace_back(wd, named ? below : "");
  }
  return true;
}

// A path of real folders only: no link, no "." or "..", nothing doubled.
bool PathIsReal(const std::string& posix) {
  char real[PATH_MAX];
  return realpath(posix.c_str(), real) != nullptr && posix == real;
}

// A file changed since the folder's watch began (its status-change time,
// which any write or attribute change sets, with a leeway for the coarse
// clock of file times) may have changed after the listing looked at
// it and before its own watch began: counted as a write to it.
bool ChangedSince(const struct stat& st, const struct timespec& since) {
  constexpr long long LEEWAY_NANOSECONDS = 20'000'000;  // file times lag the clock by a tick at most
  long long changed = st.st_ctim.tv_sec * 1'000'000'000LL + st.st_ctim.tv_nsec;
  return changed >= since.tv_sec * 1'000'000'000LL + since.tv_nsec - LEEWAY_NANOSECONDS;
}

// An entry changed between its listing and the folder's watch: a write to
// it by name, as the watch would have reported it (a subfolder's by no
// name, so that the folder is listed anew).
void NoteChangedBeforeWatch(Slot& slot, const char* name, const struct stat& st) {
  slot.changed = true;
  if (S_ISDIR(st.st_mode) || slot.written.size() >= MAX_WRITTEN_NAMES) {
    slot.writesUnnamed = true;
  } else if (std::find(slot.written.begin(), slot.written.end(), name) == slot.written.end()) {
    slot.written.push_back(name);
  }
}

// Each entry of the folder looked at for a change since linksDueSince, when
// the folder's watch was asked for (it began only now); one gone since is
// a change of the entries.
void NoteChangesBeforeWatch(Slot& slot) {
  int fd = open(slot.posix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!dir) {
    if (fd >= 0) close(fd);
    slot.changed = slot.entriesChanged = true;
    return;
  }
  while (dirent* item = readdir(dir)) {
    if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
    struct stat st;
    if (fstatat(fd, item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      slot.changed = slot.entriesChanged = true;
    } else if (ChangedSince(st, slot.linksDueSince)) {
      NoteChangedBeforeWatch(slot, item->d_name, st);
    }
  }
  closedir(dir);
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
    if (fstatat(fd, item->d_name, &st, 0) != 0) {
      // A link that leads nowhere yet: the file it names may come in any
      // folder, which no watch here sees; only listing again shows it.
      whole = false;
      break;
    }
    if (!S_ISREG(st.st_mode)) continue;
    std::string target = posix + "/" + item->d_name;
    int wd = ++links <= MAX_LINK_WATCHES && OnLocalFileSystem(target)
                 ? inotify_add_watch(watcher.fd, target.c_str(), TARGET_EVENTS)
                 : -1;
    if (wd < 0) {
      whole = false;
      break;
    }
    slot.watches.push_back(wd);
    if (fstatat(fd, item->d_name, &st, 0) != 0 || ChangedSince(st, slot.linksDueSince)) {
      slot.changed = true;
      slot.writesUnnamed = true;
    }
  }
  closedir(dir);
  return whole;
}

// The slot's folder and the folders above it watched; false when the
// folder itself cannot be.
bool WatchTheFolder(Slot& mine) {
  int wd = inotify_add_watch(watcher.fd, mine.posix.c_str(), FOLDER_EVENTS);
  if (wd < 0) return false;
  mine.watches.push_back(wd);
  mine.pathWatched = PathIsReal(mine.posix) && WatchAbove(mine, mine.path, mine.posix);
  if (MountsChanged()) {
    // A mount noted now is older than this watch; the other slot's folder may lie under it.
    Slot& other = &mine == &watcher.slots[0] ? watcher.slots[1] : watcher.slots[0];
    other.changed = other.entriesChanged = true;
  }
  return true;
}

// A small folder listed before its watch began is watched once its panel
// is drawn, or at the first look at its slot: entries made, removed or
// renamed meanwhile changed the folder's status-change time, which was
// older than the listing, and an entry changed meanwhile has a time of its
// own since then; a folder that the path no longer leads to is another one.
void WatchDueFolder(Slot& slot) {
  if (!slot.folderDue) return;
  slot.folderDue = false;
  ReadEvents(true);  // what came before these watches is noted for the watches it came for
  if (!WatchTheFolder(slot)) {
    // Gone since it was listed: reported as a change, so that the next pass
    // finds that out at once. Any other refusal (the system's limit of
    // watches) leaves the folder to the timer, as before a listing.
    slot.linksDue = false;
    if (errno == ENOENT || errno == ENOTDIR) slot.armed = slot.changed = slot.entriesChanged = true;
    return;
  }
  struct stat st;
  dev_t device;
  ino_t inode;
  if (!Locate(slot.path, device, inode) || device != slot.device || inode != slot.inode ||
      stat(slot.posix.c_str(), &st) != 0 || st.st_ctim.tv_sec != slot.folderChangedAt.tv_sec ||
      st.st_ctim.tv_nsec != slot.folderChangedAt.tv_nsec) {
    slot.changed = slot.entriesChanged = true;
  }
  NoteChangesBeforeWatch(slot);
}

// The folder is read for its links once the panel that listed it is drawn
// (a large folder took as long to read again as its first screen). The
// listing looked at each link's file before its watch began: a file changed
// since the folder's watch began counts as changed (ChangedSince).
void WatchDueLinks(Slot& slot) {
  WatchDueFolder(slot);
  if (!slot.linksDue) return;
  slot.linksDue = false;
  slot.armed = WatchLinkTargets(slot, slot.posix);
}

}  // namespace

void NoteWatchEvents(const char* bytes, std::size_t count) {
  struct inotify_event event;
  for (std::size_t at = 0; count - at >= sizeof event;) {
    std::memcpy(&event, bytes + at, sizeof event);
    if (event.len > count - at - sizeof event) return;
    const char* name = event.len > 0 ? bytes + at + sizeof event : "";
    for (Slot& slot : watcher.slots) {
      // A full queue lost events of any slot; a watch the kernel removed
      // (IN_IGNORED) sees nothing more.
      if ((event.mask & IN_Q_OVERFLOW) || Holds(slot, event.wd) || ChangesPath(slot, event, name)) {
        slot.changed = true;
        if (!ContentsOnly(slot, event)) {
          slot.entriesChanged = true;
        } else {
          NoteWritten(slot, event, name);
        }
        if (NeedsWatchesAgain(slot, event, name)) slot.watchAgain = true;
      }
    }
    for (int slot = 0; slot < WATCH_SLOTS; ++slot) {
      const std::vector<int>& files = watcher.listingFiles[slot];
      if ((event.mask & IN_Q_OVERFLOW) || std::find(files.begin(), files.end(), event.wd) != files.end()) {
        watcher.listingChanged[slot] = true;
      }
    }
    at += sizeof event + event.len;
  }
}

void WatchFolder(int slot, const std::string& path) {
  if (!ValidSlot(slot) || !Usable()) return;
  ReadEvents(true);  // what happened to the other slot's folder stays noted
  Slot& mine = watcher.slots[slot];
  if (mine.path == path) WatchDueLinks(mine);
  // The same folder listed again (after a change in it): adding the watch
  // of a large folder again and reading it for links cost more than a tenth
  // of the new listing.
  if (StillWatches(mine, path)) {
    mine.changed = mine.entriesChanged = mine.writesUnnamed = false;
    mine.written.clear();
    return;
  }
  Unwatch(slot);
  std::string posix;
  struct stat st;
  if (!ResolveExisting(path, posix) || !OnLocalFileSystem(posix) || stat(posix.c_str(), &st) != 0) return;
  mine.device = st.st_dev;
  mine.inode = st.st_ino;
  mine.path = path;
  mine.posix = posix;
  // Not armed until its links' files are watched too.
  mine.linksDue = true;
  clock_gettime(CLOCK_REALTIME, &mine.linksDueSince);
  // A small folder not changed just now is watched after the drawing, as
  // its links' files are; one changed just now might change again within
  // the tick of the file times, unseen.
  if (st.st_size <= WATCHED_AFTER_DRAWING_BYTES && !ChangedSince(st, mine.linksDueSince) && KeepsFineTimes(posix, st)) {
    mine.folderDue = true;
    mine.folderChangedAt = st.st_ctim;
    return;
  }
  if (!WatchTheFolder(mine)) mine.linksDue = false;
}

bool FolderLinksDue() {
  return FolderWatchDescriptor() >= 0 && (watcher.slots[0].linksDue || watcher.slots[1].linksDue);
}

void WatchFoldersLinks() {
  if (FolderWatchDescriptor() < 0) return;
  for (Slot& slot : watcher.slots) WatchDueLinks(slot);
}

bool FolderUnchanged(int slot) {
  return FolderEntriesUnchanged(slot) && !watcher.slots[slot].changed;
}

bool FolderEntriesUnchanged(int slot) {
  if (!ValidSlot(slot) || !watcher.enabled || watcher.fd < 0 || watcher.owner != ProcessId()) return false;
  ReadEvents();
  // The entries are watched from WatchFolder on; the links' files, which
  // only a row's size and date show, from after the screen (a read of the
  // whole folder that a key must not wait for). A small folder watched only
  // after its drawing is watched now, since nothing else would see what
  // changed in it meanwhile.
  WatchDueFolder(watcher.slots[slot]);
  const Slot& mine = watcher.slots[slot];
  if ((!mine.armed && !mine.linksDue) || mine.entriesChanged) return false;
  // With every folder above watched, the path leads where it did unless an
  // event said otherwise; a path through a link is looked up again.
  if (mine.pathWatched) return true;
  dev_t device;
  ino_t inode;
  return Locate(mine.path, device, inode) && device == mine.device && inode == mine.inode;
}

bool TakeWrittenEntries(int slot, std::vector<std::string>& names) {
  names.clear();
  if (!FolderEntriesUnchanged(slot)) return false;
  Slot& mine = watcher.slots[slot];
  if (!mine.changed || mine.writesUnnamed || mine.written.empty()) return false;
  names.swap(mine.written);
  mine.changed = false;
  return true;
}

void WatchListingFile(int slot, const std::string& path) {
  if (!ValidSlot(slot) || !Usable()) return;
  ReadEvents(true);
  std::vector<int> dropped;
  dropped.swap(watcher.listingFiles[slot]);
  for (int wd : dropped) {
    if (!InUse(wd)) inotify_rm_watch(watcher.fd, wd);
  }
  watcher.listingChanged[slot] = false;
  std::string posix;
  int wd = ResolveExisting(path, posix) ? inotify_add_watch(watcher.fd, posix.c_str(), TARGET_EVENTS | IN_MASK_ADD)
                                        : -1;
  if (wd < 0) {
    watcher.listingChanged[slot] = true;
    return;
  }
  watcher.listingFiles[slot].push_back(wd);
}

bool ListingFileUnchanged(int slot) {
  if (!ValidSlot(slot) || FolderWatchDescriptor() < 0 || watcher.listingFiles[slot].empty()) return false;
  ReadEvents();
  return !watcher.listingChanged[slot];
}

void StopWatching(int slot) {
  if (!ValidSlot(slot) || watcher.fd < 0 || watcher.owner != ProcessId()) return;
  if (!watcher.slots[slot].watches.empty() || watcher.slots[slot].linksDue) Unwatch(slot);
  std::vector<int> dropped;
  dropped.swap(watcher.listingFiles[slot]);
  for (int wd : dropped) {
    if (!InUse(wd)) inotify_rm_watch(watcher.fd, wd);
  }
}

void SetFolderWatching(bool on) {
  for (int slot = 0; slot < WATCH_SLOTS; ++slot) StopWatching(slot);
  watcher.enabled = on;
}

void ExpectWatchEvents() { watcher.lookedAt = false; }

int FolderWatchDescriptor() {
  return watcher.enabled && watcher.fd >= 0 && watcher.owner == ProcessId() ? watcher.fd : -1;
}

bool FolderWatchedInFull(int slot) {
  if (!ValidSlot(slot) || FolderWatchDescriptor() < 0) return false;
  WatchDueFolder(watcher.slots[slot]);
  return watcher.slots[slot].armed || watcher.slots[slot].linksDue;
}

bool FolderChangeReported(int slot) {
  if (FolderWatchDescriptor() < 0) return false;
  ReadEvents();
  return FolderWatchedInFull(slot) && watcher.slots[slot].changed;
}
