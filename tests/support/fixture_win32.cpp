/*
 * Makes, fills, reads, lists and removes files and folders through the wide-character Win32 calls,
 * with UTF-8 on the caller's side. Paths pass through LongWide on their way to the system, and
 * names come back through FromWideText. WriteWhole relies on MakeFolders for the parents, and
 * RemoveWholeTree finds what lies below a folder with NamesIn. A failed system call shows as
 * false, as an empty result or not at all, so callers must check what matters to them.
 */
#include "support/fixture_win32.h"

#include <windows.h>

#include <algorithm>

// The prefix turns off the system's own path clean-up, so slashes must be turned here and the path
// must be full: "C:/a/b." becomes "\\?\C:\a\b.". The first conversion call only measures; given an
// explicit length, it counts no terminating zero.
std::wstring LongWide(const std::string& path) {
  std::string native = path;
  std::replace(native.begin(), native.end(), '/', '\\');
  int length = MultiByteToWideChar(CP_UTF8, 0, native.data(), static_cast<int>(native.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, native.data(), static_cast<int>(native.size()), wide.data(), length);
  return L"\\\\?\\" + wide;
}

std::string FromWideText(const std::wstring& text) {
  int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                   nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length, nullptr,
                      nullptr);
  return narrow;
}

// Process id and counter keep names apart between processes and between calls. Only a name already
// taken leads to another try; any other error returns the path without a folder, which would
// otherwise loop forever.
std::string MakeFreshFolder(const std::string& prefix) {
  wchar_t buffer[MAX_PATH + 2];
  DWORD length = GetTempPathW(MAX_PATH + 2, buffer);
  std::string temp = FromWideText(std::wstring(buffer, length));
  if (!temp.empty() && temp.back() == '\\') temp.pop_back();
  static unsigned made = 0;
  for (;;) {
    std::string path = temp + "\\" + prefix + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++made);
    if (CreateDirectoryW(LongWide(path).c_str(), nullptr)) return path;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return path;
  }
}

void MakeFolders(const std::string& path) {
  // From the drive's root down; a folder that is there is passed.
  for (std::size_t cut = path.find_first_of("\\/", 3);; cut = path.find_first_of("\\/", cut + 1)) {
    // For "C:\a\b" the search from index 3 skips the root, cuts at 4 for "C:\a", then finds npos,
    // where substr gives the whole path. The loop may therefore end only after this call.
    CreateDirectoryW(LongWide(path.substr(0, cut)).c_str(), nullptr);
    if (cut == std::string::npos) break;
  }
}

bool WriteWhole(const std::string& path, const std::string& content) {
  std::size_t slash = path.find_last_of("\\/");
  if (slash != std::string::npos) MakeFolders(path.substr(0, slash));
  HANDLE file = CreateFileW(LongWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // Empty content needs no write, since CREATE_ALWAYS has already emptied the file.
  bool whole = content.empty() ||
               (WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
                written == content.size());
  CloseHandle(file);
  return whole;
}

std::string ReadWhole(const std::string& path) {
  HANDLE file = CreateFileW(LongWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  std::string content;
  // A file that can't be opened gives the same "" as an empty one; EntryThere tells them apart.
  if (file == INVALID_HANDLE_VALUE) return content;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) content.append(buffer, got);
  CloseHandle(file);
  return content;
}

bool EntryThere(const std::string& path) {
  return GetFileAttributesW(LongWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool FolderThere(const std::string& path) {
  DWORD bits = GetFileAttributesW(LongWide(path).c_str());
  return bits != INVALID_FILE_ATTRIBUTES && (bits & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> NamesIn(const std::string& path) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((LongWide(path) + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(FromWideText(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  // The order in which the system lists names depends on the file system.
  std::sort(names.begin(), names.end());
  return names;
}

void SetModified(const std::string& path, std::time_t when) {
  // Seconds since 1970 in the 100-nanosecond steps since 1601 a FILETIME counts.
  ULONGLONG ticks = static_cast<ULONGLONG>(when) * 10000000ULL + 116444736000000000ULL;
  FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  // Backup semantics are needed to open a folder.
  HANDLE entry = CreateFileW(LongWide(path).c_str(), FILE_WRITE_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (entry == INVALID_HANDLE_VALUE) return;
  SetFileTime(entry, nullptr, &time, &time);
  CloseHandle(entry);
}

void RemoveWholeTree(const std::string& path) {
  std::wstring full = LongWide(path);
  DWORD bits = GetFileAttributesW(full.c_str());
  if (bits == INVALID_FILE_ATTRIBUTES) return;
  // Windows refuses to delete an entry that is still read-only.
  if (bits & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(full.c_str(), bits & ~FILE_ATTRIBUTE_READONLY);
  if (!(bits & FILE_ATTRIBUTE_DIRECTORY)) {
    DeleteFileW(full.c_str());
    return;
  }
  if (!(bits & FILE_ATTRIBUTE_REPARSE_POINT)) {
    for (const std::string& name : NamesIn(path)) RemoveWholeTree(path + "\\" + name);
  }
  // Succeeds only on an empty folder, so the children go first; on a link it removes the link
  // alone.
  RemoveDirectoryW(full.c_str());
}

bool EnterFolder(const std::string& path) {
  // Drops the four characters of the "\\?\" prefix but keeps the turned slashes.
  std::wstring wide = LongWide(path).substr(4);
  return SetCurrentDirectoryW(wide.c_str());
}
