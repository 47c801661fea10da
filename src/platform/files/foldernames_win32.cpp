// The names in a folder and the home folder, for completing a typed path.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/console/textcolumns.h"
#include "platform/files/files.h"

namespace {

std::string Narrow(const wchar_t* text) {
  UINT codePage = Utf8Console() ? CP_UTF8 : 850;
  int size = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, "?", nullptr);
  if (size <= 1) return "";
  std::string narrow(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(codePage, 0, text, -1, narrow.data(), size, codePage == CP_UTF8 ? nullptr : "?", nullptr);
  narrow.resize(static_cast<std::size_t>(size - 1));
  return narrow;
}

std::wstring Wide(const std::string& text) {
  UINT codePage = Utf8Console() ? CP_UTF8 : 850;
  int size = MultiByteToWideChar(codePage, 0, text.c_str(), -1, nullptr, 0);
  if (size <= 1) return L"";
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(codePage, 0, text.c_str(), -1, wide.data(), size);
  wide.resize(static_cast<std::size_t>(size - 1));
  return wide;
}

}  // namespace

bool ListFolderNames(const std::string& folder, std::vector<FolderEntryName>& entries) {
  entries.clear();
  std::string pattern = folder.empty() ? "." : folder;
  if (pattern.back() != '\\' && pattern.back() != '/' && pattern.back() != ':') pattern += '\\';
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(Wide(pattern + "*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                   nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    entries.push_back({Narrow(found.cFileName), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return true;
}

std::string HomeFolder() {
  wchar_t home[MAX_PATH];
  DWORD length = GetEnvironmentVariableW(L"USERPROFILE", home, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return "";
  return Narrow(home);
}
