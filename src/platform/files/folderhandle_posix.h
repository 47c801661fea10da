// Internal to the POSIX file services: folders held by descriptor, so that
// a walk goes from folder to folder by handle and never through a link.
//
//     Handle folder(OpenFolderAt(parent.fd, "Foto"));
//     std::vector<FolderItem> items;
//     if (folder.fd >= 0 && ReadFolder(folder.fd, items)) ...
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

// A descriptor that is closed when it goes out of scope, so that a walk
// left early (or a question unwound by a test's key script) leaves none open.
struct Handle {
  int fd = -1;
  Handle() = default;
  explicit Handle(int descriptor) : fd(descriptor) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (fd >= 0) close(fd);
  }
};

// Opens the folder name inside the open folder parentFd without following a
// link; -1 with errno set.
int OpenFolderAt(int parentFd, const std::string& name);
// An entry of a folder as its directory entry gives it: the name and the
// kind (DT_DIR, DT_REG, DT_LNK, ... or DT_UNKNOWN).
struct FolderItem {
  std::string name;
  unsigned char type;
};
// The entries of an open folder, "." and ".." left out; false with errno
// set when the folder cannot be read to its end.
bool ReadFolder(int folderFd, std::vector<FolderItem>& items);
// A path for the calls that take only paths (extended attributes), naming
// the entry of an open folder however deep that folder lies; folderPath is
// used where the system offers no such names.
std::string HandlePath(int folderFd, const std::string& folderPath, const std::string& name);
// True when the folder name (entry its lstat) in the open folder parentFd is
// the root of another mount than the folder holding it: a removal stops
// there, since the files beyond belong to another file system.
bool IsMountRoot(int parentFd, const std::string& name, const struct stat& entry);
