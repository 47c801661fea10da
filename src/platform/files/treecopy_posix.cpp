// Walking, copying and removing trees from folder handle to folder handle,
// without ever following a link or opening anything but a regular file.
#include "platform/files/treecopy.h"

#include "platform/files/folderhandle_posix.h"
#include "platform/files/treecopy_parts.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/interp/builtin_support.h"
#include "platform/files/files.h"
#include "platform/interp/interp.h"
#include "platform/files/paths.h"
#include "platform/interp/progress.h"

namespace {

// Whether /proc names the process's descriptors: it lets a deep entry be
// named in a short path and an unnamed file be given a name.
bool ProcFds() {
  static const bool available = access("/proc/self/fd", X_OK) == 0;
  return available;
}

std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

FileIdentity IdentityOf(const struct stat& entry) {
  FileIdentity identity;
  identity.device = entry.st_dev;
  identity.inode = entry.st_ino;
  return identity;
}

std::int64_t Nanoseconds(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}


// The deepest folder of a path that exists: the path itself, or the folder
// a copy will be made in.
std::string ExistingPart(const std::string& posixPath) {
  std::string path = posixPath;
  struct stat entry;
  while (stat(path.c_str(), &entry) != 0 && path != "/" && path != ".") path = ParentPath(path);
  return path;
}

}  // namespace

int OpenFolderAt(int parentFd, const std::string& name) {
  return openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool ReadFolder(int folderFd, std::vector<FolderItem>& items) {
  items.clear();
  // The stream takes a descriptor of its own; a duplicate shares the
  // reading position, which rewinddir sets back to the start.
  int own = fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
  DIR* folder = own >= 0 ? fdopendir(own) : nullptr;
  if (!folder) {
    int error = errno;
    if (own >= 0) close(own);
    errno = error;
    return false;
  }
  rewinddir(folder);
  int error = 0;
  for (;;) {
    errno = 0;
    dirent* entry = readdir(folder);
    if (!entry) {
      error = errno;
      break;
    }
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    items.push_back({name, entry->d_type});
  }
  closedir(folder);
  errno = error;
  return error == 0;
}

std::string HandlePath(int folderFd, const std::string& folderPath, const std::string& name) {
  if (ProcFds()) return DescriptorPath(folderFd) + "/" + name;
  return JoinPath(folderPath, name);
}

bool IsMountRoot(int parentFd, const std::string& name, const struct stat& entry) {
  struct stat parent;
  if (fstat(parentFd, &parent) == 0 && parent.st_dev != entry.st_dev) return true;
  // A folder mounted again on its own file system (a bind mount) keeps the
  // device; the kernel still marks it as the root of a mount.
  struct statx extended;
  if (statx(parentFd, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &extended) == 0 &&
      (extended.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)) {
    return (extended.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  }
  return false;
}

namespace {

// Writes everything; a write that takes nothing means a full disk.
int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return ENOSPC;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

// A source is opened without waiting (a FIFO must not hang the open); on a
// regular file that changes nothing, save on a file system that passes the
// flag on and answers "try again": the descriptor then waits after all.
bool WaitsAfterAll(int fd) {
  if (errno != EAGAIN) return false;
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_NONBLOCK) && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// The plain way, for what the kernel cannot copy itself: read and write
// from the current positions to the end.
int ReadWrite(int in, int out) {
  static std::vector<char> buffer(1 << 18);  // one for every copy, not 256 KiB zeroed per file
  for (;;) {
    ssize_t got = read(in, buffer.data(), buffer.size());
    if (got < 0 && (errno == EINTR || WaitsAfterAll(in))) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    if (int error = WriteAll(out, buffer.data(), static_cast<std::size_t>(got))) return error;
    if (!WorkBytes(static_cast<std::uint64_t>(got))) return ECANCELED;
  }
}

// Whether an error of the first clone or kernel copy between two files
// holds for every file of the same two file systems: no such call there,
// or none across them.
bool LastsForDevices(int error) {
  return error == EXDEV || error == EOPNOTSUPP || error == ENOTTY || error == ENOSYS;
}

// Copies length bytes from the current positions, fewer where the file
// ends sooner: in the kernel where it can (copy_file_range, on NFS and SMB
// on the server), else by reading and writing. kernel is cleared where the
// two file systems cannot copy in the kernel at all. The positions move on.
int CopyRange(int in, int out, off_t length, bool& kernel) {
  bool started = false;
  while (kernel && length > 0) {
    // Pieces small enough that a stop comes between two of them at once.
    std::size_t chunk = length > (8 << 20) ? std::size_t{8} << 20 : static_cast<std::size_t>(length);
    ssize_t copied = copy_file_range(in, nullptr, out, nullptr, chunk, 0);
    if (copied < 0 && (errno == EINTR || WaitsAfterAll(in))) continue;
    if (copied < 0 && !started &&
        (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF ||
         errno == EPERM || errno == ETXTBSY || errno == EIO)) {
      if (LastsForDevices(errno)) kernel = false;
      break;  // not between these two: the plain way
    }
    if (copied < 0) return errno;
    // Nothing at the start of a file that has data: a file system whose
    // sizes are not what it reads (/proc); the plain way reads it to its end.
    if (copied == 0 && !started) return ReadWrite(in, out);
    if (copied == 0) return 0;  // the end, the file shorter than it was
    started = true;
    length -= copied;
    if (!WorkBytes(static_cast<std::uint64_t>(copied))) return ECANCELED;
  }
  static std::vector<char> buffer(1 << 18);
  while (length > 0) {
    std::size_t want = length > static_cast<off_t>(buffer.size()) ? buffer.size() : static_cast<std::size_t>(length);
    ssize_t got = read(in, buffer.data(), want);
    if (got < 0 && (errno == EINTR || WaitsAfterAll(in))) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    if (int error = WriteAll(out, buffer.data(), static_cast<std::size_t>(got))) return error;
    length -= got;
    if (!WorkBytes(static_cast<std::uint64_t>(got))) return ECANCELED;
  }
  return 0;
}

// Whatever lies past the length fstat gave: a file that grew meanwhile, or
// one on a file system whose sizes lag behind its data, is copied to its
// end all the same (for most files one call that finds the end).
int CopyToEnd(int in, int out, bool kernel) {
  while (kernel) {
    ssize_t copied = copy_file_range(in, nullptr, out, nullptr, std::size_t{8} << 20, 0);
    if (copied < 0 && (errno == EINTR || WaitsAfterAll(in))) continue;
    if (copied == 0) return 0;
    if (copied < 0) break;  // the plain way from where it stopped
    if (!WorkBytes(static_cast<std::uint64_t>(copied))) return ECANCELED;
  }
  return ReadWrite(in, out);
}

// Copies a whole regular file to its end: a clone sharing the blocks where
// the file system can (btrfs, XFS); else the data, in the kernel where it
// can, and a file with holes keeps them: only its data is copied and the
// copy is given the length. What the job learns of the two file systems
// (devices) spares the next file a failing call. A file that grows while it
// is copied is changed, which a move notices.
int CopyData(TreeCopy& job, int in, int out, const struct stat& source, dev_t targetDevice) {
  if (source.st_size == 0) return ReadWrite(in, out);  // nothing, or a file that tells no size
  std::pair<std::uint64_t, std::uint64_t> devices{source.st_dev, targetDevice};
  if (!job.noClone.count(devices)) {
    if (ioctl(out, FICLONE, in) == 0) return 0;
    if (LastsForDevices(errno)) job.noClone.insert(devices);
  }
  bool kernel = !job.noKernelCopy.count(devices);
  int error = 0;
  bool holes = source.st_blocks * 512 < source.st_size;
  off_t at = 0;
  while (holes) {
    off_t data = lseek(in, at, SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;  // only a hole is left
    if (data < 0) {
      // No hole lookup here: everything, from where it stopped.
      if (lseek(in, at, SEEK_SET) < 0 || lseek(out, at, SEEK_SET) < 0) return errno;
      holes = false;
      break;
    }
    off_t hole = lseek(in, data, SEEK_HOLE);
    if (hole < 0) return errno;
    if (lseek(in, data, SEEK_SET) < 0 || lseek(out, data, SEEK_SET) < 0) return errno;
    error = CopyRange(in, out, hole - data, kernel);
    if (error != 0) break;
    at = hole;
  }
  if (!holes && error == 0) error = CopyRange(in, out, source.st_size - at, kernel);
  if (!holes && error == 0) error = CopyToEnd(in, out, kernel);
  if (!kernel) job.noKernelCopy.insert(devices);
  if (error != 0 || !holes) return error;
  struct stat now;
  if (fstat(in, &now) != 0) return errno;
  return ftruncate(out, now.st_size) == 0 ? 0 : errno;
}

int RenameAt(int fromFd, const std::string& from, int toFd, const std::string& to, bool noReplace) {
  if (!noReplace) return renameat(fromFd, from.c_str(), toFd, to.c_str());
  if (renameat2(fromFd, from.c_str(), toFd, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without the no-replace flag: test first.
  struct stat existing;
  if (fstatat(toFd, to.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  return renameat(fromFd, from.c_str(), toFd, to.c_str());
}

// A copy is built under a scratch name (treecopy_parts.h) only where the
// file system has no unnamed files, and a replacing copy carries one for
// the moment before its rename.
const std::string& HostTag() {
  static const std::string tag = [] {
    char name[256] = "";
    gethostname(name, sizeof name - 1);
    return ScratchHostTag(name);
  }();
  return tag;
}

std::string ScratchName() { return ::ScratchName(HostTag(), static_cast<unsigned long>(getpid())); }

pid_t ScratchOwner(const std::string& name) { return static_cast<pid_t>(::ScratchOwner(name, HostTag())); }

// Removes what a killed copy of this host left in the folder: scratch files
// whose process is gone. A process number that came round again keeps its
// files; a live copy's are never taken.
// Only scratch names are kept while the folder is read: the folder a copy
// starts in may hold a million entries, and a list of all their names was
// the most memory a start held.
void RemoveDeadScratch(int folderFd) {
  int own = fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
  DIR* folder = own >= 0 ? fdopendir(own) : nullptr;
  if (!folder) {
    if (own >= 0) close(own);
    return;
  }
  rewinddir(folder);
  const std::string mine = SCRATCH_PREFIX + HostTag() + "~";
  std::vector<std::string> dead;
  while (dirent* item = readdir(folder)) {
    if (std::strncmp(item->d_name, mine.c_str(), mine.size()) != 0) continue;
    pid_t owner = ScratchOwner(item->d_name);
    if (owner == 0 || kill(owner, 0) == 0 || errno != ESRCH) continue;
    dead.push_back(item->d_name);
  }
  closedir(folder);
  for (const std::string& name : dead) {
    struct stat entry;
    if (fstatat(folderFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(entry.st_mode) || S_ISLNK(entry.st_mode)) unlinkat(folderFd, name.c_str(), 0);
  }
}

// Once per folder and job.
void SweepScratch(TreeCopy& job, int folderFd) {
  struct stat self;
  if (fstat(folderFd, &self) != 0 || !job.swept.insert(IdentityOf(self)).second) return;
  RemoveDeadScratch(folderFd);
}

// The file a copy is written into before it has its name: unnamed where the
// file system allows (a copy killed at any moment then leaves nothing),
// else under a scratch name.
struct Scratch {
  Handle file;
  std::string name;  // "" while the file has no name
};

// An unnamed file can take the mode its copy will have at once, since no
// one can open it by a name; a named one is the user's alone until whole.
int OpenScratch(TreeCopy& job, int folderFd, mode_t unnamedMode, Scratch& scratch) {
  if (!builtinFaults.noUnnamedFiles && ProcFds()) {
    int fd = openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, unnamedMode);
    if (fd >= 0) {
      scratch.file.fd = fd;
      return 0;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
  }
  SweepScratch(job, folderFd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = ScratchName();
    int fd = openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      scratch.file.fd = fd;
      scratch.name = name;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// Gives the whole copy its name: a new name only while no entry has it (one
// made meanwhile is not replaced unasked), or in place of the target in one
// step.
int PublishScratch(TreeCopy& job, int folderFd, Scratch& scratch, const std::string& name, bool replace) {
  if (scratch.name.empty()) {
    std::string self = DescriptorPath(scratch.file.fd);
    if (!replace) {
      return linkat(AT_FDCWD, self.c_str(), folderFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    }
    // No call links a file in place of an existing name: the copy takes a
    // scratch name for the moment of the rename.
    SweepScratch(job, folderFd);
    for (int attempt = 0; scratch.name.empty(); ++attempt) {
      std::string scratchName = ScratchName();
      if (linkat(AT_FDCWD, self.c_str(), folderFd, scratchName.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        scratch.name = scratchName;
      } else if (errno != EEXIST || attempt == 100) {
        return errno;
      }
    }
  }
  if (RenameAt(folderFd, scratch.name, folderFd, name, !replace) != 0) return errno;
  scratch.name.clear();
  return 0;
}

void DiscardScratch(int folderFd, Scratch& scratch) {
  if (!scratch.name.empty()) unlinkat(folderFd, scratch.name.c_str(), 0);
  scratch.name.clear();
}

// Decides whether an existing target may be replaced; false with job.failed
// or job.declined set when it may not.
bool MayReplace(TreeCopy& job, const struct stat& source, const std::string& dstPath, const struct stat& target) {
  bool sameFile = target.st_dev == source.st_dev && target.st_ino == source.st_ino;
  bool readOnly = !S_ISLNK(target.st_mode) && !(target.st_mode & S_IWUSR);
  return MayReplaceTarget(job, sameFile, S_ISDIR(target.st_mode), readOnly, dstPath);
}

// The stored flags the copy carries beyond what its mode says; its mode is
// set afterwards, so it is still writable here. A copy is marked for the
// archive, a moved entry keeps its flags as they were.
void CarryAttributes(const TreeCopy& job, int from, int to) {
  int stored = StoredAttributesOf(from, -1);
  if (stored < 0) return;  // nothing stored: the copy has the same defaults
  bool special = (stored & (ATTR_HIDDEN | ATTR_SYSTEM)) != 0;
  bool archiveOff = job.wholeOrNothing && !(stored & ATTR_ARCHIVE);
  if (!special && !archiveOff) return;
  int wanted = stored & (ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE);
  if (!job.wholeOrNothing) wanted |= ATTR_ARCHIVE;
  StoreAttributesOn(to, wanted);
}

bool RunningAsRoot() {
  static const bool root = geteuid() == 0;
  return root;
}

// Run as root, a copy keeps its source's owner and group, as cp -a does;
// anyone else's copies are their own. made is what the copy is now, so that
// a copy made with the right owner is left alone. Before the mode is set: a
// change of owner clears the set-user and set-group bits.
void KeepOwner(int fd, const struct stat& source, const struct stat& made) {
  if (RunningAsRoot() && (made.st_uid != source.st_uid || made.st_gid != source.st_gid)) {
    fchown(fd, source.st_uid, source.st_gid);
  }
}

// One end of a copy step: the open folder, the entry's name in it, its
// POSIX path, which only messages use (it may be longer than any call
// takes), and, for a destination, the folder's device.
struct Side {
  int folder;
  std::string name;
  std::string path;
  dev_t device = 0;
};

// The folders above the one being copied, to notice a mount that leads back
// into the tree.
using Ancestors = std::vector<std::pair<dev_t, ino_t>>;

// Whether the source is no longer what was copied: another size or
// modification time (cut short, written to) or another file under its name. Such a
// copy equals neither version and is not put in place; a move says so when
// it leaves the source where it is, a copy says so here and goes on with
// the next entry.
bool ChangedWhileCopied(TreeCopy& job, const Side& from, int in, const struct stat& source) {
  if (builtinFaults.afterFileData) builtinFaults.afterFileData(from.path);
  struct stat now;
  struct stat named;
  bool same = fstat(in, &now) == 0 && now.st_size == source.st_size &&
              now.st_mtim.tv_sec == source.st_mtim.tv_sec && now.st_mtim.tv_nsec == source.st_mtim.tv_nsec &&
              fstatat(from.folder, from.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
              named.st_dev == source.st_dev && named.st_ino == source.st_ino;
  if (same) return false;
  ReportChangedWhileCopied(job, from.path);
  return true;
}

// Copies the regular file from names. notFile, where given, is set instead
// of a message when the entry has become a folder or a link since its
// folder was read, so that the caller looks at it again.
bool CopyFileAt(TreeCopy& job, const Side& from, const Side& to, const std::string& shownRelative,
                bool* notFile = nullptr) {
  if (!WorkOn(from.name.c_str())) return Stopped(job);
  bool inTree = !shownRelative.empty();
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused
  // below. On a regular file the flag changes nothing.
  Handle in(openat(from.folder, from.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (in.fd < 0) {
    if (errno == ENOENT && inTree) return true;  // gone since its folder was read
    if (errno == ELOOP && notFile) {
      *notFile = true;
      return false;
    }
    return Fail(job, from.path, errno);
  }
  struct stat source;
  if (fstat(in.fd, &source) != 0) return Fail(job, from.path, errno);
  if (S_ISDIR(source.st_mode) && notFile) {
    *notFile = true;
    return false;
  }
  if (!S_ISREG(source.st_mode)) return SkipSpecial(job, from.path);

  struct stat target;
  bool replace = fstatat(to.folder, to.name.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0;
  if (!replace && errno != ENOENT) return Fail(job, to.path, errno);
  if (replace && !MayReplace(job, source, to.path, target)) return !job.failed;

  mode_t mode = source.st_mode & 0777;
  if (!job.keepReadOnly) mode |= S_IWUSR;
  Scratch scratch;
  // Writable by its owner until its flags are on.
  if (int error = OpenScratch(job, to.folder, mode | S_IWUSR, scratch)) return Fail(job, to.path, error);
  int error = CopyData(job, in.fd, scratch.file.fd, source, to.device);
  struct stat made;
  if (error == 0 && fstat(scratch.file.fd, &made) != 0) error = errno;
  if (error == 0) {
    // The flags go on while the copy is still writable: a read-only file
    // takes no extended attribute from its owner.
    CarryAttributes(job, in.fd, scratch.file.fd);
    KeepOwner(scratch.file.fd, source, made);
    if ((made.st_mode & 07777) != mode) fchmod(scratch.file.fd, mode);
    struct timespec times[2] = {source.st_atim, source.st_mtim};
    futimens(scratch.file.fd, times);
    if (job.syncData && fsync(scratch.file.fd) != 0) error = errno;
  }
  if (error == 0 && ChangedWhileCopied(job, from, in.fd, source)) {
    DiscardScratch(to.folder, scratch);
    return false;
  }
  // A named scratch file is closed first: a file system that reports a
  // failed write only on close must not see it renamed.
  if (error == 0 && !scratch.name.empty()) {
    int fd = scratch.file.fd;
    scratch.file.fd = -1;
    if (close(fd) != 0) error = errno;
  }
  if (error == 0) error = PublishScratch(job, to.folder, scratch, to.name, replace);
  if (error != 0) {
    // A copy stopped or failed halfway never reaches its name.
    DiscardScratch(to.folder, scratch);
    if (error == ECANCELED) return Stopped(job);
    return Fail(job, to.path, error);
  }
  if (job.wholeOrNothing) {
    job.copied[IdentityOf(source)] = CopiedFile{source.st_size, Nanoseconds(source.st_mtim), IdentityOf(made)};
  }
  ListCopied(job, shownRelative);
  WorkFileDone();
  return true;
}

bool CopyLinkAt(TreeCopy& job, const Side& from, const struct stat& source, const Side& to,
                const std::string& shownRelative) {
  std::vector<char> buffer(static_cast<std::size_t>(std::max<off_t>(source.st_size, 255)) + 1);
  ssize_t length = readlinkat(from.folder, from.name.c_str(), buffer.data(), buffer.size());
  if (length < 0 && errno == ENOENT && !shownRelative.empty()) return true;  // gone meanwhile
  if (length < 0) return Fail(job, from.path, errno);
  if (static_cast<std::size_t>(length) >= buffer.size()) return Fail(job, from.path, ENAMETOOLONG);
  std::string target(buffer.data(), static_cast<std::size_t>(length));
  struct stat existing;
  bool replace = fstatat(to.folder, to.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  if (!replace && errno != ENOENT) return Fail(job, to.path, errno);
  if (replace && !MayReplace(job, source, to.path, existing)) return !job.failed;
  // A replaced link is swapped in whole, as a copied file is.
  std::string made = to.name;
  int status = -1;
  if (replace) SweepScratch(job, to.folder);
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (replace) made = ScratchName();
    status = symlinkat(target.c_str(), to.folder, made.c_str());
    if (status == 0 || !replace || errno != EEXIST) break;
  }
  if (status != 0) return Fail(job, to.path, errno);
  if (RunningAsRoot()) fchownat(to.folder, made.c_str(), source.st_uid, source.st_gid, AT_SYMLINK_NOFOLLOW);
  if (replace && renameat(to.folder, made.c_str(), to.folder, to.name.c_str()) != 0) {
    int error = errno;
    unlinkat(to.folder, made.c_str(), 0);
    return Fail(job, to.path, error);
  }
  ListCopied(job, shownRelative);
  return true;
}

bool CopyAt(TreeCopy& job, const Side& from, const struct stat& entry, const Side& to,
            const std::string& shownRelative, Ancestors& ancestors);

// Copies the entries of the open folder sourceFd into the open folder
// targetFd (on targetDevice), in name order; the first failure ends the
// job. An entry its directory entry calls a regular file is opened at once,
// without a look at it first; the open and fstat tell what it is.
bool CopyChildren(TreeCopy& job, int sourceFd, const std::string& sourcePath, int targetFd, dev_t targetDevice,
                  const std::string& targetPath, const std::string& shownRelative, Ancestors& ancestors) {
  std::vector<FolderItem> items;
  if (!ReadFolder(sourceFd, items)) return Fail(job, sourcePath, errno);
  std::sort(items.begin(), items.end(), [](const FolderItem& a, const FolderItem& b) { return a.name < b.name; });
  for (const FolderItem& item : items) {
    if (WorkStopped()) return Stopped(job);
    Side from{sourceFd, item.name, JoinPath(sourcePath, item.name)};
    if (!job.hidden) {
      int attributes = ReadAttributes(HandlePath(sourceFd, sourcePath, item.name));
      if (attributes >= 0 && (attributes & (ATTR_HIDDEN | ATTR_SYSTEM))) continue;
    }
    Side to{targetFd, item.name, JoinPath(targetPath, item.name), targetDevice};
    std::string shown = (shownRelative.empty() ? "" : shownRelative + "\\") + ShownName(item.name);
    if (item.type == DT_REG) {
      bool notFile = false;
      if (CopyFileAt(job, from, to, shown, &notFile)) continue;
      if (job.failed) return false;
      if (!notFile) continue;
      // A folder or a link now: looked at as any other entry.
    }
    struct stat entry;
    if (fstatat(sourceFd, item.name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;  // gone since the folder was read
      return Fail(job, from.path, errno);
    }
    if (S_ISDIR(entry.st_mode) && !job.recurse) continue;
    if (!CopyAt(job, from, entry, to, shown, ancestors) && job.failed) return false;
  }
  return true;
}

// Copies the open folder sourceFd into the folder to names, made when
// missing. Only the folder the user named may be reached through a link;
// inside the tree a link where a folder should be would lead the copy
// elsewhere.
bool CopyFolderInto(TreeCopy& job, int sourceFd, const std::string& sourcePath, const Side& to, bool topLevel,
                    const std::string& shownRelative, Ancestors& ancestors) {
  struct stat self;
  if (fstat(sourceFd, &self) != 0) return Fail(job, sourcePath, errno);
  // A folder met again (a mount leading back up the tree or into the copy
  // itself) would be copied into itself without end: it is left out.
  std::pair<dev_t, ino_t> identity{self.st_dev, self.st_ino};
  if (std::find(ancestors.begin(), ancestors.end(), identity) != ancestors.end() ||
      job.destinations.count(IdentityOf(self))) {
    if (topLevel) {
      InterpError(CyclicCopyText());
      job.failed = true;
      return false;
    }
    InterpError(ShownPath(sourcePath) + " - " + CyclicCopyText());
    job.incomplete = true;
    if (job.wholeOrNothing) job.failed = true;
    return false;
  }
  struct stat target;
  bool made = false;
  if (fstatat(to.folder, to.name.c_str(), &target, topLevel ? 0 : AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISDIR(target.st_mode)) return Fail(job, to.path, EEXIST);
  } else if (errno != ENOENT) {
    return Fail(job, to.path, errno);
  } else if (mkdirat(to.folder, to.name.c_str(), 0700) == 0) {
    made = true;
    job.madeTop = job.madeTop || topLevel;
  } else {
    return Fail(job, to.path, errno);
  }
  int follow = topLevel && !made ? 0 : O_NOFOLLOW;
  Handle into(openat(to.folder, to.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | follow));
  if (into.fd < 0) return Fail(job, to.path, errno);
  struct stat intoStat;
  if (fstat(into.fd, &intoStat) != 0) return Fail(job, to.path, errno);
  job.destinations.insert(IdentityOf(intoStat));

  int before = job.filesCopied;
  ancestors.push_back({self.st_dev, self.st_ino});
  CopyChildren(job, sourceFd, sourcePath, into.fd, intoStat.st_dev, to.path, shownRelative, ancestors);
  ancestors.pop_back();
  if (made) {
    if (!job.emptyFolders && job.filesCopied == before && !job.failed) {
      unlinkat(to.folder, to.name.c_str(), AT_REMOVEDIR);
      return true;
    }
    CarryAttributes(job, sourceFd, into.fd);
    mode_t mode = self.st_mode & 07777;
    if (!job.keepReadOnly) mode |= S_IWUSR;
    KeepOwner(into.fd, self, intoStat);
    fchmod(into.fd, mode);
  }
  return !job.failed;
}

bool CopyAt(TreeCopy& job, const Side& from, const struct stat& entry, const Side& to,
            const std::string& shownRelative, Ancestors& ancestors) {
  if (S_ISLNK(entry.st_mode)) return CopyLinkAt(job, from, entry, to, shownRelative);
  if (S_ISDIR(entry.st_mode)) {
    Handle folder(OpenFolderAt(from.folder, from.name));
    if (folder.fd < 0 && errno == ENOENT) return true;  // gone meanwhile
    if (folder.fd < 0) return Fail(job, from.path, errno);
    return CopyFolderInto(job, folder.fd, from.path, to, false, shownRelative, ancestors);
  }
  if (!S_ISREG(entry.st_mode)) return SkipSpecial(job, from.path);
  return CopyFileAt(job, from, to, shownRelative);
}

}  // namespace

bool CopyEntry(TreeCopy& job, const std::string& srcPath, const std::string& dstPath) {
  std::string source = srcPath;
  struct stat entry;
  if (lstat(source.c_str(), &entry) != 0) return Fail(job, source, errno);
  if (S_ISLNK(entry.st_mode) && job.followNamedLink) {
    // The entry the user named may be a link: what it points at is meant
    // (a link that leads nowhere is copied as the link).
    if (char* target = realpath(source.c_str(), nullptr)) {
      source = target;
      std::free(target);
      if (lstat(source.c_str(), &entry) != 0) return Fail(job, source, errno);
    }
  }
  // Hidden entries left out would make the count too large: no total then.
  if (job.hidden) WorkCount(source, job.recurse, true);
  Handle targetFolder(open(ParentPath(dstPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (targetFolder.fd < 0) return Fail(job, dstPath, errno);
  struct stat targetFolderStat;
  if (fstat(targetFolder.fd, &targetFolderStat) != 0) return Fail(job, dstPath, errno);
  std::string targetName = BaseName(dstPath);
  Side to{targetFolder.fd, targetName.empty() || targetName == "/" ? "." : targetName, dstPath,
          targetFolderStat.st_dev};
  if (S_ISDIR(entry.st_mode)) {
    Handle folder(open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd < 0) return Fail(job, source, errno);
    // A tree copied into itself would never end; the files of a folder
    // alone may go into a folder inside it.
    if (job.recurse && LiesInside(ExistingPart(dstPath), source)) {
      InterpError(CyclicCopyText());
      job.failed = true;
      return false;
    }
    Ancestors ancestors;
    return CopyFolderInto(job, folder.fd, source, to, true, "", ancestors);
  }
  Handle sourceFolder(open(ParentPath(source).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (sourceFolder.fd < 0) return Fail(job, source, errno);
  Side from{sourceFolder.fd, BaseName(source), source};
  if (S_ISLNK(entry.st_mode)) return CopyLinkAt(job, from, entry, to, "");
  if (!S_ISREG(entry.st_mode)) return SkipSpecial(job, source);
  return CopyFileAt(job, from, to, "");
}

bool LiesInside(const std::string& inner, const std::string& outer) {
  struct stat target;
  if (stat(outer.c_str(), &target) != 0) return false;
  Handle folder(open(inner.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.fd < 0 && errno == ENOTDIR) folder.fd = open(ParentPath(inner).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int depth = 0; folder.fd >= 0 && depth < 4096; ++depth) {
    struct stat self;
    if (fstat(folder.fd, &self) != 0) return false;
    if (self.st_dev == target.st_dev && self.st_ino == target.st_ino) return true;
    int up = openat(folder.fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat above;
    if (up < 0 || fstat(up, &above) != 0 || (above.st_dev == self.st_dev && above.st_ino == self.st_ino)) {
      if (up >= 0) close(up);
      return false;  // the root
    }
    close(folder.fd);
    folder.fd = up;
  }
  return false;
}

namespace {

// The change time is not compared: removing one name of a file with
// several (hard links) changes it for the others.
bool Unchanged(const CopiedFile& copied, const struct stat& now) {
  return now.st_size == copied.size && Nanoseconds(now.st_mtim) == copied.modified;
}

// The copy of a file that stays at its source goes again, but only when the
// entry there is still the copy this job made.
void DropCopy(const CopiedFile* copied, int dstFd, const std::string& name) {
  struct stat entry;
  if (!copied || dstFd < 0 || fstatat(dstFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (entry.st_dev == copied->copy.device && entry.st_ino == copied->copy.inode) unlinkat(dstFd, name.c_str(), 0);
}

// One entry to remove: name in the open folder parentFd, of the kind its
// directory entry tells (DT_UNKNOWN when that is not known), below the
// folder folderPath, which only messages use. For a moved source, moved is
// the job that copied it and copyFd/copyName the copy's folder and name
// (copyFd -1 where there is none).
struct Doomed {
  int parentFd;
  const std::string& name;
  unsigned char type;
  const std::string& folderPath;
  const TreeCopy* moved;
  int copyFd;
  const std::string& copyName;
};

bool RemoveAt(const Doomed& entry);

bool Removed(const Doomed& doomed, int flags) {
  if (unlinkat(doomed.parentFd, doomed.name.c_str(), flags) == 0 || errno == ENOENT) return true;
  ReportFailure(JoinPath(doomed.folderPath, doomed.name), errno);
  return false;
}

bool RemoveAt(const Doomed& doomed) {
  // A removal stopped by the user keeps what it has not reached; a moved
  // source is removed as far as it was copied, stopped or not.
  if (!doomed.moved && !WorkOn(doomed.name.c_str())) return false;
  // rd /s: a directory entry that says it is no folder is removed at once;
  // one that has become a folder meanwhile is refused (EISDIR) and looked at.
  if (!doomed.moved && doomed.type != DT_UNKNOWN && doomed.type != DT_DIR) {
    if (unlinkat(doomed.parentFd, doomed.name.c_str(), 0) == 0) {
      WorkFileDone();
      return true;
    }
    if (errno == ENOENT) return true;
    if (errno != EISDIR && errno != EPERM) {
      ReportFailure(JoinPath(doomed.folderPath, doomed.name), errno);
      return false;
    }
  }
  std::string path = JoinPath(doomed.folderPath, doomed.name);
  struct stat entry;
  if (fstatat(doomed.parentFd, doomed.name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return true;
    ReportFailure(path, errno);
    return false;
  }
  if (!S_ISDIR(entry.st_mode)) {
    if (doomed.moved && S_ISREG(entry.st_mode)) {
      // Only the file that was copied goes; one written, replaced or added
      // since stays, and its copy (if any) goes instead.
      auto found = doomed.moved->copied.find(IdentityOf(entry));
      const CopiedFile* copied = found == doomed.moved->copied.end() ? nullptr : &found->second;
      if (!copied && doomed.moved->stopped) return false;  // not reached before the stop: it stays
      if (!copied || !Unchanged(*copied, entry)) {
        DropCopy(copied, doomed.copyFd, doomed.copyName);
        ReportChangedSinceMoved(path);
        return false;
      }
    }
    if (!Removed(doomed, 0)) return false;
    if (!doomed.moved) WorkFileDone();
    return true;
  }
  if (IsMountRoot(doomed.parentFd, doomed.name, entry)) {
    ReportMountStays(path);
    return false;
  }
  Handle folder(OpenFolderAt(doomed.parentFd, doomed.name));
  if (folder.fd < 0 && errno == EACCES) {
    // A folder without read or search permission is still the user's own.
    fchmodat(doomed.parentFd, doomed.name.c_str(), (entry.st_mode & 07777) | S_IRWXU, 0);
    folder.fd = OpenFolderAt(doomed.parentFd, doomed.name);
  }
  if (folder.fd < 0) {
    if (errno == ENOENT) return true;
    ReportFailure(path, errno);
    return false;
  }
  struct stat opened;
  if (fstat(folder.fd, &opened) == 0 && (opened.st_mode & S_IRWXU) != S_IRWXU)
    fchmod(folder.fd, (opened.st_mode & 07777) | S_IRWXU);  // a read-only folder keeps its files otherwise
  std::vector<FolderItem> items;
  if (!ReadFolder(folder.fd, items)) {
    ReportFailure(path, errno);
    return false;
  }
  Handle copy(doomed.moved && doomed.copyFd >= 0 ? OpenFolderAt(doomed.copyFd, doomed.copyName) : -1);
  bool whole = true;
  for (const FolderItem& item : items) {
    whole = RemoveAt({folder.fd, item.name, item.type, path, doomed.moved, copy.fd, item.name}) && whole;
  }
  if (!whole) return false;
  return Removed(doomed, AT_REMOVEDIR);
}

}  // namespace

bool RemoveTree(const std::string& posixPath) {
  Handle parent(open(ParentPath(posixPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (parent.fd < 0) {
    ReportFailure(posixPath, errno);
    return false;
  }
  std::string name = BaseName(posixPath);
  bool whole = RemoveAt({parent.fd, name, DT_UNKNOWN, ParentPath(posixPath), nullptr, -1, name});
  if (WorkStopped()) InterpError(StoppedText(WorkFilesDone(), "gewist", "deleted"));
  return whole;
}

bool RemoveMovedSource(const TreeCopy& job, const std::string& srcPath, const std::string& dstPath) {
  Handle parent(open(ParentPath(srcPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (parent.fd < 0) {
    ReportFailure(srcPath, errno);
    return false;
  }
  Handle copyParent(open(ParentPath(dstPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::string name = BaseName(srcPath);
  std::string copyName = BaseName(dstPath);
  return RemoveAt({parent.fd, name, DT_UNKNOWN, ParentPath(srcPath), &job, copyParent.fd, copyName});
}

bool MayBeLeftScratchFile(const char* storedName) {
  static const std::string mine = SCRATCH_PREFIX + HostTag() + "~";
  return std::strncmp(storedName, mine.c_str(), mine.size()) == 0;
}

void RemoveDeadScratchFiles(const std::string& posixFolder) {
  Handle folder(open(posixFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.fd >= 0) RemoveDeadScratch(folder.fd);
}

int RenameEntry(const std::string& from, const std::string& to, bool noReplace) {
  return RenameAt(AT_FDCWD, from, AT_FDCWD, to, noReplace);
}

bool LookAtEntry(const std::string& systemPath, EntryLook& look) {
  struct stat entry;
  if (lstat(systemPath.c_str(), &entry) != 0) return false;
  look.folder = S_ISDIR(entry.st_mode);
  look.link = S_ISLNK(entry.st_mode);
  look.writable = look.link || (entry.st_mode & S_IWUSR);
  look.identity = IdentityOf(entry);
  return true;
}

void KeepFolderOwner(const std::string& sourceFolder, const std::string& madeFolder) {
  struct stat folder;
  if (RunningAsRoot() && stat(sourceFolder.c_str(), &folder) == 0) {
    lchown(madeFolder.c_str(), folder.st_uid, folder.st_gid);
  }
}

bool RenamesOnlyTheCase(const std::string&, const std::string&) { return false; }
