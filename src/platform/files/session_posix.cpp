#include "platform/files/session.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/files/system.h"
#include "platform/interp/interp.h"

namespace {

int heldLock = -1;              // descriptor of this copy's slot lock
std::string heldLockPath;       // its POSIX path
int goneLock = -1;              // descriptor of the lock of a gone copy's slot being cleared
std::string goneLockPath;       // its POSIX path

std::string LockFileName(char digit) { return std::string("Z") + digit + "105-0$.lck"; }

bool LockFilePosix(char digit, std::string& posix) { return ResolveForCreate(TempPath(LockFileName(digit)), posix); }

// The lock file may have been removed, and another made under its name,
// between an open and a lock; then the lock held guards nothing.
bool StillTheSameFile(int fd, const std::string& path) {
  struct stat opened, named;
  if (fstat(fd, &opened) != 0 || lstat(path.c_str(), &named) != 0) return false;
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// An exclusive lock on the file at path, taken without waiting; -1 when
// another open of it holds one or path names something else by then.
// madeAnew tells whether there was no file at path to open.
int LockFileAt(const std::string& path, bool& madeAnew) {
  const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  int fd = open(path.c_str(), flags);
  madeAnew = fd < 0 && errno == ENOENT;
  if (madeAnew) fd = open(path.c_str(), flags | O_CREAT, 0600);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !StillTheSameFile(fd, path)) {
    close(fd);
    return -1;
  }
  return fd;
}

// True when some process still holds a lock on a file that was removed
// from path (a temp cleaner took it while its copy ran): the kernel lists
// the lock's holder, and the holder's descriptor still names the path.
bool HeldAfterRemoval(const std::string& path) {
  std::ifstream locks("/proc/locks");
  std::string line;
  const std::string removed = path + " (deleted)";
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, pid;
    fields >> number >> kind;
    if (kind == "->") fields >> kind;  // a waiter, listed under the holder
    fields >> mode >> access >> pid;
    if (kind != "FLOCK" || access != "WRITE") continue;
    std::string fdFolder = "/proc/" + pid + "/fd";
    DIR* fds = opendir(fdFolder.c_str());
    if (!fds) continue;
    bool found = false;
    while (dirent* entry = readdir(fds)) {
      char target[PATH_MAX];
      ssize_t length = readlink((fdFolder + "/" + entry->d_name).c_str(), target, sizeof target);
      if (length > 0 && removed.compare(0, std::string::npos, target, static_cast<std::size_t>(length)) == 0) {
        found = true;
        break;
      }
    }
    closedir(fds);
    if (found) return true;
  }
  return false;
}

// Single quotes keep everything in the path from being run. A quote or a
// backslash is written outside them, escaped by a backslash, so that sh,
// bash, zsh and fish all read the line the same way (fish's single quotes
// would take a backslash as an escape).
std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else if (c == '\\') {
      quoted += "'\\\\'";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// The file the shell function made for the cd and named in ZAVRO_CD_FILE:
// written only when it is a regular file of the user's own, so that a
// variable pointing elsewhere cannot make the program replace another file.
void WriteCdFile(const std::string& line) {
  const char* named = std::getenv("ZAVRO_CD_FILE");
  if (named == nullptr || named[0] != '/') return;
  struct stat info;
  if (lstat(named, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) return;
  ReplaceWhole(named, line);
}

bool OnSomeDrive(const std::string& posixFolder) {
  char resolved[PATH_MAX];
  std::string path = realpath(posixFolder.c_str(), resolved) ? resolved : posixFolder;
  std::string win;
  return ToWindowsPath(path, win);
}

// The lock of slot digit when no running copy holds it: its descriptor
// (and path), else -1.
int LockFreeSlot(char digit, std::string& path) {
  if (!LockFilePosix(digit, path)) return -1;
  for (int attempt = 0; attempt < 3; ++attempt) {
    bool madeAnew = false;
    int fd = LockFileAt(path, madeAnew);
    if (fd < 0) continue;
    // Only a lock file that was not there can have been taken from a copy
    // that still runs: one that is there and now locked by us was held by
    // nobody. The kernel's list of locks, which costs tens of milliseconds
    // to read, is read for that case alone.
    if (madeAnew && HeldAfterRemoval(path)) {
      // The file made goes again, so that the next copy to start makes it
      // anew too and asks the kernel as well; the copy that holds the
      // removed one makes it when it next looks (KeepSlotLock).
      if (StillTheSameFile(fd, path)) unlink(path.c_str());
      close(fd);
      return -1;
    }
    return fd;
  }
  return -1;
}

// Why the temp folder that went while the copy ran cannot be made again;
// "" while the slot serves.
std::string lostSlotProblem;

// The temp folder, and any folder above it that went with it, made again
// (each private to the user, mode 0700), and then held to the checks of the
// start: a folder someone else made under the name meanwhile, or one that
// others may write in, is not taken. False, with lostSlotProblem said,
// when it cannot serve.
bool TempFolderMadeAgain(const std::string& folder) {
  struct stat info;
  if (lstat(folder.c_str(), &info) != 0 && errno == ENOENT) {
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
      std::string part = folder.substr(0, slash);
      if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) break;
      if (slash == std::string::npos) break;
    }
  }
  int madeError = errno;
  std::string problem = PrivateFolderProblem(folder);
  if (problem.empty()) return true;
  bool missing = lstat(folder.c_str(), &info) != 0;
  if (EnglishOutput()) {
    lostSlotProblem = "zavro: the folder for temporary files (" + folder + ") was removed while zavro ran, and " +
                      (missing ? "cannot be made again (" + std::string(std::strerror(madeError)) + ")"
                               : "what stands there now is not a folder of yours that only you can write in") +
                      ".";
  } else {
    lostSlotProblem = "zavro: de map voor tijdelijke bestanden (" + folder + ") is weggehaald terwijl zavro liep, en " +
                      (missing ? "kan niet opnieuw worden gemaakt (" + std::string(std::strerror(madeError)) + ")"
                               : "wat er nu staat " + problem) +
                      ".";
  }
  return false;
}

// The lock file stays (empty, in the user's private temp folder): the next
// copy to take the slot finds it there and locks it as it is, with no need
// to ask the kernel who else may hold a lock; only a lock file that is
// missing is that question.
void Unlock(int& fd, std::string& path) {
  if (fd < 0) return;
  close(fd);
  fd = -1;
  path.clear();
}

}  // namespace

bool LockSlot(char digit) {
  ReleaseSlot();
  lostSlotProblem.clear();
  heldLock = LockFreeSlot(digit, heldLockPath);
  if (heldLock < 0) heldLockPath.clear();
  return heldLock >= 0;
}

bool SlotLockFileThere(char digit) {
  // Looked up by its exact name, without the search for another spelling
  // that making a name takes (a read of the temp folder each): a lock file
  // spelled otherwise is still found when the slot is tried. The answer only
  // orders the slots to try, so the temp folder is found once for all ten.
  const std::string& folder = TempFolderFound();
  struct stat info;
  return !folder.empty() && lstat((folder + "/" + LockFileName(digit)).c_str(), &info) == 0;
}

bool LockGoneSlot(char digit) {
  ReleaseGoneSlot();
  goneLock = LockFreeSlot(digit, goneLockPath);
  if (goneLock < 0) goneLockPath.clear();
  return goneLock >= 0;
}

void ReleaseGoneSlot() { Unlock(goneLock, goneLockPath); }

void KeepSlotLock() {
  if (heldLock < 0 || StillTheSameFile(heldLock, heldLockPath)) return;
  // No lock file can be made in a temp folder that is gone, and each name
  // of a slot file would wait out every try below: a queue of keys froze
  // the program for minutes. The folder is made again first.
  if (!lostSlotProblem.empty() || !TempFolderMadeAgain(heldLockPath.substr(0, heldLockPath.rfind('/')))) return;
  // The old lock is kept until the new one is taken, so that a copy
  // starting meanwhile still sees the slot held. It may hold the new file
  // for a moment while it finds that out.
  for (int attempt = 0; attempt < 200; ++attempt) {
    bool madeAnew = false;
    int fd = LockFileAt(heldLockPath, madeAnew);
    if (fd >= 0) {
      close(heldLock);
      heldLock = fd;
      return;
    }
    usleep(1000);
  }
}

void ReleaseSlot() { Unlock(heldLock, heldLockPath); }

std::string LostSlotProblem() { return lostSlotProblem; }

void WriteShellCompanion(const std::string& winFolder) {
  std::string line;
  std::string posixFolder;
  if (!winFolder.empty() && ResolveExisting(winFolder, posixFolder)) {
    line = "cd -- " + ShellQuote(posixFolder) + "\n";
  }
  ReplaceFile(TempPath("ZV105-0$.sh"), "# left by zavro for the shell that started it\n" + line);
  if (!line.empty()) WriteCdFile(line);
}

const char* const TEMP_VARIABLE = "TMPDIR";

std::string SettingsFolderProblem() {
  std::string value;
  if (!UserVariable("appdata", value)) {
    std::string folder = ConfigFolderPosix();
    if (!OnSomeDrive(folder)) {
      return "zavro: de map voor de instellingen (" + folder +
             ") ligt buiten alle stations; zet XDG_CONFIG_HOME of ZAVRO_DRIVES anders.";
    }
  }
  return "";
}

bool MakeSettingsFolder() {
  std::string posix;
  if (!SettingsFolderPosix(posix)) return false;
  if (posix.empty() || posix[0] != '/') return false;
  if (IsFolder(posix)) return true;
  // Each missing folder from the top down; one that is there (or made by
  // another copy meanwhile) is passed.
  for (std::size_t slash = posix.find('/', 1);; slash = posix.find('/', slash + 1)) {
    std::string part = posix.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  return IsFolder(posix);
}

bool ChangeToPosixFolder(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  std::string posix = Cp850ToUtf8(path);
  std::string win;
  return IsFolder(posix) && ToWindowsPath(posix, win) && ChangeFolder(win);
}

bool CurrentFolderOutsideDrives() {
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return true;
  std::string win;
  return !ToWindowsPath(cwd, win);
}
