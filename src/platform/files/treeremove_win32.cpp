// rd /s on Win32, and the removal of a moved source: the tree removed
// entry by entry over the folder walk (folderwalk.h), never into a link
// or junction, which goes as itself; read-only is cleared before an entry
// goes, and a folder another volume is mounted on stays, with what it
// holds.
#include "platform/files/system_win32.h"

#include <cerrno>
#include <string>
#include <vector>

#include "platform/files/folderwalk.h"
#include "platform/files/folderwatch_win32.h"
#include "platform/files/paths.h"
#include "platform/files/treecopy_parts.h"
#include "platform/interp/builtin_support.h"
#include "platform/interp/progress.h"

namespace {

bool IsVolumeMountPoint(const std::string& systemPath) {
  wchar_t volume[64];
  std::wstring path = ToWide(systemPath) + L"\\";
  return GetVolumeNameForVolumeMountPointW(path.c_str(), volume, 64) != 0;
}

void ClearReadOnly(const std::wstring& path, DWORD bits) {
  if (bits & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), bits & ~FILE_ATTRIBUTE_READONLY);
}

// An entry that is no folder to walk into: a file, a link or a junction
// (the link itself goes). counted: rd's own progress counts it.
bool RemoveItself(const std::string& path, bool counted) {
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
    ReportMountStays(path);
    return false;
  }
  if (!folderEntry && LinkSeenAsFile(path)) {
    ReportFailure(path, EACCES);
    return false;
  }
  ClearReadOnly(wide, bits);
  if (folderEntry ? RemoveDirectoryW(wide.c_str()) : DeleteFileW(wide.c_str())) {
    if (counted) WorkFileDone();
    return true;
  }
  DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND) return true;
  ReportFailure(path, ErrnoFromWin32(error));
  return false;
}

// A moved source: what the job copied, for its files (nullptr for rd /s),
// and where the copy of the entry at hand is.
struct Moved {
  const TreeCopy* job;
  std::string copy;
};

// The change time is not compared: removing one name of a file with
// several (hard links) changes it for the others.
bool Unchanged(const CopiedFile& copied, const BY_HANDLE_FILE_INFORMATION& now) {
  std::int64_t size = static_cast<std::int64_t>((static_cast<std::uint64_t>(now.nFileSizeHigh) << 32) | now.nFileSizeLow);
  return size == copied.size && FileTimeNanoseconds(now.ftLastWriteTime) == copied.modified;
}

// The copy of a file that stays at its source goes again, but only when the
// entry there is still the copy this job made.
void DropCopy(const CopiedFile* copied, const std::string& copyPath) {
  if (!copied) return;
  FileIdentity now;
  DWORD bits = 0;
  HANDLE entry = OpenEntryItself(copyPath);
  if (entry == INVALID_HANDLE_VALUE) return;
  bool same = IdentityOf(entry, now, bits) && now.device == copied->copy.device && now.inode == copied->copy.inode;
  CloseHandle(entry);
  if (!same) return;
  ClearReadOnly(LongPath(copyPath), bits);
  DeleteFileW(LongPath(copyPath).c_str());
}

// Only the file that was copied goes; one written, replaced or added since
// stays, and its copy (if any) goes instead. Anything else the move did not
// copy (a link or junction) stays too.
bool RemoveMovedFile(const Moved& moved, const std::string& path) {
  HANDLE entry = OpenEntryItself(path);
  if (entry == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
    ReportFailure(path, ErrnoFromWin32(error));
    return false;
  }
  FileIdentity identity;
  DWORD bits = 0;
  BY_HANDLE_FILE_INFORMATION now;
  bool known = IdentityOf(entry, identity, bits) && GetFileInformationByHandle(entry, &now);
  CloseHandle(entry);
  if (!known) {
    ReportFailure(path, ErrnoFromWin32(GetLastError()));
    return false;
  }
  if (bits & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  auto found = moved.job->copied.find(identity);
  const CopiedFile* copied = found == moved.job->copied.end() ? nullptr : &found->second;
  if (!copied && moved.job->stopped) return false;  // not reached before the stop: it stays
  if (!copied || !Unchanged(*copied, now)) {
    DropCopy(copied, moved.copy);
    ReportChangedSinceMoved(path);
    return false;
  }
  return RemoveItself(path, false);
}

// The entry at path, inside parent (nullptr for the top, opened by path),
// of the kind the folder's listing told.
bool RemoveAt(const WalkFolder* parent, const std::string& path, WalkKind kind, const Moved& moved) {
  std::string name = BaseName(path);
  // A removal stopped by the user keeps what it has not reached; a moved
  // source is removed as far as it was copied, stopped or not.
  if (!moved.job && !WorkOn(name.c_str())) return false;
  if (kind != WALK_FOLDER) return moved.job ? RemoveMovedFile(moved, path) : RemoveItself(path, true);
  WalkFolder folder;
  if (!OpenWalkFolder(parent, parent ? name : path, folder)) {
    if (errno == ENOENT) return true;
    if (errno == ELOOP) return moved.job ? false : RemoveItself(path, true);  // a junction now: it goes as itself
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
  for (const WalkItem& item : items) {
    Moved inside{moved.job, moved.job ? JoinSystemPath(moved.copy, item.name) : ""};
    whole = RemoveAt(&folder, JoinSystemPath(path, item.name), item.kind, inside) && whole;
  }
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

// Nothing of the program holds a folder about to go open: a handle there
// would leave it in place after its removal, and Windows removes no
// process's current folder.
bool RemoveTree(const std::string& systemPath) {
  ReleaseWatchesWithin(systemPath);
  WalkFacts top;
  if (!ExamineWalkPath(systemPath, top)) {
    ReportFailure(systemPath, errno);
    return false;
  }
  std::wstring left = LeaveFolderWithin(systemPath);
  bool whole = RemoveAt(nullptr, systemPath, top.kind, Moved{nullptr, ""});
  ReturnToFolder(left);
  if (WorkStopped()) InterpError(StoppedText(WorkFilesDone(), "gewist", "deleted"));
  return whole;
}

bool RemoveMovedSource(const TreeCopy& job, const std::string& srcPath, const std::string& dstPath) {
  ReleaseWatchesWithin(srcPath);
  WalkFacts top;
  if (!ExamineWalkPath(srcPath, top)) {
    ReportFailure(srcPath, errno);
    return false;
  }
  std::wstring left = LeaveFolderWithin(srcPath);
  bool whole = RemoveAt(nullptr, srcPath, top.kind, Moved{&job, dstPath});
  ReturnToFolder(left);
  return whole;
}
