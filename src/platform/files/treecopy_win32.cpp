// The tree-copy engine on Win32: the walk goes by the folder walk
// (folderwalk.h: FindFirstFileExW in each folder, a handle held on each
// folder of the walk) and never enters a link, a junction or another
// reparse point. A file's data is copied in pieces into a scratch name in
// the destination folder, so that progress and Escape work between two
// pieces and a stopped or failed copy never reaches its name; its times
// and attributes are set on the handle, and MoveFileExW with write-through
// gives it its name. A link or junction below the named entry is named and
// passed over: a copy of one would need rights a user seldom has (a link)
// or lead elsewhere than its source did (a junction's absolute target).
#include "platform/files/system_win32.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/files/folderwalk.h"
#include "platform/files/folderwatch_win32.h"
#include "platform/files/paths.h"
#include "platform/files/treecopy.h"
#include "platform/files/treecopy_parts.h"
#include "platform/interp/builtin_support.h"
#include "platform/interp/progress.h"

namespace {

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD CARRIED_BITS =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// A handle that is closed when it goes out of scope, so that a walk left
// early (or a question unwound by a test's key script) leaves none open.
struct OwnHandle {
  HANDLE handle = INVALID_HANDLE_VALUE;
  OwnHandle() = default;
  explicit OwnHandle(HANDLE opened) : handle(opened) {}
  OwnHandle(const OwnHandle&) = delete;
  OwnHandle& operator=(const OwnHandle&) = delete;
  ~OwnHandle() { Close(); }
  bool IsOpen() const { return handle != INVALID_HANDLE_VALUE; }
  bool Close() {
    bool closed = !IsOpen() || CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
    return closed;
  }
};

struct OpenWalk {
  WalkFolder folder;
  ~OpenWalk() { CloseWalkFolder(folder); }
};

int LastErrno() { return ErrnoFromWin32(GetLastError()); }

bool Gone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// The identity of the entry at path, a link or junction followed or not.
bool IdentityAt(const std::string& path, bool follow, FileIdentity& identity, DWORD& bits) {
  OwnHandle entry(CreateFileW(LongPath(path).c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr));
  return entry.IsOpen() && IdentityOf(entry.handle, identity, bits);
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) { return a.device == b.device && a.inode == b.inode; }

// Read-only keeps a file from being replaced or removed; the engine clears
// it only where it is about to do exactly that.
void ClearReadOnly(const std::string& path, DWORD bits) {
  if (bits != INVALID_FILE_ATTRIBUTES && (bits & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesW(LongPath(path).c_str(), bits & ~FILE_ATTRIBUTE_READONLY);
}

// Once per folder and job: a tree's folders as they are entered (their
// identity known), the folder of a single file before its copy.
void SweepScratch(TreeCopy& job, const std::string& folder, const FileIdentity& identity) {
  if (job.swept.insert(identity).second) RemoveDeadScratchFiles(folder);
}

void SweepScratch(TreeCopy& job, const std::string& folder) {
  FileIdentity self;
  DWORD bits = 0;
  if (IdentityAt(folder, true, self, bits)) SweepScratch(job, folder, self);
}

// The attribute bits a copy carries: read-only (unless a copy is to be
// writable), hidden and system; a copy is marked for the archive, a moved
// entry keeps its mark as it was.
DWORD CopiedBits(const TreeCopy& job, DWORD source) {
  DWORD bits = source & CARRIED_BITS;
  if (!job.wholeOrNothing) bits |= FILE_ATTRIBUTE_ARCHIVE;
  if (!job.keepReadOnly) bits &= ~FILE_ATTRIBUTE_READONLY;
  return bits;
}

LARGE_INTEGER Ticks(const FILETIME& time) {
  LARGE_INTEGER ticks;
  ticks.LowPart = time.dwLowDateTime;
  ticks.HighPart = static_cast<LONG>(time.dwHighDateTime);
  return ticks;
}

std::int64_t SizeOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
}

// The data from the source's position to its end, in pieces small enough
// that a stop comes between two of them at once; a file that grew since it
// was looked at is copied to its end all the same.
int CopyData(HANDLE in, HANDLE out) {
  static std::vector<char> buffer(1 << 18);  // one for every copy, not 256 KiB zeroed per file
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return LastErrno();
    if (got == 0) return 0;
    DWORD done = 0;
    while (done < got) {
      DWORD wrote = 0;
      if (!WriteFile(out, buffer.data() + done, got - done, &wrote, nullptr)) return LastErrno();
      if (wrote == 0) return ENOSPC;
      done += wrote;
    }
    if (!WorkBytes(got)) return ECANCELED;
  }
}

// Whether the source is no longer what was copied: another size or time of
// last write (cut short, written to) or another file under its name. Such a
// copy equals neither version and is not put in place.
bool ChangedWhileCopied(TreeCopy& job, const std::string& from, HANDLE in, const BY_HANDLE_FILE_INFORMATION& source,
                        const FileIdentity& identity) {
  if (builtinFaults.afterFileData) builtinFaults.afterFileData(from);
  BY_HANDLE_FILE_INFORMATION now;
  FileIdentity named;
  DWORD bits = 0;
  bool same = GetFileInformationByHandle(in, &now) && SizeOf(now) == SizeOf(source) &&
              FileTimeNanoseconds(now.ftLastWriteTime) == FileTimeNanoseconds(source.ftLastWriteTime) &&
              IdentityAt(from, false, named, bits) && SameFile(named, identity);
  if (same) return false;
  ReportChangedWhileCopied(job, from);
  return true;
}

// Decides whether the entry at to (its bits as found) may be replaced.
bool MayReplace(TreeCopy& job, const FileIdentity& source, const std::string& to, DWORD bits) {
  FileIdentity target;
  DWORD ignored = 0;
  bool sameFile = IdentityAt(to, false, target, ignored) && SameFile(target, source);
  bool link = (bits & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  bool readOnly = !link && (bits & FILE_ATTRIBUTE_READONLY);
  return MayReplaceTarget(job, sameFile, (bits & FILE_ATTRIBUTE_DIRECTORY) && !link, readOnly, to);
}

// Gives the whole copy its name: a new name only while no entry has it (one
// made meanwhile is not replaced unasked), or in place of the target in one
// step, its read-only cleared first (MayReplace allowed it).
int PublishScratch(const std::string& scratch, const std::string& to, bool replace, DWORD targetBits) {
  if (replace) ClearReadOnly(to, targetBits);
  DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  if (MoveFileExW(LongPath(scratch).c_str(), LongPath(to).c_str(), flags)) return 0;
  int error = LastErrno();
  if (replace && (targetBits & FILE_ATTRIBUTE_READONLY)) SetFileAttributesW(LongPath(to).c_str(), targetBits);
  return error;
}

// Copies the regular file from to the name to. notFile, where given, is set
// instead of a message when the entry has become a folder or a link since
// its folder was read, so that the caller looks at it again.
bool CopyFileAt(TreeCopy& job, const std::string& from, const std::string& to, const std::string& shownRelative,
                bool* notFile = nullptr) {
  if (!WorkOn(BaseName(from).c_str())) return Stopped(job);
  bool inTree = !shownRelative.empty();
  OwnHandle in(CreateFileW(LongPath(from).c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN,
                           nullptr));
  if (!in.IsOpen()) {
    DWORD error = GetLastError();
    if (Gone(error) && inTree) return true;  // gone since its folder was read
    return Fail(job, from, ErrnoFromWin32(error));
  }
  BY_HANDLE_FILE_INFORMATION source;
  FileIdentity identity;
  DWORD bits = 0;
  if (!GetFileInformationByHandle(in.handle, &source) || !IdentityOf(in.handle, identity, bits)) {
    return Fail(job, from, LastErrno());
  }
  bool notRegular = (bits & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) ||
                    GetFileType(in.handle) != FILE_TYPE_DISK;
  if (notRegular && notFile && (bits & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    *notFile = true;
    return false;
  }
  if (notRegular) return SkipSpecial(job, from);

  WIN32_FILE_ATTRIBUTE_DATA target;
  bool replace = EntryFacts(to, target);
  if (!replace && GetLastError() != ERROR_FILE_NOT_FOUND) return Fail(job, to, LastErrno());
  DWORD targetBits = replace ? target.dwFileAttributes : 0;
  if (replace && !MayReplace(job, identity, to, targetBits)) return !job.failed;

  std::string folder = ParentPath(to);
  if (!inTree) SweepScratch(job, folder);
  std::string scratch;
  OwnHandle out;
  for (int attempt = 0; attempt < 100 && !out.IsOpen(); ++attempt) {
    scratch = JoinSystemPath(folder, ScratchName(ThisHostTag(), GetCurrentProcessId()));
    out.handle = CreateFileW(LongPath(scratch).c_str(), GENERIC_WRITE | FILE_WRITE_ATTRIBUTES, 0, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!out.IsOpen() && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
      return Fail(job, to, LastErrno());
    }
  }
  if (!out.IsOpen()) return Fail(job, to, EEXIST);
  int error = CopyData(in.handle, out.handle);
  FileIdentity made;
  DWORD madeBits = 0;
  if (error == 0 && !IdentityOf(out.handle, made, madeBits)) error = LastErrno();
  if (error == 0) {
    // The times as the source has them; the attributes last, since
    // read-only may be among them.
    FILE_BASIC_INFO basic = {};
    basic.LastAccessTime = Ticks(source.ftLastAccessTime);
    basic.LastWriteTime = Ticks(source.ftLastWriteTime);
    DWORD carried = CopiedBits(job, source.dwFileAttributes);
    basic.FileAttributes = carried ? carried : FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(out.handle, FileBasicInfo, &basic, sizeof basic);
    if (job.syncData && !FlushFileBuffers(out.handle)) error = LastErrno();
  }
  if (error == 0 && ChangedWhileCopied(job, from, in.handle, source, identity)) {
    out.Close();
    DeleteScratchFile(scratch);
    return false;
  }
  // Closed first: a write the system reports only on close must not see
  // the copy renamed, and the rename needs the file unshared.
  if (!out.Close() && error == 0) error = LastErrno();
  if (error == 0) error = PublishScratch(scratch, to, replace, targetBits);
  if (error != 0) {
    // A copy stopped or failed halfway never reaches its name.
    DeleteScratchFile(scratch);
    if (error == ECANCELED) return Stopped(job);
    return Fail(job, to, error);
  }
  if (job.wholeOrNothing) {
    job.copied[identity] = CopiedFile{SizeOf(source), FileTimeNanoseconds(source.ftLastWriteTime), made};
  }
  ListCopied(job, shownRelative);
  WorkFileDone();
  return true;
}

// The folders above the one being copied, to notice a folder met again.
using Ancestors = std::vector<FileIdentity>;

bool CopyFolderInto(TreeCopy& job, WalkFolder& source, const std::string& to, bool topLevel,
                    const std::string& shownRelative, Ancestors& ancestors);

// An entry that is neither a plain file nor a folder to walk into: a link
// or junction (never followed below the named entry) or a device.
bool CopyOther(TreeCopy& job, const std::string& from) { return SkipSpecial(job, from); }

// Copies the entries of the open folder source into the folder to, in
// name order; the first failure ends the job.
bool CopyChildren(TreeCopy& job, WalkFolder& source, const std::string& to, const std::string& shownRelative,
                  Ancestors& ancestors) {
  std::vector<WalkItem> items;
  if (!ReadWalkFolder(source, items)) return Fail(job, source.path, errno);
  std::sort(items.begin(), items.end(), [](const WalkItem& a, const WalkItem& b) { return a.name < b.name; });
  for (const WalkItem& item : items) {
    if (WorkStopped()) return Stopped(job);
    if (!job.hidden && (item.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))) continue;
    std::string from = JoinSystemPath(source.path, item.name);
    std::string into = JoinSystemPath(to, item.name);
    std::string shown = (shownRelative.empty() ? "" : shownRelative + "\\") + ShownName(item.name);
    if (item.kind == WALK_FILE) {
      bool notFile = false;
      if (CopyFileAt(job, from, into, shown, &notFile)) continue;
      if (job.failed) return false;
      if (!notFile) continue;
      // A folder or a link now: looked at as any other entry.
    }
    WIN32_FILE_ATTRIBUTE_DATA facts;
    if (!EntryFacts(from, facts)) {
      if (Gone(GetLastError())) continue;  // gone since the folder was read
      return Fail(job, from, LastErrno());
    }
    DWORD bits = facts.dwFileAttributes;
    bool done = true;
    if (bits & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) {
      done = CopyOther(job, from);
    } else if (bits & FILE_ATTRIBUTE_DIRECTORY) {
      if (!job.recurse) continue;
      OpenWalk folder;
      if (OpenWalkFolder(&source, item.name, folder.folder)) {
        done = CopyFolderInto(job, folder.folder, into, false, shown, ancestors);
      } else if (errno == ELOOP) {
        done = CopyOther(job, from);  // a junction now
      } else if (errno != ENOENT) {
        return Fail(job, from, errno);
      }
    } else {
      done = CopyFileAt(job, from, into, shown);
    }
    if (!done && job.failed) return false;
  }
  return true;
}

// Copies the open folder source into the folder to, made when missing.
// Only the folder the user named may be reached through a link; inside
// the tree a link where a folder should be would lead the copy elsewhere.
bool CopyFolderInto(TreeCopy& job, WalkFolder& source, const std::string& to, bool topLevel,
                    const std::string& shownRelative, Ancestors& ancestors) {
  // A folder met again (a link or mount leading back up the tree or into
  // the copy itself) would be copied into itself without end: it is left out.
  auto metAgain = [&](const FileIdentity& above) { return SameFile(above, source.identity); };
  if (std::any_of(ancestors.begin(), ancestors.end(), metAgain) || job.destinations.count(source.identity)) {
    if (topLevel) {
      InterpError(CyclicCopyText());
      job.failed = true;
      return false;
    }
    InterpError(ShownPath(source.path) + " - " + CyclicCopyText());
    job.incomplete = true;
    if (job.wholeOrNothing) job.failed = true;
    return false;
  }
  WIN32_FILE_ATTRIBUTE_DATA target;
  bool made = false;
  if (EntryFacts(to, target)) {
    DWORD bits = target.dwFileAttributes;
    bool folder = (bits & FILE_ATTRIBUTE_DIRECTORY) && (topLevel || !(bits & FILE_ATTRIBUTE_REPARSE_POINT));
    if (!folder) return Fail(job, to, EEXIST);
  } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
    return Fail(job, to, LastErrno());
  } else if (CreateDirectoryW(LongPath(to).c_str(), nullptr)) {
    made = true;
    job.madeTop = job.madeTop || topLevel;
  } else {
    return Fail(job, to, LastErrno());
  }
  // Held open while its entries are copied, so that it stays this folder.
  bool follow = topLevel && !made;
  OwnHandle into(CreateFileW(LongPath(to).c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr));
  FileIdentity intoIdentity;
  DWORD intoBits = 0;
  if (!into.IsOpen() || !IdentityOf(into.handle, intoIdentity, intoBits)) return Fail(job, to, LastErrno());
  if (!(intoBits & FILE_ATTRIBUTE_DIRECTORY) || (!follow && (intoBits & FILE_ATTRIBUTE_REPARSE_POINT))) {
    return Fail(job, to, EEXIST);
  }
  job.destinations.insert(intoIdentity);
  SweepScratch(job, to, intoIdentity);

  int before = job.filesCopied;
  ancestors.push_back(source.identity);
  CopyChildren(job, source, to, shownRelative, ancestors);
  ancestors.pop_back();
  if (made) {
    into.Close();
    if (!job.emptyFolders && job.filesCopied == before && !job.failed) {
      RemoveDirectoryW(LongPath(to).c_str());
      return true;
    }
    DWORD sourceBits = GetFileAttributesW(LongPath(source.path).c_str());
    DWORD carried = sourceBits == INVALID_FILE_ATTRIBUTES ? 0 : CopiedBits(job, sourceBits);
    if (carried) SetFileAttributesW(LongPath(to).c_str(), carried);
  }
  return !job.failed;
}

// The deepest folder of a path that exists: the path itself, or the folder
// a copy will be made in.
std::string ExistingPart(const std::string& path) {
  std::string part = path;
  while (!SystemEntryExists(part)) {
    std::string up = ParentPath(part);
    if (up == part || up == ".") break;
    part = up;
  }
  return part;
}

}  // namespace

bool FinalSystemPath(const std::string& path, std::string& final) {
  OwnHandle entry(CreateFileW(LongPath(path).c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!entry.IsOpen()) return false;
  std::wstring buffer(32768, L'\0');
  DWORD length = GetFinalPathNameByHandleW(entry.handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= buffer.size()) return false;
  buffer.resize(length);
  if (buffer.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
    buffer = L"\\\\" + buffer.substr(8);
  } else if (buffer.compare(0, 4, L"\\\\?\\") == 0) {
    buffer = buffer.substr(4);
  }
  final = FromWide(buffer.c_str(), static_cast<int>(buffer.size()));
  return true;
}

bool CopyEntry(TreeCopy& job, const std::string& srcPath, const std::string& dstPath) {
  std::string source = srcPath;
  WIN32_FILE_ATTRIBUTE_DATA facts;
  if (!EntryFacts(source, facts)) return Fail(job, source, LastErrno());
  if ((facts.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && job.followNamedLink) {
    // The entry the user named may be a link: what it leads to is meant (a
    // link that leads nowhere is passed over as a link).
    std::string target;
    if (FinalSystemPath(source, target)) {
      source = target;
      if (!EntryFacts(source, facts)) return Fail(job, source, LastErrno());
    }
  }
  DWORD bits = facts.dwFileAttributes;
  if (bits & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) return CopyOther(job, source);
  // Hidden entries left out would make the count too large: no total then.
  if (job.hidden) WorkCount(source, job.recurse, true);
  if (bits & FILE_ATTRIBUTE_DIRECTORY) {
    OpenWalk folder;
    if (!OpenWalkFolder(nullptr, source, folder.folder)) return Fail(job, source, errno);
    // A tree copied into itself would never end; the files of a folder
    // alone may go into a folder inside it.
    if (job.recurse && LiesInside(ExistingPart(dstPath), source)) {
      InterpError(CyclicCopyText());
      job.failed = true;
      return false;
    }
    Ancestors ancestors;
    return CopyFolderInto(job, folder.folder, dstPath, true, "", ancestors);
  }
  return CopyFileAt(job, source, dstPath, "");
}

// Going up from inner's real path folder by folder, comparing identities,
// so that no link or junction on the way hides it.
bool LiesInside(const std::string& inner, const std::string& outer) {
  FileIdentity target, self;
  DWORD bits = 0;
  std::string path;
  if (!IdentityAt(outer, true, target, bits) || !FinalSystemPath(inner, path)) return false;
  if (!IsFolder(path)) path = ParentPath(path);
  for (int depth = 0; depth < 4096; ++depth) {
    if (!IdentityAt(path, true, self, bits)) return false;
    if (SameFile(self, target)) return true;
    std::string up = ParentPath(path);
    if (up == path || up == ".") return false;  // the root
    path = up;
  }
  return false;
}

// MoveFileExW without leave to copy: within a volume one rename, else
// EXDEV, and the move copies the entry itself. A change of case alone is
// done in two steps where the system takes it as no change.
int RenameEntry(const std::string& from, const std::string& to, bool noReplace) {
  DWORD flags = MOVEFILE_WRITE_THROUGH | (noReplace ? 0 : MOVEFILE_REPLACE_EXISTING);
  if (IsFolder(from)) ReleaseWatchesWithin(from);
  if (MoveFileExW(LongPath(from).c_str(), LongPath(to).c_str(), flags)) {
    if (RenamesOnlyTheCase(from, to) && !RespellName(to)) {
      errno = LastErrno();
      return -1;
    }
    return 0;
  }
  errno = LastErrno();
  return -1;
}

bool RenamesOnlyTheCase(const std::string& from, const std::string& to) {
  return from != to && SameSystemName(from, to);
}

bool LookAtEntry(const std::string& systemPath, EntryLook& look) {
  DWORD bits = 0;
  if (!IdentityAt(systemPath, false, look.identity, bits)) return false;
  look.link = (bits & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  look.folder = (bits & FILE_ATTRIBUTE_DIRECTORY) && !look.link;
  look.writable = look.link || !(bits & FILE_ATTRIBUTE_READONLY);
  return true;
}

// Access lists are left as the system sets them for a new folder.
void KeepFolderOwner(const std::string&, const std::string&) {}
