// Windows attributes and volume information on Win32: the letters are the
// system's own (A, S, H, R as the file system keeps them), the label and
// the serial the volume's, the free space the caller's share of it.
#include "platform/files/system_win32.h"

#include <io.h>

#include <cstdio>

#include "platform/files/files.h"
#include "platform/files/paths.h"

namespace {

constexpr DWORD SETTABLE = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
// What SetFileAttributesW also takes, and keeps when the letters change.
constexpr DWORD KEPT = FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_TEMPORARY;
constexpr int STORED = ATTR_ARCHIVE | ATTR_SYSTEM | ATTR_HIDDEN;

DWORD WithLetters(DWORD current, int attributes) {
  DWORD wanted = (current & KEPT) | (static_cast<DWORD>(attributes) & SETTABLE);
  return wanted == 0 ? FILE_ATTRIBUTE_NORMAL : wanted;
}

// The root of the volume that holds a system path ("C:\", or a mount
// point's folder), as GetVolumeInformationW wants it.
std::wstring VolumeRootOf(const std::string& system) {
  wchar_t root[MAX_PATH + 1];
  if (system.empty() || !GetVolumePathNameW(ToWide(system).c_str(), root, MAX_PATH + 1)) return L"";
  return root;
}

bool VolumeFacts(char drive, std::wstring* label, DWORD* serial) {
  std::wstring root = VolumeRootOf(DriveRoot(drive));
  wchar_t name[MAX_PATH + 1] = L"";
  DWORD number = 0;
  if (root.empty() || !GetVolumeInformationW(root.c_str(), name, MAX_PATH + 1, &number, nullptr, nullptr, nullptr, 0)) {
    return false;
  }
  if (label) *label = name;
  if (serial) *serial = number;
  return true;
}

// GetDiskFreeSpaceExW asks for a folder: a file's is its parent's.
bool SpaceAt(const std::string& system, ULARGE_INTEGER& free, ULARGE_INTEGER& total) {
  std::string folder = system;
  if (!folder.empty() && !IsFolder(folder)) folder = folder.substr(0, folder.find_last_of('\\') + 1);
  if (folder.empty()) return false;
  if (folder.back() != '\\') folder += '\\';
  return GetDiskFreeSpaceExW(LongPath(folder).c_str(), &free, &total, nullptr) != 0;
}

}  // namespace

int ReadAttributes(const std::string& systemPath) {
  DWORD bits = GetFileAttributesW(LongPath(systemPath).c_str());
  if (bits == INVALID_FILE_ATTRIBUTES) return -1;
  return static_cast<int>(bits & (SETTABLE | FILE_ATTRIBUTE_DIRECTORY));
}

bool WriteAttributes(const std::string& systemPath, int attributes) {
  std::wstring wide = LongPath(systemPath);
  DWORD current = GetFileAttributesW(wide.c_str());
  return current != INVALID_FILE_ATTRIBUTES && SetFileAttributesW(wide.c_str(), WithLetters(current, attributes));
}

int StoredAttributes(const std::string& systemPath, int def) {
  DWORD bits = GetFileAttributesW(LongPath(systemPath).c_str());
  return bits == INVALID_FILE_ATTRIBUTES ? def : static_cast<int>(bits) & STORED;
}

int StoredAttributesOf(int fd, int def) {
  BY_HANDLE_FILE_INFORMATION info;
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return def;
  return static_cast<int>(info.dwFileAttributes) & STORED;
}

// The letters set on the handle, so that a copy carries its source's flags
// whatever its path.
bool StoreAttributesOn(int fd, int attributes) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  FILE_BASIC_INFO basic;
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
    return false;
  }
  DWORD keep = basic.FileAttributes & (KEPT | FILE_ATTRIBUTE_READONLY);
  basic.FileAttributes = WithLetters(keep, (attributes & STORED) | static_cast<int>(keep & FILE_ATTRIBUTE_READONLY));
  return SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) != 0;
}

std::string VolumeLabel(char drive) {
  std::wstring label;
  return VolumeFacts(drive, &label, nullptr) ? Utf8ToCp850(FromWide(label.c_str())) : "";
}

bool SetVolumeLabel(char drive, const std::string& label) {
  if (label.size() > 32 || label.find('\\') != std::string::npos) return false;
  for (char c : label) {
    if (static_cast<unsigned char>(c) < 32) return false;
  }
  std::wstring root = VolumeRootOf(DriveRoot(drive));
  std::wstring wide = ToWide(Cp850ToUtf8(label));
  return !root.empty() && SetVolumeLabelW(root.c_str(), label.empty() ? nullptr : wide.c_str());
}

std::string VolumeSerial(char drive) {
  DWORD serial = 0;
  VolumeFacts(drive, nullptr, &serial);
  char text[16];
  std::snprintf(text, sizeof text, "%04lX-%04lX", (serial >> 16) & 0xFFFFUL, serial & 0xFFFFUL);
  return text;
}

std::int64_t FreeBytesAt(const std::string& systemPath) {
  ULARGE_INTEGER free, total;
  return SpaceAt(systemPath, free, total) ? static_cast<std::int64_t>(free.QuadPart) : 0;
}

std::int64_t TotalBytesAt(const std::string& systemPath) {
  ULARGE_INTEGER free, total;
  return SpaceAt(systemPath, free, total) ? static_cast<std::int64_t>(total.QuadPart) : 0;
}

std::int64_t FreeBytes(char drive) { return FreeBytesAt(DriveRoot(drive)); }
std::int64_t TotalBytes(char drive) { return TotalBytesAt(DriveRoot(drive)); }
