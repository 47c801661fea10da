// The folder temp stands for when the user set none: one private to the
// user, so that no other user can plant a batch the program runs, an answer
// it reads back, or a link its redirections follow. Candidates, in order:
// $TMPDIR itself, "zavro-<uid>" in $TMPDIR (or /tmp), $XDG_RUNTIME_DIR/zavro
// and ~/.cache/zavro; the first that lies on a drive and passes the check
// serves. One that fails is passed over, so a squatted /tmp/zavro-<uid>
// cannot keep the program from starting.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/files/paths.h"
#include "platform/files/system.h"

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0] == '/' ? value : "";
}

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? resolved : "";
}

bool OnADrive(const std::string& realFolder) {
  std::string win;
  return !realFolder.empty() && ToWindowsPath(realFolder, win);
}

// A folder of the user's own that the user can write in and nobody else
// can. A link is not followed: whoever may change the link could point it
// elsewhere later.
bool PrivateFolder(const std::string& folder) {
  struct stat info;
  return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 && access(folder.c_str(), W_OK | X_OK) == 0;
}

// "zavro" or "zavro-<uid>" in parent, made with mode 0700 when it is
// missing; a folder of that name that fails the check is left as it is.
std::string OwnFolderIn(const std::string& parent, const std::string& name) {
  std::string realParent = RealPath(parent);
  tempChoice.tried += (tempChoice.tried.empty() ? "" : ", ") + parent + "/" + name;
  if (!OnADrive(realParent)) return "";
  std::string folder = (realParent == "/" ? "" : realParent) + "/" + name;
  mkdir(folder.c_str(), 0700);
  return PrivateFolder(folder) ? folder : "";
}

}  // namespace

void ChooseTempFolder() {
  std::string tmpdir = Variable("TMPDIR");
  std::string runtime = Variable("XDG_RUNTIME_DIR");
  std::string home = Variable("HOME");
  std::string inputs = tmpdir + '\n' + runtime + '\n' + home + '\n' + std::to_string(geteuid());
  if (tempChoice.made && tempChoice.inputs == inputs) return;
  tempChoice = TempChoice{true, inputs, "", ""};
  if (!tmpdir.empty()) {
    tempChoice.tried = tmpdir;
    std::string real = RealPath(tmpdir);
    if (OnADrive(real) && PrivateFolder(real)) {
      tempChoice.folder = real;
      return;
    }
  }
  tempChoice.folder = OwnFolderIn(tmpdir.empty() ? "/tmp" : tmpdir, "zavro-" + std::to_string(geteuid()));
  if (tempChoice.folder.empty() && !runtime.empty()) tempChoice.folder = OwnFolderIn(runtime, "zavro");
  if (tempChoice.folder.empty() && !home.empty()) {
    if (OnADrive(RealPath(home))) mkdir((home + "/.cache").c_str(), 0700);
    tempChoice.folder = OwnFolderIn(home + "/.cache", "zavro");
  }
}

std::string PrivateFolderProblem(const std::string& folder) {
  struct stat info;
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return "bestaat niet of is geen map";
  if (!OnADrive(RealPath(folder))) return "ligt buiten alle stations";
  if (info.st_uid != geteuid()) return "is niet van u";
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "is ook voor anderen beschrijfbaar";
  if (access(folder.c_str(), W_OK | X_OK) != 0) return "is niet beschrijfbaar";
  return "";
}
