// rd /s on Win32: the tree removed entry by entry over the folder walk
// (folderwalk.h), never into a link or junction, which goes as itself;
// read-only is cleared before an entry goes, and a folder another volume
// is mounted on stays, with what it holds.
#include "platform/files/system_win32.h"

#include <cerrno>
#include <string>
#include <vector>

#include "platform/files/folderwalk.h"
#include "platform/files/paths.h"
#include "platform/interp/builtin_support.h"
#include "platform/interp/progress.h"

namespace {

void ReportFailure(const std::string& path, int error) { InterpError(ShownPath(path) + " - " + ErrorText(error)); }

bool IsVolumeMountPoint(const std::string& systemPath) {
  wchar_t volume[64];
  std::wstring path = ToWide(systemPath) + L"\\";
  return GetVolumeNameForVolumeMountPointW(path.c_str(), volume, 64) != 0;
}

void ClearReadOnly(const std::wstring& path, DWORD bits) {
  if (bits & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), bits & ~FILE_ATTRIBUTE_READONLY);
}

// An entry that is no folder to walk into: a file, a link or a junction
// (the link itself goes).
bool RemoveItself(const std::string& path) {
  std::wstring wide = LongPath(path);
  DWORD bits = GetFileAttributesW(wide.c_str());
  if (bits == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
    ReportFailure(path, ErrnoFromWin32(error));
    return false;
  }
  bool folderEntry = (bits & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (folderEntry && IsVolumeMountPoint(path)) {
    InterpError(ShownPath(path) + " - " +
                Say("Hier is een ander volume gekoppeld; de map blijft staan.",
                    "Another volume is mounted here; the folder stays."));
    return false;
  }
  ClearReadOnly(wide, bits);
  if (folderEntry ? RemoveDirectoryW(wide.c_str()) : DeleteFileW(wide.c_str())) {
    WorkFileDone();
    return true;
  }
  DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND) return true;
  ReportFailure(path, ErrnoFromWin32(error));
  return false;
}

// The entry at path, inside parent (nullptr for the top, opened by path),
// of the kind the folder's listing told.
bool RemoveAt(const WalkFolder* parent, const std::string& path, WalkKind kind) {
  std::string name = BaseName(path);
  // A removal stopped by the user keeps what it has not reached.
  if (!WorkOn(name.c_str())) return false;
  if (kind != WALK_FOLDER) return RemoveItself(path);
  WalkFolder folder;
  if (!OpenWalkFolder(parent, parent ? name : path, folder)) {
    if (errno == ENOENT) return true;
    if (errno == ELOOP) return RemoveItself(path);  // a junction now: it goes as itself
    ReportFailure(path, errno);
    return false;
  }
  std::vector<WalkItem> items;
  if (!ReadWalkFolder(folder, items)) {
    ReportFailure(path, errno);
    CloseWalkFolder(folder);
    return false;
  }
  bool whole = true;
  for (const WalkItem& item : items) whole = RemoveAt(&folder, JoinSystemPath(path, item.name), item.kind) && whole;
  CloseWalkFolder(folder);
  if (!whole) return false;
  std::wstring wide = LongPath(path);
  ClearReadOnly(wide, GetFileAttributesW(wide.c_str()));
  if (RemoveDirectoryW(wide.c_str())) return true;
  DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND) return true;
  ReportFailure(path, ErrnoFromWin32(error));
  return false;
}

}  // namespace

bool RemoveTree(const std::string& posixPath) {
  WalkFacts top;
  if (!ExamineWalkPath(posixPath, top)) {
    ReportFailure(posixPath, errno);
    return false;
  }
  bool whole = RemoveAt(nullptr, posixPath, top.kind);
  if (WorkStopped()) InterpError(StoppedText(WorkFilesDone(), "gewist", "deleted"));
  return whole;
}
