// The names in a folder and the home folder, for completing a typed path.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/paths.h"

bool ListFolderNames(const std::string& folder, std::vector<FolderEntryName>& entries) {
  entries.clear();
  std::string posix;
  if (!ResolveExisting(folder.empty() ? "." : folder, posix)) return false;
  DIR* dir = opendir(posix.c_str());
  if (!dir) return false;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool isFolder = entry->d_type == DT_DIR;
    // A link counts as what it leads to, as dir lists it.
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat st;
      isFolder = stat((posix + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    entries.push_back({ShownName(name), isFolder});
  }
  closedir(dir);
  return true;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  std::string shown;
  if (!home || home[0] != '/' || !ToWindowsPath(home, shown)) return "";
  return shown;
}
