// The names in a folder and the home folder, for completing a typed path,
// through the path layer: the drive map, exact names, "\\?\" paths.
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/files/system_win32.h"

bool ListFolderNames(const std::string& folder, std::vector<FolderEntryName>& entries) {
  entries.clear();
  std::string system;
  if (!ResolveExisting(folder.empty() ? "." : folder, system)) return false;
  if (system.back() != '\\') system += '\\';
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(LongPath(system + "*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                   nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    std::string name = FromWide(found.cFileName);
    if (name == "." || name == "..") continue;
    entries.push_back({ShownName(name), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return true;
}

std::string HomeFolder() {
  wchar_t home[MAX_PATH];
  DWORD length = GetEnvironmentVariableW(L"USERPROFILE", home, MAX_PATH);
  std::string shown;
  if (length == 0 || length >= MAX_PATH || !ToWindowsPath(FromWide(home), shown)) return "";
  return shown;
}
