// The user's trash as freedesktop.org lays it out for every desktop,
// so that the desktop's tools (gio trash --restore, trash-restore) put an
// entry back: a trash folder holds "files", with the entry under a name free
// there, and "info", with NAME.trashinfo giving its original path and the
// time it went. An entry only ever moves by rename within its own file
// system: the home trash ($XDG_DATA_HOME/Trash) takes what lies on the home
// trash's file system; an entry on another goes to the trash in that file
// system's top folder, "$top/.Trash/$uid" where the administrator made a
// shared ".Trash" (a sticky folder, not a link), else "$top/.Trash-$uid".
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/files/files.h"
#include "platform/files/paths.h"

namespace {

// Names tried in a trash before the move gives up: NAME, NAME.2, NAME.3 ...
constexpr int FREE_NAME_TRIES = 10000;

std::string ParentOf(const std::string& posix) {
  std::size_t slash = posix.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : posix.substr(0, slash);
}

std::string NameOf(const std::string& posix) { return posix.substr(posix.find_last_of('/') + 1); }

// A folder of the user's own, made with mode 0700 where missing; never a
// link, never one another user could change.
bool PrivateFolder(const std::string& posix) {
  if (mkdir(posix.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  return lstat(posix.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 022) == 0;
}

// The device of the nearest folder of posix that exists.
bool DeviceOfNearest(std::string posix, dev_t& device) {
  struct stat st;
  while (stat(posix.c_str(), &st) != 0) {
    if (posix == "/") return false;
    posix = ParentOf(posix);
  }
  device = st.st_dev;
  return true;
}

std::string HomeTrash() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && dataHome[0] == '/') return std::string(dataHome) + "/Trash";
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return "";
  return std::string(home) + "/.local/share/Trash";
}

// The home trash's folders, made as needed: its parents with the usual
// mode, the trash itself private.
bool MakeHomeTrash(const std::string& trash) {
  std::string made;
  std::size_t from = 1;
  std::string parent = ParentOf(trash);
  while (from <= parent.size()) {
    std::size_t slash = parent.find('/', from);
    if (slash == std::string::npos) slash = parent.size();
    made = parent.substr(0, slash);
    if (mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return false;
    from = slash + 1;
  }
  return PrivateFolder(trash);
}

// The top folder of the file system that holds posix (a folder or entry
// whose parent lies on another device, or "/").
std::string TopFolderOf(const std::string& posix, dev_t device) {
  std::string top = posix;
  while (top != "/") {
    std::string parent = ParentOf(top);
    struct stat st;
    if (stat(parent.c_str(), &st) != 0 || st.st_dev != device) break;
    top = parent;
  }
  return top;
}

// The trash of a file system's top folder, made as needed: "" when neither
// the shared nor the user's own can serve.
std::string TopTrash(const std::string& top) {
  std::string base = top == "/" ? "" : top;
  std::string uid = std::to_string(geteuid());
  struct stat st;
  std::string shared = base + "/.Trash";
  if (lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) &&
      PrivateFolder(shared + "/" + uid)) {
    return shared + "/" + uid;
  }
  std::string own = base + "/.Trash-" + uid;
  return PrivateFolder(own) ? own : "";
}

// Bytes of a path as a URL's path writes them.
std::string Escaped(const std::string& path) {
  std::string escaped;
  for (unsigned char c : path) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      escaped += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      escaped += hex;
    }
  }
  return escaped;
}

std::string InfoText(const std::string& original) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  return "[Trash Info]\nPath=" + Escaped(original) + "\nDeletionDate=" + date + "\n";
}

// Claims a name in the trash by making its info file exclusively, then
// moves the entry there; the info file goes again when the move fails.
bool MoveInto(const std::string& trash, const std::string& posix) {
  if (!PrivateFolder(trash + "/files") || !PrivateFolder(trash + "/info")) return false;
  std::string name = NameOf(posix);
  std::string text = InfoText(posix);
  for (int n = 1; n <= FREE_NAME_TRIES; ++n) {
    std::string candidate = n == 1 ? name : name + "." + std::to_string(n);
    std::string info = trash + "/info/" + candidate + ".trashinfo";
    int fd = open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    bool written = WriteWhole(fd, text);
    written = close(fd) == 0 && written;
    std::string target = trash + "/files/" + candidate;
    struct stat st;
    bool free = lstat(target.c_str(), &st) != 0 && errno == ENOENT;
    if (written && free) {
      int moved = renameat2(AT_FDCWD, posix.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
      // A file system without the no-replace rename: the name was free a
      // moment ago, in a folder of the user's own.
      if (moved != 0 && errno == EINVAL) moved = rename(posix.c_str(), target.c_str());
      if (moved == 0) return true;
    }
    int failure = errno;
    unlink(info.c_str());
    if (!written || (free && failure != EEXIST)) return false;
  }
  return false;
}

}  // namespace

bool MoveToTrash(const std::string& path, std::string& shownTrash) {
  shownTrash.clear();
  std::string posix;
  if (IsNulDevice(path) || !ResolveExact(path, posix)) return false;
  struct stat st;
  if (lstat(posix.c_str(), &st) != 0) return false;
  std::string home = HomeTrash();
  std::string trash;
  dev_t homeDevice;
  bool inHome = !home.empty() && DeviceOfNearest(home, homeDevice) && homeDevice == st.st_dev;
  trash = inHome ? home : TopTrash(TopFolderOf(posix, st.st_dev));
  if (trash.empty() || (inHome && !MakeHomeTrash(home))) return false;
  if (!ToWindowsPath(trash, shownTrash)) shownTrash = Utf8ToCp850(trash);
  return MoveInto(trash, posix);
}
