// The scratch files of the tree copy on Win32: this host's tag, and the
// sweep of those a killed copy left. Apart from the engine, so that the
// file services (which sweep the folders the program uses at start) need
// no more of it.
#include "platform/files/system_win32.h"

#include <string>
#include <vector>

#include "platform/files/paths.h"
#include "platform/files/treecopy.h"
#include "platform/files/treecopy_parts.h"

const std::string& ThisHostTag() {
  static const std::string tag = [] {
    wchar_t name[256];
    DWORD size = 256;
    std::string text = GetComputerNameExW(ComputerNameDnsHostname, name, &size) ? FromWide(name) : "";
    return ScratchHostTag(text);
  }();
  return tag;
}

bool DeleteScratchFile(const std::string& path) {
  std::wstring wide = LongPath(path);
  DWORD bits = GetFileAttributesW(wide.c_str());
  if (bits != INVALID_FILE_ATTRIBUTES && (bits & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesW(wide.c_str(), bits & ~FILE_ATTRIBUTE_READONLY);
  return DeleteFileW(wide.c_str()) != 0;
}

// Only files of this host whose process is gone; a live copy's are never
// taken.
void RemoveDeadScratchFiles(const std::string& systemFolder) {
  std::string mine = SCRATCH_PREFIX + ThisHostTag() + "~";
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(LongPath(JoinSystemPath(systemFolder, mine + "*")).c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> dead;
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    std::string name = FromWide(found.cFileName);
    unsigned long owner = ScratchOwner(name, ThisHostTag());
    if (owner != 0 && ProcessGone(owner)) dead.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  for (const std::string& name : dead) DeleteScratchFile(JoinSystemPath(systemFolder, name));
}
