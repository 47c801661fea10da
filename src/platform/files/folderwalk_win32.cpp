// The walk on Win32: FindFirstFileExW inside each folder's \\?\ path, whose
// answers carry every entry's kind and size, and a handle held open on
// each folder of the walk for its identity (and so that it stays that
// folder while the walk is in it). A reparse point (a link, a junction, a
// volume mount point) is never entered.
#include "platform/files/folderwalk.h"

#include "platform/files/system_win32.h"

#include <cerrno>

#include "platform/files/paths.h"

namespace {

// The order matters: a junction has the directory bit too, and testing that first would make it a
// folder to walk into.
WalkKind KindOfBits(DWORD bits) {
  if (bits & FILE_ATTRIBUTE_REPARSE_POINT) return WALK_OTHER;
  if (bits & FILE_ATTRIBUTE_DIRECTORY) return WALK_FOLDER;
  if (bits & FILE_ATTRIBUTE_DEVICE) return WALK_OTHER;
  return WALK_FILE;
}

// The high half is widened before the shift, as a 32-bit value cannot be shifted by 32: high 1,
// low 5 gives 4294967301.
std::uint64_t SizeOf(DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; }

}  // namespace

bool ExamineWalkPath(const std::string& path, WalkFacts& facts) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!EntryFacts(path, data)) {
    errno = ErrnoFromWin32(GetLastError());
    return false;
  }
  // The attribute data names no volume, so device stays 0 here; ExamineWalkItem fills it in for
  // entries the listing examined.
  facts = WalkFacts();
  facts.kind = KindOfBits(data.dwFileAttributes);
  facts.size = facts.kind == WALK_FILE ? SizeOf(data.nFileSizeHigh, data.nFileSizeLow) : 0;
  return true;
}

bool OpenWalkFolder(const WalkFolder* parent, const std::string& name, WalkFolder& folder) {
  std::string path = parent ? JoinSystemPath(parent->path, name) : name;
  // The entry is opened first and judged by its handle afterwards, so it cannot be swapped for a
  // link between check and use. The top folder is held to the same rule as those below it.
  HANDLE handle = OpenEntryItself(path);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = ErrnoFromWin32(GetLastError());
    return false;
  }
  FileIdentity identity;
  DWORD bits = 0;
  if (!IdentityOf(handle, identity, bits) || !(bits & FILE_ATTRIBUTE_DIRECTORY) ||
      (bits & FILE_ATTRIBUTE_REPARSE_POINT)) {
    errno = (bits & FILE_ATTRIBUTE_REPARSE_POINT) ? ELOOP : ENOTDIR;
    CloseHandle(handle);
    return false;
  }
  // As on POSIX, a handle folder already held is not closed here. The path is kept because
  // searches and child opens on Win32 start from it.
  folder = WalkFolder();
  folder.handle = handle;
  folder.path = path;
  folder.identity = identity;
  return true;
}

bool ReadWalkFolder(WalkFolder& folder, std::vector<WalkItem>& items) {
  WIN32_FIND_DATAW found;
  // FindExInfoBasic leaves out the short names, which nothing here reads, and the large fetch asks
  // for bigger batches per query.
  HANDLE search = FindFirstFileExW(LongPath(JoinSystemPath(folder.path, "*")).c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // The root of an empty drive has no dot entries, so finding nothing means an empty folder, not
    // a failure.
    if (error == ERROR_FILE_NOT_FOUND) return true;  // not even "." and ".."
    errno = ErrnoFromWin32(error);
    return false;
  }
  do {
    const wchar_t* name = found.cFileName;
    if (name[0] == L'.' && (!name[1] || (name[1] == L'.' && !name[2]))) continue;
    WalkItem item;
    item.name = FromWide(name);
    item.kind = KindOfBits(found.dwFileAttributes);
    // Marks kind and size as already known, which spares ExamineWalkItem a lookup for each entry.
    item.examined = true;
    item.attributes = found.dwFileAttributes;
    item.size = item.kind == WALK_FILE ? SizeOf(found.nFileSizeHigh, found.nFileSizeLow) : 0;
    items.push_back(std::move(item));
  } while (FindNextFileW(search, &found));
  // FindNextFileW returns false at the end and on an error alike; the code must be read before
  // FindClose can replace it. On an error the entries found so far stay in items.
  DWORD error = GetLastError();
  FindClose(search);
  if (error == ERROR_NO_MORE_FILES) return true;
  errno = ErrnoFromWin32(error);
  return false;
}

bool ExamineWalkItem(const WalkFolder& folder, const WalkItem& item, WalkFacts& facts) {
  if (!item.examined) return ExamineWalkPath(JoinSystemPath(folder.path, item.name), facts);
  facts = WalkFacts();
  facts.kind = item.kind;
  facts.size = item.size;
  // Taken from the folder: another volume is entered only through a reparse point, which the walk
  // refuses, so an entry's device never differs from its folder's here.
  facts.device = folder.identity.device;
  return true;
}

void CloseWalkFolder(WalkFolder& folder) {
  if (folder.handle) CloseHandle(static_cast<HANDLE>(folder.handle));
  // Cleared so that closing again does nothing.
  folder.handle = nullptr;
}
