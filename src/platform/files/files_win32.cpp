// The runtime's file services on Win32: text and binary files, replace,
// remove, rename, identities, the one-entry search and the environment.
// Every file is opened with full sharing, so that holding one open never
// keeps the user from renaming or removing it, and only a file on a disk
// (not a folder, a pipe or a device) is opened for reading.
#include "platform/files/system_win32.h"

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/files/treecopy.h"

struct TextFile {
  FILE* stream;
};

struct BinaryFile {
  HANDLE handle;
  std::int64_t size;
  FILETIME written;  // the last write when it was opened
};

namespace {

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr std::size_t TEXT_BUFFER_SIZE = 1 << 16;

// A file on a disk, not a folder: what may be read or written as a file.
bool IsDiskFile(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
         !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

HANDLE OpenDiskFile(const std::string& system, DWORD access, DWORD disposition, DWORD flags) {
  HANDLE handle = CreateFileW(LongPath(system).c_str(), access, SHARE_ALL, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL | flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return handle;
  if (!IsDiskFile(handle)) {
    CloseHandle(handle);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

// The last name of a typed path, as typed ("" for a root or a path ending
// in a separator).
std::string TypedLastName(const std::string& winPath) {
  std::size_t cut = winPath.find_last_of("\\/:");
  return cut == std::string::npos ? winPath : winPath.substr(cut + 1);
}

bool EndsInSeparator(const std::string& winPath) {
  return !winPath.empty() && (winPath.back() == '\\' || winPath.back() == '/');
}

// Whether a system path names an entry directly in the temp folder, where
// the program keeps its scratch files.
bool InTempFolder(const std::string& system) {
  std::string temp;
  if (!ResolveExisting(GetEnv("temp"), temp)) return false;
  std::size_t cut = system.find_last_of('\\');
  if (cut == std::string::npos) return false;
  std::wstring folder = ToWide(system.substr(0, cut)), wanted = ToWide(temp);
  while (!wanted.empty() && wanted.back() == L'\\') wanted.pop_back();
  return CompareStringOrdinal(folder.c_str(), static_cast<int>(folder.size()), wanted.c_str(),
                              static_cast<int>(wanted.size()), TRUE) == CSTR_EQUAL;
}

// Clears read-only so that an entry can be removed, as it can on Linux in a
// folder the user may write in.
bool DeleteEntryFile(const std::string& system) {
  if (LinkSeenAsFile(system)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  std::wstring wide = LongPath(system);
  if (DeleteFileW(wide.c_str())) return true;
  DWORD bits = GetFileAttributesW(wide.c_str());
  if (bits == INVALID_FILE_ATTRIBUTES || !(bits & FILE_ATTRIBUTE_READONLY)) return false;
  SetFileAttributesW(wide.c_str(), bits & ~FILE_ATTRIBUTE_READONLY);
  if (DeleteFileW(wide.c_str())) return true;
  SetFileAttributesW(wide.c_str(), bits);
  return false;
}

TextFile* WrapText(int fd, const char* mode) {
  if (fd < 0) return nullptr;
  FILE* stream = _fdopen(fd, mode);
  if (!stream) {
    _close(fd);
    return nullptr;
  }
  setvbuf(stream, nullptr, _IOFBF, TEXT_BUFFER_SIZE);
  return new TextFile{stream};
}

int HandleToDescriptor(HANDLE handle, int flags) {
  if (handle == INVALID_HANDLE_VALUE) return -1;
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return fd;
}

}  // namespace

bool FullSystemPath(const std::string& value) {
  return (value.size() >= 3 && value[1] == ':' && (value[2] == '\\' || value[2] == '/')) ||
         value.compare(0, 2, "\\\\") == 0;
}

HANDLE OpenEntryItself(const std::string& systemPath) {
  return CreateFileW(LongPath(systemPath).c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

long long FileTimeNanoseconds(const FILETIME& time) {
  constexpr long long EPOCH_1970 = 116444736000000000LL;  // in 100 ns since 1601
  long long ticks = (static_cast<long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return (ticks - EPOCH_1970) * 100;
}

bool RunsUnderWine() {
  static const bool underWine = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return underWine;
}

long long IdentityBirth(const FILETIME& created) {
  long long birth = FileTimeNanoseconds(created);
  return RunsUnderWine() ? -std::max(birth, 0LL) - 1 : birth;
}

namespace {

bool ReadIdentityAt(const std::string& systemPath, FileIdentity& identity) {
  HANDLE handle = OpenEntryItself(systemPath);
  if (handle == INVALID_HANDLE_VALUE) return false;
  DWORD attributes = 0;
  bool known = IdentityOf(handle, identity, attributes);
  CloseHandle(handle);
  return known;
}

}  // namespace

bool LinkSeenAsFile(const std::string& systemPath) {
  if (!RunsUnderWine()) return false;
  std::size_t cut = systemPath.find_last_of('\\');
  if (cut == std::string::npos || cut + 1 >= systemPath.size()) return false;
  std::string reached, folder;
  if (!FinalSystemPath(systemPath, reached) || !FinalSystemPath(systemPath.substr(0, cut == 2 ? 3 : cut), folder)) {
    return false;
  }
  if (folder.back() != '\\') folder += '\\';
  std::wstring entry = ToWide(reached);
  std::string name = systemPath.substr(cut + 1);
  auto same = [&entry](const std::string& path) {
    std::wstring wide = ToWide(path);
    return CompareStringOrdinal(entry.c_str(), static_cast<int>(entry.size()), wide.c_str(),
                                static_cast<int>(wide.size()), TRUE) == CSTR_EQUAL;
  };
  if (same(folder + name)) return false;
  // The final path drops a name's trailing dots and blanks: "x." is itself
  // when the plain "x" beside it is another file or none.
  std::size_t kept = name.find_last_not_of(". ");
  if (kept == std::string::npos || kept + 1 == name.size() || !same(folder + name.substr(0, kept + 1))) {
    return true;
  }
  FileIdentity asked, plain;
  if (!ReadIdentityAt(systemPath, asked)) return true;
  return ReadIdentityAt(systemPath.substr(0, cut + 1) + name.substr(0, kept + 1), plain) &&
         plain.device == asked.device && plain.inode == asked.inode;
}

// A link in the temp folder is never followed: a redirection there writes
// the program's own file or nothing. The file is emptied only once it is
// known to be a file.
int OpenForWriting(const std::string& path, bool append) {
  if (IsNulDevice(path)) {
    return HandleToDescriptor(
        CreateFileW(L"NUL", GENERIC_WRITE, SHARE_ALL, nullptr, OPEN_EXISTING, 0, nullptr), _O_WRONLY);
  }
  std::string system;
  if (!ResolveForCreate(path, system)) return -1;
  DWORD flags = InTempFolder(system) ? FILE_FLAG_OPEN_REPARSE_POINT : 0;
  HANDLE handle = OpenDiskFile(system, append ? FILE_APPEND_DATA | SYNCHRONIZE : GENERIC_WRITE, OPEN_ALWAYS, flags);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  BY_HANDLE_FILE_INFORMATION info;
  if (flags && GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    CloseHandle(handle);
    return -1;
  }
  if (!append && !SetEndOfFile(handle)) {
    CloseHandle(handle);
    return -1;
  }
  return HandleToDescriptor(handle, _O_WRONLY | (append ? _O_APPEND : 0));
}

bool WriteWhole(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    unsigned piece = static_cast<unsigned>(std::min<std::size_t>(text.size() - done, 1u << 30));
    int wrote = _write(fd, text.data() + done, piece);
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

namespace {

// Moves the open scratch file over target as POSIX does: readers that hold
// the old file open keep it, and the name goes to the new one at once. Not
// before Windows 10; false there, and MoveFileExW, which refuses a target
// held open, is left.
bool RenameOver(HANDLE scratch, const std::string& target) {
  constexpr DWORD REPLACE_IF_EXISTS = 1, POSIX_SEMANTICS = 2;
  constexpr auto RENAME_INFO_EX = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
  std::wstring name = LongPath(target);
  std::string buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t), '\0');
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  DWORD flags = REPLACE_IF_EXISTS | POSIX_SEMANTICS;
  std::memcpy(info, &flags, sizeof flags);
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::memcpy(info->FileName, name.c_str(), name.size() * sizeof(wchar_t));
  return SetFileInformationByHandle(scratch, RENAME_INFO_EX, info, static_cast<DWORD>(buffer.size())) != 0;
}

}  // namespace

// The scratch file beside the target gets a name no other copy uses, and
// its content is on the disk before it takes the target's place. When the
// text could not be written whole the target goes too, as its old content
// would mislead; when only the move was refused (a reader holds the target
// on a Windows before 10) the old file stays and the answer is false.
bool ReplaceWhole(const std::string& system, const std::string& text) {
  static unsigned counter = 0;
  std::string scratch = system + ".zv~" + std::to_string(GetCurrentProcessId()) + "~" + std::to_string(++counter);
  HANDLE handle = CreateFileW(LongPath(scratch).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  bool whole = handle != INVALID_HANDLE_VALUE;
  std::size_t done = 0;
  while (whole && done < text.size()) {
    DWORD wrote = 0;
    DWORD piece = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 30));
    whole = WriteFile(handle, text.data() + done, piece, &wrote, nullptr) && wrote > 0;
    done += wrote;
  }
  whole = whole && FlushFileBuffers(handle);
  if (whole && RenameOver(handle, system)) return CloseHandle(handle) != 0;
  if (handle != INVALID_HANDLE_VALUE && !CloseHandle(handle)) whole = false;
  if (whole && MoveFileExW(LongPath(scratch).c_str(), LongPath(system).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  if (handle != INVALID_HANDLE_VALUE) DeleteFileW(LongPath(scratch).c_str());
  if (!whole) DeleteFileW(LongPath(system).c_str());
  return false;
}

// The limit of a "\\?\" path, which the process's current folder shares.
bool PathTooLongToOpen(const std::string& path) {
  std::string system;
  return ResolveForCreate(path, system) && LongPath(system).size() >= 32767;
}

// Both kinds of scratch names below hold "zv~".
bool MayBeLeftScratchFile(const char* storedName) { return std::strstr(storedName, "zv~") != nullptr; }

bool ProcessGone(unsigned long id) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
  bool gone = process == nullptr && GetLastError() == ERROR_INVALID_PARAMETER;
  if (process) {
    gone = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
  }
  return gone;
}

// ReplaceWhole's scratch files ("NAME.zv~PID~N") and the tree copy's
// ("zv~HOST~PID~N") whose process is gone: a copy killed while it wrote
// one left it.
void RemoveLeftScratchFiles(const std::string& folder) {
  std::string system;
  if (!ResolveExisting(folder, system)) return;
  RemoveDeadScratchFiles(system);
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(LongPath(system + (system.back() == '\\' ? "*.zv~*~*" : "\\*.zv~*~*")).c_str(),
                                   FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = found.cFileName;
    std::size_t mark = name.rfind(L".zv~");
    std::size_t dash = mark == std::wstring::npos ? mark : name.find(L'~', mark + 4);
    if (dash == std::wstring::npos || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    std::wstring pid = name.substr(mark + 4, dash - mark - 4), number = name.substr(dash + 1);
    if (pid.empty() || number.empty() || pid.find_first_not_of(L"0123456789") != std::wstring::npos ||
        number.find_first_not_of(L"0123456789") != std::wstring::npos) {
      continue;
    }
    if (ProcessGone(std::wcstoul(pid.c_str(), nullptr, 10))) {
      DeleteFileW((LongPath(system) + (system.back() == '\\' ? L"" : L"\\") + name).c_str());
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

bool ReplaceFile(const std::string& path, const std::string& text) {
  std::string system;
  if (IsNulDevice(path) || !ResolveForCreate(path, system)) return false;
  return ReplaceWhole(system, text);
}

TextFile* OpenTextRead(const std::string& path) {
  std::string system;
  if (IsNulDevice(path) || !ResolveExisting(path, system)) return nullptr;
  return WrapText(HandleToDescriptor(OpenDiskFile(system, GENERIC_READ, OPEN_EXISTING, 0), _O_RDONLY), "rb");
}

TextFile* OpenTextWrite(const std::string& path) { return WrapText(OpenForWriting(path, false), "wb"); }
TextFile* OpenTextAppend(const std::string& path) { return WrapText(OpenForWriting(path, true), "ab"); }

bool ReadTextLine(TextFile* file, std::string& line) {
  line.clear();
  if (!file) return false;
  char piece[4096];
  bool any = false;
  while (std::fgets(piece, sizeof piece, file->stream)) {
    any = true;
    line += piece;
    if (!line.empty() && line.back() == '\n') break;
  }
  if (!any) return false;
  if (!line.empty() && line.back() == '\n') {
    line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  return true;
}

void WriteTextLine(TextFile* file, const std::string& line) {
  if (!file) return;
  std::fwrite(line.data(), 1, line.size(), file->stream);
  std::fwrite("\r\n", 1, 2, file->stream);
}

bool CloseText(TextFile* file) {
  if (!file) return false;
  bool whole = !std::ferror(file->stream);
  whole = std::fclose(file->stream) == 0 && whole;
  delete file;
  return whole;
}

BinaryFile* OpenBinaryRead(const std::string& path) {
  std::string system;
  if (IsNulDevice(path) || !ResolveExisting(path, system)) return nullptr;
  HANDLE handle = OpenDiskFile(system, GENERIC_READ, OPEN_EXISTING, 0);
  LARGE_INTEGER size;
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  if (!GetFileSizeEx(handle, &size)) {
    CloseHandle(handle);
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) info.ftLastWriteTime = {};
  return new BinaryFile{handle, static_cast<std::int64_t>(size.QuadPart), info.ftLastWriteTime};
}

bool BinaryFileChanged(BinaryFile* file, const std::string& path) {
  BY_HANDLE_FILE_INFORMATION open;
  if (!file || !GetFileInformationByHandle(file->handle, &open)) return false;
  std::int64_t size = (static_cast<std::int64_t>(open.nFileSizeHigh) << 32) | open.nFileSizeLow;
  if (size != file->size || CompareFileTime(&open.ftLastWriteTime, &file->written) != 0) return true;
  // A file written anew beside it and moved over it, as editors save.
  std::string system;
  if (IsNulDevice(path) || !ResolveExisting(path, system)) return false;
  HANDLE named = CreateFileW(LongPath(system).c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION now;
  bool other = named != INVALID_HANDLE_VALUE && GetFileInformationByHandle(named, &now) &&
               (now.dwVolumeSerialNumber != open.dwVolumeSerialNumber || now.nFileIndexHigh != open.nFileIndexHigh ||
                now.nFileIndexLow != open.nFileIndexLow);
  if (named != INVALID_HANDLE_VALUE) CloseHandle(named);
  return other;
}

namespace {

// Where a read or write of a piece starts, for a handle of any size.
OVERLAPPED At(std::uint64_t position) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(position);
  at.OffsetHigh = static_cast<DWORD>(position >> 32);
  return at;
}

// At most a gigabyte a call: one ReadFile or WriteFile takes a DWORD.
DWORD Piece(std::size_t left) { return static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30)); }

}  // namespace

bool WriteBytesAt(const std::string& path, std::int64_t offset, const std::string& bytes) {
  std::string system;
  if (offset < 0 || IsNulDevice(path) || !ResolveExisting(path, system)) return false;
  HANDLE handle = OpenDiskFile(system, GENERIC_WRITE, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  LARGE_INTEGER size;
  bool fits = GetFileInformationByHandle(handle, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
              GetFileSizeEx(handle, &size) && offset + static_cast<std::int64_t>(bytes.size()) <= size.QuadPart;
  std::size_t done = 0;
  while (fits && done < bytes.size()) {
    OVERLAPPED at = At(static_cast<std::uint64_t>(offset) + done);
    DWORD wrote = 0;
    if (!WriteFile(handle, bytes.data() + done, Piece(bytes.size() - done), &wrote, &at) || wrote == 0) break;
    done += wrote;
  }
  return CloseHandle(handle) && fits && done == bytes.size();
}

std::int64_t BinaryFileSize(BinaryFile* file) { return file ? file->size : 0; }

std::size_t ReadBytesAt(BinaryFile* file, std::int64_t offset, void* buffer, std::size_t count) {
  if (!file || offset < 0) return 0;
  std::size_t done = 0;
  while (done < count) {
    OVERLAPPED at = At(static_cast<std::uint64_t>(offset) + done);
    DWORD got = 0;
    if (!ReadFile(file->handle, static_cast<char*>(buffer) + done, Piece(count - done), &got, &at) || got == 0) break;
    done += got;
  }
  return done;
}

void CloseBinary(BinaryFile* file) {
  if (!file) return;
  CloseHandle(file->handle);
  delete file;
}

bool FileExists(const std::string& path) {
  std::string system;
  return ResolveExisting(path, system);
}

bool RemoveFile(const std::string& path) {
  std::string system;
  WIN32_FILE_ATTRIBUTE_DATA facts;
  if (IsNulDevice(path) || !ResolveExact(path, system) || !EntryFacts(system, facts) ||
      (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return false;
  }
  return DeleteEntryFile(system);
}

// The volume's serial and the file id; the 128-bit id of ReFS is folded
// into 64 bits, NTFS's fits whole.
bool IdentityOf(HANDLE handle, FileIdentity& identity, DWORD& attributes) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  attributes = info.dwFileAttributes;
  identity.birth = IdentityBirth(info.ftCreationTime);
  FILE_ID_INFO id;
  if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
    std::uint64_t low, high;
    std::memcpy(&low, id.FileId.Identifier, 8);
    std::memcpy(&high, id.FileId.Identifier + 8, 8);
    identity.device = id.VolumeSerialNumber;
    identity.inode = low ^ high;
    return true;
  }
  identity.device = info.dwVolumeSerialNumber;
  identity.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

bool ReadFileIdentity(const std::string& path, FileIdentity& identity) {
  std::string system;
  return !IsNulDevice(path) && ResolveExact(path, system) && ReadIdentityAt(system, identity);
}

// The entry is checked and removed through one handle, so that no other
// file can take its name between the two.
bool RemoveFileIfSame(const std::string& path, const FileIdentity& identity) {
  std::string system;
  if (IsNulDevice(path) || !ResolveExact(path, system) || LinkSeenAsFile(system)) return false;
  HANDLE handle = CreateFileW(LongPath(system).c_str(), DELETE | FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  FileIdentity now;
  DWORD attributes = 0;
  bool same = IdentityOf(handle, now, attributes) &&
              !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
              now.device == identity.device && now.inode == identity.inode &&
              (identity.birth == 0 || now.birth == identity.birth);
  FILE_DISPOSITION_INFO disposition = {TRUE};
  bool removed = same && SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
  CloseHandle(handle);
  return removed;
}

// A rename that changes only the case may be taken by the system as a
// rename onto itself and change nothing (Wine on a Linux folder does): then
// the entry goes by a name of its own between the two spellings, and back
// to its old name when the second step fails.
bool RespellName(const std::string& wanted) {
  // The search below would read a '?' or '*' as a pattern and find another
  // entry; no name the system holds has one.
  std::size_t cut = wanted.find_last_of('\\');
  if (wanted.find_first_of("?*", cut + 1) != std::string::npos) return false;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(LongPath(wanted).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  std::string now = wanted.substr(0, cut + 1) + FromWide(found.cFileName);
  if (now == wanted) return true;
  std::string between = wanted + ".zv~" + std::to_string(GetCurrentProcessId());
  if (!MoveFileExW(LongPath(now).c_str(), LongPath(between).c_str(), 0)) return false;
  if (MoveFileExW(LongPath(between).c_str(), LongPath(wanted).c_str(), 0)) return true;
  MoveFileExW(LongPath(between).c_str(), LongPath(now).c_str(), 0);
  return false;
}

namespace {

// The files to remove at any end, in fixed storage that the console's
// control handler (another thread) reads without allocating; a place is
// filled before it is marked used.
struct EndFile {
  wchar_t path[4096];
  std::uint64_t device;
  std::uint64_t inode;
  volatile LONG used;
};
constexpr int END_FILES = 8;
EndFile endFiles[END_FILES];

}  // namespace

void RemoveAtAnyEnd(const std::string& path, const FileIdentity& identity) {
  std::string system;
  if (!ResolveForCreate(path, system)) return;
  std::wstring wide = LongPath(system);
  if (wide.size() >= std::size(endFiles[0].path)) return;
  EndFile* place = nullptr;
  for (EndFile& file : endFiles) {
    if (file.used && wide == file.path) place = &file;
  }
  for (EndFile& file : endFiles) {
    if (!place && !file.used) place = &file;
  }
  if (!place) return;
  place->used = 0;
  std::memcpy(place->path, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  place->device = identity.device;
  place->inode = identity.inode;
  place->used = 1;
}

void NoLongerRemoveAtEnd(const std::string& path) {
  std::string system;
  if (!ResolveForCreate(path, system)) return;
  std::wstring wide = LongPath(system);
  for (EndFile& file : endFiles) {
    if (file.used && wide == file.path) file.used = 0;
  }
}

void RemoveFilesAtEnd() {
  for (EndFile& file : endFiles) {
    if (!file.used) continue;
    HANDLE handle = CreateFileW(file.path, DELETE | FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    FileIdentity now;
    DWORD attributes = 0;
    if (handle != INVALID_HANDLE_VALUE) {
      bool same = IdentityOf(handle, now, attributes) &&
                  !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
                  (file.inode == 0 || (now.device == file.device && now.inode == file.inode));
      FILE_DISPOSITION_INFO disposition = {TRUE};
      if (same) SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
      CloseHandle(handle);
    }
    file.used = 0;
  }
}

// MoveFileExW without MOVEFILE_REPLACE_EXISTING never replaces an entry.
bool RenameFile(const std::string& from, const std::string& to) {
  ResolvedPath source, target;
  if (IsNulDevice(from) || IsNulDevice(to)) return false;
  if (!ResolvePath(from, false, source, true) || !ResolvePath(to, true, target)) return false;
  std::string typedName = TypedLastName(to);
  if (target.posix == source.posix) {
    // Only the case changes ("foo" to "Foo"): the typed name is the new one.
    // A name typed as it shows ("??.txt" for a name the code page lacks)
    // is the entry itself, and its real name stays.
    if (typedName.find_first_of("*?\"<>|") != std::string::npos) return true;
    std::size_t cut = source.posix.find_last_of('\\');
    target.posix = source.posix.substr(0, cut + 1) + Cp850ToUtf8(typedName);
    if (target.posix == source.posix) return true;
  }
  if (!MoveFileExW(LongPath(source.posix).c_str(), LongPath(target.posix).c_str(), 0)) return false;
  return SameSystemName(target.posix, source.posix) ? RespellName(target.posix) : true;
}

NewFileResult CreateEmptyFile(const std::string& path) {
  ResolvedPath target;
  if (IsNulDevice(path) || EndsInSeparator(path) || TypedLastName(path).empty()) return NEW_FILE_REFUSED;
  if (!ResolvePath(path, true, target)) return NEW_FILE_REFUSED;
  HANDLE handle = CreateFileW(LongPath(target.posix).c_str(), GENERIC_WRITE, SHARE_ALL, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return NEW_FILE_EXISTS;
    constexpr DWORD DISK_QUOTA_EXCEEDED = 1295;  // not in every SDK's headers
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL || error == DISK_QUOTA_EXCEEDED
               ? NEW_FILE_NO_ROOM
               : NEW_FILE_REFUSED;
  }
  CloseHandle(handle);
  return NEW_FILE_MADE;
}

int FindEntryAttributes(const std::string& path) {
  std::string system;
  if (IsNulDevice(path) || !ResolveExisting(path, system)) return -1;
  return ReadAttributes(system);
}

bool UserVariable(const std::string& name, std::string& value) {
  std::wstring wide = ToWide(name);
  SetLastError(0);
  DWORD length = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
  if (length == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
    value.clear();
    return true;
  }
  std::wstring buffer(length, L'\0');
  length = GetEnvironmentVariableW(wide.c_str(), buffer.data(), length);
  value = FromWide(buffer.c_str(), static_cast<int>(length));
  return true;
}

// appdata when the user set none: the roaming folder of the profile.
std::string ConfigFolderPosix() {
  std::string profile;
  if (!UserVariable("USERPROFILE", profile) || profile.empty()) return "";
  return profile + "\\AppData\\Roaming";
}

// The arguments as the system has them (UTF-16), not as the C run-time
// turned them into the ANSI code page, which loses every character it lacks.
std::vector<std::string> ProgramArguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!words) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8ToCp850(FromWide(words[i])));
  LocalFree(words);
  return arguments;
}

// No entry is handed to the shell's recycle call: on a drive without a
// recycle bin (a stick, a network share) it deletes for good, and that is
// not what moving to the trash promises. The delete says nothing went.
bool MoveToTrash(const std::string&, std::string& shownTrash) {
  shownTrash.clear();
  return false;
}

int ErrnoFromWin32(DWORD error) {
  constexpr DWORD DISK_QUOTA_EXCEEDED = 1295;  // not in every SDK's headers
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_NO_MORE_FILES:
      return ENOENT;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CURRENT_DIRECTORY:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case DISK_QUOTA_EXCEEDED:
      return ENOSPC;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_INVALID_NAME:
      return EINVAL;
    case ERROR_OPERATION_ABORTED:
      return ECANCELED;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    default:
      return EIO;
  }
}
