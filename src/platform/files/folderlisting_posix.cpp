// The listing on Linux: one readdir pass for the names, then one fstatat
// per entry (statx while the panel collects, for the identity time too);
// a large folder is examined by two threads.
#include "platform/files/folderlisting.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <thread>

#include "platform/files/identity_posix.h"
#include "platform/files/listedentries.h"
#include "platform/files/paths.h"
#include "platform/files/folderhandle_posix.h"

namespace {

ListingFacts FactsOf(const struct stat& st) {
  ListingFacts facts;
  facts.size = static_cast<std::int64_t>(st.st_size);
  facts.mtime = static_cast<std::int64_t>(st.st_mtime);
  facts.device = static_cast<std::uint64_t>(st.st_dev);
  facts.inode = static_cast<std::uint64_t>(st.st_ino);
  facts.links = static_cast<std::uint32_t>(std::min<nlink_t>(st.st_nlink, UINT32_MAX));
  facts.folder = S_ISDIR(st.st_mode);
  facts.link = S_ISLNK(st.st_mode);
  facts.writable = (st.st_mode & S_IWUSR) != 0;
  return facts;
}

// fstatat without following a link; while the panel collects, through statx
// for the entry's identity time too (FileIdentity's birth).
int ExamineEntry(int fd, const char* name, struct stat& st, std::int64_t& birth) {
  birth = 0;
  if (!listedCollection.on) return fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW);
  struct statx x;
  if (statx(fd, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &x) != 0) return -1;
  st = {};
  st.st_dev = makedev(x.stx_dev_major, x.stx_dev_minor);
  st.st_ino = x.stx_ino;
  st.st_mode = x.stx_mode;
  st.st_nlink = x.stx_nlink;
  st.st_uid = x.stx_uid;
  st.st_gid = x.stx_gid;
  st.st_size = static_cast<off_t>(x.stx_size);
  st.st_mtim.tv_sec = x.stx_mtime.tv_sec;
  st.st_mtim.tv_nsec = x.stx_mtime.tv_nsec;
  st.st_ctim.tv_sec = x.stx_ctime.tv_sec;
  st.st_ctim.tv_nsec = x.stx_ctime.tv_nsec;
  st.st_atim.tv_sec = x.stx_atime.tv_sec;
  st.st_atim.tv_nsec = x.stx_atime.tv_nsec;
  birth = IdentityTime(x, fd, name);
  return 0;
}

// What ExamineEntry found of one name that the listing uses, with its
// errno when it failed: a piece of 4,096 of these is held while a large
// folder is examined (224 KB beside the entries' facts, and twice as many
// took no less time), and whole stat records took three times the room.
struct Examined {
  std::int64_t size;
  std::int64_t mtime;
  std::int64_t birth;
  std::uint64_t device;
  std::uint64_t inode;
  mode_t mode;
  std::uint32_t links;  // its number of names
  int error;            // 0 when examined
};

struct stat StatOf(const Examined& one) {
  struct stat st = {};
  st.st_size = static_cast<off_t>(one.size);
  st.st_mtime = static_cast<time_t>(one.mtime);
  st.st_dev = static_cast<dev_t>(one.device);
  st.st_ino = static_cast<ino_t>(one.inode);
  st.st_mode = one.mode;
  st.st_nlink = static_cast<nlink_t>(one.links);
  return st;
}

// A folder of at least this many names is examined by two threads, a
// piece of this many names at a time: the examining is nearly all of a
// large listing's time, and the kernel looks names up side by side.
constexpr std::size_t SHARED_EXAMINING_NAMES = 4096;
constexpr std::size_t EXAMINED_PIECE = 4096;

// Examines the names from first on (a piece of them, fewer at the end) in
// two halves at once. False when a second thread cannot be had: each name
// is then examined as the listing comes to it.
bool ExamineAhead(int fd, const ListingNames& names, std::size_t first, std::vector<Examined>& examined) {
  std::size_t count = std::min(EXAMINED_PIECE, names.starts.size() - first);
  examined.resize(count);
  auto examine = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      Examined& one = examined[i];
      struct stat st;
      one.error = ExamineEntry(fd, StoredAt(names.text, names.starts[first + i]), st, one.birth) == 0 ? 0 : errno;
      one.size = static_cast<std::int64_t>(st.st_size);
      one.mtime = static_cast<std::int64_t>(st.st_mtime);
      one.device = static_cast<std::uint64_t>(st.st_dev);
      one.inode = static_cast<std::uint64_t>(st.st_ino);
      one.mode = st.st_mode;
      one.links = static_cast<std::uint32_t>(std::min<nlink_t>(st.st_nlink, UINT32_MAX));
    }
  };
  try {
    std::thread second(examine, count / 2, count);
    examine(0, count / 2);
    second.join();
  } catch (const std::system_error&) {
    examined.clear();
    return false;
  }
  return true;
}

std::vector<Examined>& Piece(ListingFolder& folder) {
  if (!folder.examined) folder.examined = new std::vector<Examined>();
  return *static_cast<std::vector<Examined>*>(folder.examined);
}

}  // namespace

bool OpenListingFolder(const std::string& path, ListingFolder& folder) {
  folder.fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  folder.path = path;
  return folder.fd >= 0;
}

bool OpenListingChild(const ListingFolder& parent, const std::string& name, ListingFolder& child) {
  child.fd = OpenFolderAt(parent.fd, name);
  child.path = JoinSystemPath(parent.path, name);
  return child.fd >= 0;
}

bool ListingSelf(const ListingFolder& folder, ListingFacts& self) {
  struct stat st;
  if (fstat(folder.fd, &st) != 0) return false;
  self = FactsOf(st);
  return true;
}

bool ListingParent(const ListingFolder& folder, ListingFacts& parent) {
  struct stat st;
  if (fstatat(folder.fd, "..", &st, 0) != 0) return false;
  parent = FactsOf(st);
  return true;
}

// The stream takes a duplicate: the handle stays for the subfolders.
bool OpenListingNames(ListingFolder& folder) {
  int own = fcntl(folder.fd, F_DUPFD_CLOEXEC, 0);
  DIR* dir = own >= 0 ? fdopendir(own) : nullptr;
  if (!dir) {
    if (own >= 0) close(own);
    return false;
  }
  folder.stream = dir;
  return true;
}

// One entry named exactly is looked up alone: the panel lists a written
// file again this way, and reading all the names of a large folder for it
// cost as much as listing the folder.
int ReadListingNames(ListingFolder& folder, const std::string* exactName,
                     const std::function<std::int64_t(const char* raw, unsigned char says)>& take) {
  DIR* dir = static_cast<DIR*>(folder.stream);
  bool exactLooked = false;
  for (;;) {
    errno = 0;
    struct stat exact;
    dirent* item = exactName ? nullptr : readdir(dir);
    if (exactName && (exactLooked || fstatat(folder.fd, exactName->c_str(), &exact, AT_SYMLINK_NOFOLLOW) != 0)) {
      errno = 0;  // an entry gone meanwhile is not found, as among the names
      break;
    }
    if (!exactName && !item) break;
    exactLooked = true;
    const char* raw = exactName ? exactName->c_str() : item->d_name;
    if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0'))) continue;
    unsigned char type = exactName ? static_cast<unsigned char>(S_ISDIR(exact.st_mode)   ? DT_DIR
                                                                : S_ISREG(exact.st_mode) ? DT_REG
                                                                                         : DT_UNKNOWN)
                                   : item->d_type;
    take(raw, type == DT_DIR ? NAME_SAYS_DIR : type == DT_REG ? NAME_SAYS_FILE : 0);
  }
  return errno;
}

// A tree is walked name by name, so that a stop comes between two.
int ExamineListedName(ListingFolder& folder, const ListingNames& names, std::size_t i, ListingFacts& facts) {
  std::vector<Examined>& examined = Piece(folder);
  if (i == 0) {
    folder.examineAhead = folder.sharedExamining && names.starts.size() >= SHARED_EXAMINING_NAMES;
    folder.examinedFrom = 0;
    examined.clear();
  }
  struct stat st;
  std::int64_t birth = 0;
  int failed = 0;
  if (folder.examineAhead && i == folder.examinedFrom + examined.size()) {
    folder.examinedFrom = i;
    folder.examineAhead = ExamineAhead(folder.fd, names, i, examined);
  }
  if (folder.examineAhead) {
    st = StatOf(examined[i - folder.examinedFrom]);
    birth = examined[i - folder.examinedFrom].birth;
    failed = examined[i - folder.examinedFrom].error;
  } else {
    failed = ExamineEntry(folder.fd, StoredAt(names.text, names.starts[i]), st, birth) == 0 ? 0 : errno;
  }
  if (failed != 0) return failed;
  facts = FactsOf(st);
  facts.birth = birth;
  return 0;
}

bool FollowListedLink(const ListingFolder& folder, const char* raw, ListingFacts& facts) {
  struct stat target;
  if (fstatat(folder.fd, raw, &target, 0) != 0) return false;
  facts = FactsOf(target);
  return true;
}

std::string ListingAttributePrefix(const ListingFolder& folder, const ListingFacts& self, bool current) {
  struct stat here;
  bool inCurrent = current && stat(".", &here) == 0 && static_cast<std::uint64_t>(here.st_dev) == self.device &&
                   static_cast<std::uint64_t>(here.st_ino) == self.inode;
  return inCurrent ? "" : HandlePath(folder.fd, folder.path, "");
}

void DoneExamining(ListingFolder& folder) {
  if (folder.stream) closedir(static_cast<DIR*>(folder.stream));
  folder.stream = nullptr;
  delete static_cast<std::vector<Examined>*>(folder.examined);
  folder.examined = nullptr;
}

void CloseListingFolder(ListingFolder& folder) {
  DoneExamining(folder);
  if (folder.fd >= 0) close(folder.fd);
  folder.fd = -1;
}

void LocalTimeOf(std::int64_t seconds, struct tm& local) {
  time_t moment = static_cast<time_t>(seconds);
  localtime_r(&moment, &local);
}
