// The listing on Win32: the folder's handle, opened over its \\?\ path,
// gives names, attributes, sizes, times and ids together through
// GetFileInformationByHandleEx(FileIdBothDirectoryInfo), 64 KB at a time;
// examining an entry then only looks its facts up. An entry's identity is
// the volume serial, its file id and its creation time, as ReadFileIdentity
// gives it. A link or junction is followed only to show what it leads to.
#include "platform/files/folderlisting.h"

#include "platform/files/system_win32.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files/files.h"

namespace {

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD LISTING_ACCESS = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
// One call fills at most 65536 bytes, so a large folder takes several rounds of the loop in
// ReadListingNames.
constexpr std::size_t BATCH_BYTES = 1 << 16;

// Rounds down, also before 1970, where plain division would round toward zero: -1 ns gives -((1 +
// 999999999) / 1000000000) = -1, and -1500000000 ns gives -2, not -1.
std::int64_t Seconds(long long nanoseconds) {
  constexpr long long SECOND = 1000000000LL;
  return nanoseconds >= 0 ? nanoseconds / SECOND : -((-nanoseconds + SECOND - 1) / SECOND);
}

// The listing gives its times as LARGE_INTEGER, a handle's facts as FILETIME; passing both through
// FileTimeNanoseconds and the same rounding makes an entry's date equal whichever way it was read.
std::int64_t Seconds(const LARGE_INTEGER& time) {
  FILETIME file;
  file.dwLowDateTime = time.LowPart;
  file.dwHighDateTime = static_cast<DWORD>(time.HighPart);
  return Seconds(FileTimeNanoseconds(file));
}

// The facts of an entry from its attribute bits; a reparse point counts as
// a link, not as what it leads to.
void FillBits(ListingFacts& facts, DWORD bits) {
  facts.link = (bits & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  // Needs facts.link set first: a junction carries both the reparse and the directory bit, and
  // comes out as link true, folder false.
  facts.folder = !facts.link && (bits & FILE_ATTRIBUTE_DIRECTORY) != 0;
  facts.writable = !(bits & FILE_ATTRIBUTE_READONLY);
  facts.attributes =
      static_cast<int>(bits & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN));
}

// The facts of an open entry (a folder, or what a link leads to).
bool HandleFacts(HANDLE handle, ListingFacts& facts) {
  BY_HANDLE_FILE_INFORMATION info;
  FileIdentity identity;
  DWORD bits = 0;
  // Both queries must succeed before facts is touched, so a false return leaves the caller's facts
  // as they were.
  if (!GetFileInformationByHandle(handle, &info) || !IdentityOf(handle, identity, bits)) return false;
  facts = ListingFacts();
  FillBits(facts, info.dwFileAttributes);
  // Undoes FillBits for a reparse bit: the handle is already on the entry that is meant, so the
  // directory bit alone decides and nothing is left to follow.
  facts.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  facts.link = false;
  facts.size = facts.folder ? 0 : static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
                                                             info.nFileSizeLow);
  facts.mtime = Seconds(FileTimeNanoseconds(info.ftLastWriteTime));
  facts.birth = identity.birth;
  facts.device = identity.device;
  facts.inode = identity.inode;
  facts.links = info.nNumberOfLinks;
  return true;
}

// Fills folder only on success and does not close a handle it may already hold.
// FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory at all. Without
// FILE_FLAG_OPEN_REPARSE_POINT in flags, a link at the end of path is followed.
bool OpenAt(const std::string& path, DWORD flags, ListingFolder& folder) {
  HANDLE handle = CreateFileW(LongPath(path).c_str(), LISTING_ACCESS, SHARE_ALL, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = ErrnoFromWin32(GetLastError());
    return false;
  }
  folder.handle = handle;
  folder.path = path;
  return true;
}

// "C:\a\b" gives "C:\a". "C:\a" is cut to "C:", which would mean the drive's current folder, so
// the backslash is put back. "C:\" gives itself, so a drive's root is its own parent.
std::string ParentOf(const std::string& path) {
  std::size_t cut = path.find_last_of('\\');
  if (cut == std::string::npos) return path;
  std::string parent = path.substr(0, cut);
  if (parent.size() == 2 && parent[1] == ':') parent += '\\';
  return parent;
}

}  // namespace

bool OpenListingFolder(const std::string& path, ListingFolder& folder) { return OpenAt(path, 0, folder); }

// A subfolder is opened as itself: one that became a junction since the
// names were read is refused, never entered.
bool OpenListingChild(const ListingFolder& parent, const std::string& name, ListingFolder& child) {
  if (!OpenAt(JoinSystemPath(parent.path, name), FILE_FLAG_OPEN_REPARSE_POINT, child)) return false;
  BY_HANDLE_FILE_INFORMATION info;
  // The check asks the open handle, not the path, so what is checked is what will be listed. A
  // failed query, a reparse point and a plain file all end as ELOOP, set after the close so that
  // the close cannot change it.
  if (!GetFileInformationByHandle(static_cast<HANDLE>(child.handle), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseListingFolder(child);
    errno = ELOOP;
    return false;
  }
  return true;
}

bool ListingSelf(const ListingFolder& folder, ListingFacts& self) {
  return HandleFacts(static_cast<HANDLE>(folder.handle), self);
}

bool ListingParent(const ListingFolder& folder, ListingFacts& parent) {
  ListingFolder above;
  // ListingSelf runs only when the open succeeded; the handle is closed either way, since the
  // facts have been copied out by then.
  bool known = OpenAt(ParentOf(folder.path), 0, above) && ListingSelf(above, parent);
  CloseListingFolder(above);
  return known;
}

// Opens nothing, as the folder's handle serves for reading too. The facts must be emptied because
// ReadListingNames only appends, and leftovers would spoil the order ExamineListedName searches
// by.
bool OpenListingNames(ListingFolder& folder) {
  folder.facts.clear();
  folder.factsAt.clear();
  return true;
}

// Returns 0 once the folder is read to its end, else an errno value; facts gathered before a
// failure stay in folder. With exactName only the entry spelled exactly so, case included, is
// handed to take.
int ReadListingNames(ListingFolder& folder, const std::string* exactName,
                     const std::function<std::int64_t(const char* raw, unsigned char says)>& take) {
  HANDLE handle = static_cast<HANDLE>(folder.handle);
  FileIdentity own;
  DWORD ownBits = 0;
  // The records carry file ids but no volume, so each entry gets the device of the folder itself.
  if (!IdentityOf(handle, own, ownBits)) return ErrnoFromWin32(GetLastError());
  // Elements of eight bytes align the buffer for the 64-bit fields of the records laid over it;
  // 65536 / 8 = 8192 of them.
  std::vector<std::uint64_t> batch(BATCH_BYTES / sizeof(std::uint64_t));
  for (;;) {
    // Each call goes on where the last one on this handle ended; ERROR_NO_MORE_FILES is the normal
    // end, not a failure.
    if (!GetFileInformationByHandleEx(handle, FileIdBothDirectoryInfo, batch.data(), BATCH_BYTES)) {
      DWORD error = GetLastError();
      return error == ERROR_NO_MORE_FILES ? 0 : ErrnoFromWin32(error);
    }
    const unsigned char* at = reinterpret_cast<const unsigned char*>(batch.data());
    for (;;) {
      const FILE_ID_BOTH_DIR_INFO* item = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
      const wchar_t* wide = item->FileName;
      // The length is in bytes and the name has no terminating null: 8 bytes are 4 characters, and
      // only those may be read.
      int length = static_cast<int>(item->FileNameLength / sizeof(wchar_t));
      bool dots = (length == 1 && wide[0] == L'.') || (length == 2 && wide[0] == L'.' && wide[1] == L'.');
      std::string raw = dots ? std::string() : FromWide(wide, length);
      if (!dots && (!exactName || raw == *exactName)) {
        ListingFacts facts;
        FillBits(facts, item->FileAttributes);
        facts.size = facts.folder ? 0 : static_cast<std::int64_t>(item->EndOfFile.QuadPart);
        facts.mtime = Seconds(item->LastWriteTime);
        FILETIME created;
        created.dwLowDateTime = item->CreationTime.LowPart;
        created.dwHighDateTime = static_cast<DWORD>(item->CreationTime.HighPart);
        facts.birth = IdentityBirth(created);
        facts.device = own.device;
        facts.inode = static_cast<std::uint64_t>(item->FileId.QuadPart);
        // The listing gives no link count, so 1 stands in; HandleFacts reads the real number.
        facts.links = 1;
        // A link gets 0, neither folder nor file, since its bits do not tell what it leads to.
        unsigned char says = facts.folder ? NAME_SAYS_DIR : facts.link ? 0 : NAME_SAYS_FILE;
        // take answers with the place where it stored the name, or a negative number to leave it
        // out. facts and factsAt grow together, so one index serves both, and the places must come
        // in rising order for the binary search in ExamineListedName.
        std::int64_t start = take(raw.c_str(), says);
        if (start >= 0) {
          folder.facts.push_back(facts);
          folder.factsAt.push_back(static_cast<std::uint32_t>(start));
        }
      }
      if (item->NextEntryOffset == 0) break;
      // The offset counts from the current record, not from the start of the batch.
      at += item->NextEntryOffset;
    }
  }
}

int ExamineListedName(ListingFolder& folder, const ListingNames& names, std::size_t i, ListingFacts& facts) {
  std::uint32_t place = names.starts[i] & NAME_PLACE;
  // With factsAt 0, 6, 15, place 6 gives index 1; place 7 stops at 15, which differs, and gives
  // ENOENT. After DoneExamining every name gives ENOENT.
  auto found = std::lower_bound(folder.factsAt.begin(), folder.factsAt.end(), place);
  if (found == folder.factsAt.end() || *found != place) return ENOENT;
  facts = folder.facts[static_cast<std::size_t>(found - folder.factsAt.begin())];
  return 0;
}

bool FollowListedLink(const ListingFolder& folder, const char* raw, ListingFacts& facts) {
  // Without FILE_FLAG_OPEN_REPARSE_POINT the open goes through the link to its target; a link that
  // leads nowhere fails here and leaves facts alone.
  HANDLE handle = CreateFileW(LongPath(JoinSystemPath(folder.path, raw)).c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool known = HandleFacts(handle, facts);
  CloseHandle(handle);
  return known;
}

// Every entry's attributes come with its name; the prefix serves only an
// entry whose facts were not given.
std::string ListingAttributePrefix(const ListingFolder& folder, const ListingFacts&, bool) {
  // "C:\" stays as it is, "C:\a" becomes "C:\a\", so that a name can be appended directly.
  return !folder.path.empty() && folder.path.back() == '\\' ? folder.path : folder.path + "\\";
}

void DoneExamining(ListingFolder& folder) {
  // clear alone keeps the memory; shrink_to_fit asks for it to be given back while the folder
  // stays open.
  folder.facts.clear();
  folder.facts.shrink_to_fit();
  folder.factsAt.clear();
  folder.factsAt.shrink_to_fit();
}

void CloseListingFolder(ListingFolder& folder) {
  DoneExamining(folder);
  if (folder.handle) CloseHandle(static_cast<HANDLE>(folder.handle));
  // The null handle makes a second close do nothing.
  folder.handle = nullptr;
}

void LocalTimeOf(std::int64_t seconds, struct tm& local) {
  time_t moment = static_cast<time_t>(seconds);
  // A time that cannot be converted gives an all-zero struct, whose day of the month is 0.
  if (localtime_s(&local, &moment) != 0) local = {};
}
