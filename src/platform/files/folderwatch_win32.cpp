// The folder watches on Win32: an overlapped ReadDirectoryChangesW on each
// slot's folder, and one on each folder above it for the name the path
// goes on by (renamed or removed there, the path leads elsewhere). All the
// reads signal one event, which the console's wait waits on beside the
// input; what they brought is looked at only when a slot is asked about.
#include "platform/files/folderwatch.h"

#include "platform/files/folderwatch_win32.h"
#include "platform/files/system_win32.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/files/system.h"

namespace {

// Every change that shows in the folder's listing.
constexpr DWORD FOLDER_CHANGES = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                 FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE |
                                 FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_CREATION;
// In the folders above, only a folder made, removed or renamed can change
// where the path leads.
constexpr DWORD ABOVE_CHANGES = FILE_NOTIFY_CHANGE_DIR_NAME;
constexpr DWORD FOLDER_BYTES = 16384;
constexpr DWORD ABOVE_BYTES = 4096;

// One overlapped read of a folder's changes. It stays where it is made
// while a read is pending, which writes into it.
struct Watch {
  HANDLE folder = INVALID_HANDLE_VALUE;
  std::string system;    // the folder's path, without a final separator
  DWORD changes = 0;
  std::wstring leadsOn;  // above the watched folder: the name in it the path goes on by
  OVERLAPPED overlapped = {};
  bool pending = false;
  std::vector<DWORD> buffer;  // DWORDs: the records are aligned so
};

struct Slot {
  Watch folder;  // the folder's own entries
  std::vector<std::unique_ptr<Watch>> above;  // each folder above it, up to the root
  bool full = false;       // every change of the folder reaches the reads
  bool changed = false;    // something changed since WatchFolder
  bool entriesChanged = false;  // an entry made, removed or renamed, or events lost
  bool onlyWrites = true;  // every change since the last take was a write of an entry named in written
  std::set<std::wstring> written;  // the entries written to, by their names in the folder
  std::string system;      // the folder's system path, no separator at its end
  bool linksUnknown = false;  // whether it holds reparse points is not known yet
  // The folder as WatchFolder was given it, and what it was then: while its
  // entries are unchanged these answer for it without opening it.
  std::string given;
  bool held = false;
  unsigned driveMap = 0;
  FileIdentity identity;
  bool insideDrives = false;
};

Slot slots[WATCH_SLOTS];
HANDLE event = nullptr;    // manual-reset, signalled by every read that completes
bool watching = true;      // SetFolderWatching
bool lookedSinceKey = false;

// What a half's listing file was when it was written.
struct ListingStamp {
  bool known = false;
  std::string system;
  BY_HANDLE_FILE_INFORMATION info = {};
};
ListingStamp listingStamps[WATCH_SLOTS];

bool StampOf(const std::string& system, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE file = CreateFileW(LongPath(system).c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool got = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  return got;
}

bool SameStamp(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow && a.nFileSizeHigh == b.nFileSizeHigh &&
         a.nFileSizeLow == b.nFileSizeLow && a.nNumberOfLinks == b.nNumberOfLinks &&
         CompareFileTime(&a.ftLastWriteTime, &b.ftLastWriteTime) == 0;
}

bool Untrusted(const std::string& system) {
  const char* setting = std::getenv("ZAVRO_WATCH");
  if (setting && std::strcmp(setting, "untrusted") == 0) return true;
  wchar_t root[MAX_PATH + 1];
  if (!GetVolumePathNameW(ToWide(system).c_str(), root, MAX_PATH + 1)) return true;
  UINT type = GetDriveTypeW(root);
  return type == DRIVE_REMOTE || type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR;
}

// A link or junction in the folder leads to what no read of it sees.
bool HoldsReparsePoints(const std::string& system) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(LongPath(system + (system.back() == '\\' ? "*" : "\\*")).c_str(),
                                   FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return true;
  bool any = false;
  do {
    any = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  } while (!any && FindNextFileW(search, &found));
  FindClose(search);
  return any;
}

bool Issue(Watch& watch) {
  watch.overlapped = {};
  watch.overlapped.hEvent = event;
  watch.pending = ReadDirectoryChangesW(watch.folder, watch.buffer.data(),
                                        static_cast<DWORD>(watch.buffer.size() * sizeof(DWORD)), FALSE, watch.changes,
                                        nullptr, &watch.overlapped, nullptr) != 0;
  return watch.pending;
}

bool Open(Watch& watch, const std::string& system, DWORD changes, DWORD bytes) {
  watch.buffer.assign(bytes / sizeof(DWORD), 0);
  watch.folder = CreateFileW(LongPath(system).c_str(), FILE_LIST_DIRECTORY,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  watch.changes = changes;
  watch.system = system;
  return watch.folder != INVALID_HANDLE_VALUE && Issue(watch);
}

void Close(Watch& watch) {
  if (watch.folder == INVALID_HANDLE_VALUE) return;
  if (watch.pending) {
    DWORD bytes = 0;
    CancelIoEx(watch.folder, &watch.overlapped);
    GetOverlappedResult(watch.folder, &watch.overlapped, &bytes, TRUE);
  }
  CloseHandle(watch.folder);
  watch.folder = INVALID_HANDLE_VALUE;
  watch.pending = false;
}

// The records of one read: each marks the slot changed; a name made,
// removed or renamed marks its entries changed. In a read of a folder above
// (leadsOn given) only the name the path goes on by counts. A record the
// bytes cut off ends them.
void NoteRecords(Slot& slot, const char* bytes, std::size_t count, const std::wstring* leadsOn) {
  bool parent = leadsOn != nullptr;
  std::size_t at = 0;
  while (at + sizeof(FILE_NOTIFY_INFORMATION) <= count) {
    FILE_NOTIFY_INFORMATION record;
    std::memcpy(&record, bytes + at, sizeof record);
    std::size_t nameAt = at + offsetof(FILE_NOTIFY_INFORMATION, FileName);
    if (nameAt + record.FileNameLength > count) break;
    std::wstring name(record.FileNameLength / sizeof(wchar_t), L'\0');
    std::memcpy(name.data(), bytes + nameAt, name.size() * sizeof(wchar_t));
    bool names = record.Action != FILE_ACTION_MODIFIED;
    if (!parent || CompareStringOrdinal(name.c_str(), static_cast<int>(name.size()), leadsOn->c_str(),
                                        static_cast<int>(leadsOn->size()), TRUE) == CSTR_EQUAL) {
      slot.changed = true;
      slot.entriesChanged = slot.entriesChanged || names || parent;
      slot.onlyWrites = slot.onlyWrites && !names && !parent && !name.empty();
      if (slot.onlyWrites) slot.written.insert(name);
    }
    if (record.NextEntryOffset == 0) break;
    at += record.NextEntryOffset;
  }
}

// A read that failed or came back empty lost events (the system's buffer
// overflowed, the folder went): the slot changed in every way.
void Collect(Slot& slot, Watch& watch) {
  if (!watch.pending || !HasOverlappedIoCompleted(&watch.overlapped)) return;
  DWORD bytes = 0;
  watch.pending = false;
  if (GetOverlappedResult(watch.folder, &watch.overlapped, &bytes, FALSE) && bytes > 0) {
    NoteRecords(slot, reinterpret_cast<const char*>(watch.buffer.data()), bytes,
                watch.leadsOn.empty() ? nullptr : &watch.leadsOn);
  } else {
    slot.changed = slot.entriesChanged = true;
    slot.onlyWrites = false;
  }
  if (!Issue(watch)) slot.full = false;
}

void Look() {
  if (lookedSinceKey) return;
  lookedSinceKey = true;
  if (event) ResetEvent(event);
  for (Slot& slot : slots) {
    if (!slot.full) continue;
    Collect(slot, slot.folder);
    for (auto& above : slot.above) Collect(slot, *above);
  }
}

}  // namespace

HANDLE FolderWatchEvent() {
  for (const Slot& slot : slots) {
    if (slot.full) return event;
  }
  return nullptr;
}

void WatchFolder(int slot, const std::string& path) {
  StopWatching(slot);
  lookedSinceKey = false;
  Slot& s = slots[slot];
  std::string system;
  // Whether it holds links is left to the listing that follows, which
  // reads every entry's attributes anyway (NoteFolderLinksRead), or to the
  // work after the screen.
  if (!watching || !ResolveExisting(path, system) || !IsFolder(system) || Untrusted(system)) return;
  if (!event) event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!event) return;
  while (system.size() > 3 && system.back() == '\\') system.pop_back();
  s.full = Open(s.folder, system, FOLDER_CHANGES, FOLDER_BYTES);
  // Each folder above, for the name that leads on from it: renamed or
  // removed anywhere up the path, the path leads elsewhere.
  for (std::string below = system; s.full;) {
    std::size_t cut = below.find_last_of('\\');
    if (below.size() <= 3 || cut == std::string::npos || cut < 2) break;
    std::string folder = below.substr(0, cut == 2 ? 3 : cut);
    auto above = std::make_unique<Watch>();
    above->leadsOn = ToWide(below.substr(cut + 1));
    s.full = Open(*above, folder, ABOVE_CHANGES, ABOVE_BYTES);
    s.above.push_back(std::move(above));
    below = folder;
  }
  if (!s.full) return StopWatching(slot);
  s.system = system;
  s.linksUnknown = true;
  // Read once the watch runs, so that any change after the read is seen.
  s.held = ReadFileIdentity(path, s.identity);
  s.insideDrives = FolderInsideDrives(path);
  s.given = path;
  s.driveMap = DriveMapsLoaded();
}

bool FolderUnchanged(int slot) {
  Look();
  return slots[slot].full && !slots[slot].changed;
}

bool FolderEntriesUnchanged(int slot) {
  Look();
  return slots[slot].full && !slots[slot].entriesChanged;
}

// A watch's handle keeps a removed folder in place until it is closed
// (the removal is only pending till then), and on Windows it refuses the
// rename of a folder it is inside: every watch at or inside the folder
// goes first, and the slots they served count as changed in every way, so
// that the panel lists their folders again.
void ReleaseWatchesWithin(const std::string& system) {
  auto within = [&system](const Watch& watch) {
    return watch.folder != INVALID_HANDLE_VALUE && SystemPathWithin(watch.system, system);
  };
  for (int slot = 0; slot < WATCH_SLOTS; ++slot) {
    Slot& s = slots[slot];
    bool held = within(s.folder);
    for (const auto& above : s.above) held = held || within(*above);
    if (!held) continue;
    StopWatching(slot);
    s.changed = s.entriesChanged = true;
    s.onlyWrites = false;
  }
}

void StopWatching(int slot) {
  Slot& s = slots[slot];
  Close(s.folder);
  for (auto& above : s.above) Close(*above);
  s.above.clear();
  s.full = s.changed = s.entriesChanged = false;
  s.onlyWrites = true;
  s.written.clear();
  s.system.clear();
  s.linksUnknown = s.held = false;
  s.given.clear();
  listingStamps[slot].known = false;
}

// A folder holding links is not watched in full: what no listing of it
// answered yet is walked for them once the screen is drawn.
bool FolderLinksDue() {
  for (const Slot& slot : slots) {
    if (slot.full && slot.linksUnknown) return true;
  }
  return false;
}

void WatchFoldersLinks() {
  for (int slot = 0; slot < WATCH_SLOTS; ++slot) {
    if (!slots[slot].full || !slots[slot].linksUnknown) continue;
    slots[slot].linksUnknown = false;
    if (HoldsReparsePoints(slots[slot].system)) StopWatching(slot);
  }
}

void NoteFolderLinksRead(const std::string& system, bool anyReparsePoint) {
  std::string folder = system;
  while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  for (int slot = 0; slot < WATCH_SLOTS; ++slot) {
    Slot& s = slots[slot];
    if (!s.full || !s.linksUnknown || s.system != folder) continue;
    s.linksUnknown = false;
    if (anyReparsePoint) StopWatching(slot);
  }
}

bool WatchAnswersFolderShown(const std::string& path, FileIdentity& identity, bool& insideDrives) {
  for (Slot& slot : slots) {
    if (!slot.full || !slot.held || slot.given != path || slot.driveMap != DriveMapsLoaded()) continue;
    Look();
    if (!slot.full || slot.entriesChanged) return false;
    identity = slot.identity;
    insideDrives = slot.insideDrives;
    return true;
  }
  return false;
}

// When only writes came, the names they came for, and the slot is
// unchanged again.
bool TakeWrittenEntries(int slot, std::vector<std::string>& names) {
  Look();
  Slot& s = slots[slot];
  names.clear();
  if (!s.full || !s.changed || !s.onlyWrites) return false;
  for (const std::wstring& name : s.written) names.push_back(FromWide(name.c_str(), static_cast<int>(name.size())));
  s.written.clear();
  s.changed = false;
  return true;
}

// The listing files are not watched: a watch of them would be one more on
// the temp folder, which the program's own scratch files keep busy. Each is
// known instead by what it was when written (its volume, file id, size, time
// and links), and one look at those at a pass tells whether it still holds
// the listing; without that, every key would list the folder again.
void WatchListingFile(int slot, const std::string& path) {
  ListingStamp& stamp = listingStamps[slot];
  stamp.known = watching && ResolveExisting(path, stamp.system) && StampOf(stamp.system, stamp.info);
}

bool ListingFileUnchanged(int slot) {
  const ListingStamp& stamp = listingStamps[slot];
  BY_HANDLE_FILE_INFORMATION now;
  return watching && stamp.known && StampOf(stamp.system, now) && SameStamp(now, stamp.info);
}

// The bytes of one read of a folder watched, FILE_NOTIFY_INFORMATION
// records: they count for every slot watched in full.
void NoteWatchEvents(const char* bytes, std::size_t count) {
  for (Slot& slot : slots) {
    if (slot.full) NoteRecords(slot, bytes, count, nullptr);
  }
}

// Not a descriptor on Windows: 0 says that FolderWatchEvent has something
// to wait on.
int FolderWatchDescriptor() { return FolderWatchEvent() ? 0 : -1; }

bool FolderWatchedInFull(int slot) { return slots[slot].full; }

bool FolderChangeReported(int slot) {
  Look();
  return slots[slot].full && slots[slot].changed;
}

void ExpectWatchEvents() { lookedSinceKey = false; }

void SetFolderWatching(bool on) {
  watching = on;
  if (on) return;
  for (int slot = 0; slot < WATCH_SLOTS; ++slot) StopWatching(slot);
}
