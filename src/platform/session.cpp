#include "platform/session.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "platform/paths.h"

namespace {

int heldLock = -1;              // descriptor of this copy's slot lock
std::string heldLockPath;       // its POSIX path, removed on release

std::string LockFileName(char digit) { return std::string("Z") + digit + "105-0$.lck"; }

bool LockFilePosix(char digit, bool forCreate, std::string& posix) {
  std::string win = TempPath(LockFileName(digit));
  return forCreate ? ResolveForCreate(win, posix) : ResolveExisting(win, posix);
}

// The lock file may have been removed and made anew between our open and
// our lock; then the lock we hold guards nothing.
bool StillTheSameFile(int fd, const std::string& path) {
  struct stat opened, named;
  if (fstat(fd, &opened) != 0 || stat(path.c_str(), &named) != 0) return false;
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') quoted += "'\\''"; else quoted += c;
  }
  return quoted + "'";
}

bool OnSomeDrive(const std::string& posixFolder) {
  char resolved[PATH_MAX];
  std::string path = realpath(posixFolder.c_str(), resolved) ? resolved : posixFolder;
  std::string win;
  return ToWindowsPath(path, win);
}

}  // namespace

bool LockSlot(char digit) {
  ReleaseSlot();
  std::string path;
  if (!LockFilePosix(digit, true, path)) return false;
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      return false;
    }
    if (StillTheSameFile(fd, path)) {
      heldLock = fd;
      heldLockPath = path;
      return true;
    }
    close(fd);
  }
  return false;
}

bool SlotHeld(char digit) {
  std::string path;
  if (!LockFilePosix(digit, false, path)) return false;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);  // also drops the shared lock if we took it
  return held;
}

void ReleaseSlot() {
  if (heldLock < 0) return;
  // Removed while still locked, so no other copy can lock the old file after us.
  unlink(heldLockPath.c_str());
  close(heldLock);
  heldLock = -1;
  heldLockPath.clear();
}

void WriteShellCompanion(const std::string& winFolder) {
  std::string target;
  if (!ResolveForCreate(TempPath("ZV105-0$.sh"), target)) return;
  std::string text = "# left by zavro for the shell that started it\n";
  std::string posixFolder;
  if (!winFolder.empty() && ResolveExisting(winFolder, posixFolder)) {
    text += "cd -- " + ShellQuote(posixFolder) + "\n";
  }
  int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  WriteWhole(fd, text);
  close(fd);
}

std::string UnreachableFolderProblem() {
  std::string tempFolder = TempFolderPosix();
  std::string value;
  if (!UserVariable("temp", value)) {
    if (!OnSomeDrive(tempFolder)) {
      return "zavro: de map voor tijdelijke bestanden (" + tempFolder +
             ") ligt buiten alle stations; zet TMPDIR of ZAVRO_DRIVES anders.";
    }
  } else {
    tempFolder = GetEnv("temp");
  }
  // Without a temp folder it can write in, no slot can be claimed, and the
  // copy would end as silently as when ten copies run.
  std::string winTemp = GetEnv("temp");
  std::string posixTemp;
  struct stat info;
  if (winTemp.empty() || !ResolveExisting(winTemp, posixTemp) || stat(posixTemp.c_str(), &info) != 0 ||
      !S_ISDIR(info.st_mode) || access(posixTemp.c_str(), W_OK | X_OK) != 0) {
    return "zavro: de map voor tijdelijke bestanden (" + tempFolder +
           ") bestaat niet of is niet beschrijfbaar; zet TMPDIR anders.";
  }
  if (!UserVariable("appdata", value)) {
    std::string folder = ConfigFolderPosix();
    if (!OnSomeDrive(folder)) {
      return "zavro: de map voor de instellingen (" + folder +
             ") ligt buiten alle stations; zet XDG_CONFIG_HOME of ZAVRO_DRIVES anders.";
    }
  }
  return "";
}

bool CurrentFolderOutsideDrives() {
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return true;
  std::string win;
  return !ToWindowsPath(cwd, win);
}
