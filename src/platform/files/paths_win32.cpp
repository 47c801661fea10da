// Windows paths on Win32: the drives are the system's own (a letter may be
// put on a folder instead, through ZAVRO_DRIVES: "C=D:\sandbox\c"), each
// with its current folder; a component is looked up exactly, then
// case-blind, then by its shown form, and several matches or none is "not
// found", as on Linux. Names reach the system through "\\?\" paths, so "x."
// and "x" are two entries and CON is a name like any other.
#include "platform/files/system_win32.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/console/codepage.h"
#include "platform/console/textcolumns.h"
#include "platform/files/files.h"
#include "platform/files/folderwatch_win32.h"
#include "platform/files/paths.h"
#include "platform/files/system.h"

namespace {

// The characters a Win32 path gives a meaning of its own (patterns, the
// stream after ':'): a name holding one never reaches the system as it is.
const char* const SYSTEM_SPECIAL = "\"*?<>|:";

std::string Variable(const wchar_t* name) {
  wchar_t buffer[32768];
  DWORD length = GetEnvironmentVariableW(name, buffer, 32768);
  return length == 0 || length >= 32768 ? "" : FromWide(buffer, static_cast<int>(length));
}

// A full system path in its parts: the volume ("C:" or "\\server\share")
// and the names below it, with "." and ".." taken away; false when it is
// not a full path.
bool SplitSystem(const std::string& path, std::string& volume, std::vector<std::string>& names) {
  std::string rest = path;
  if (rest.compare(0, 8, "\\\\?\\UNC\\") == 0) {
    rest = "\\\\" + rest.substr(8);
  } else if (rest.compare(0, 4, "\\\\?\\") == 0) {
    rest = rest.substr(4);
  }
  std::size_t start;
  if (rest.size() >= 2 && IsLetter(rest[0]) && rest[1] == ':') {
    if (rest.size() > 2 && !IsSeparator(rest[2])) return false;
    volume = std::string(1, Upper(rest[0])) + ":";
    start = 2;
  } else if (rest.size() > 2 && IsSeparator(rest[0]) && IsSeparator(rest[1])) {
    std::size_t server = rest.find_first_of("\\/", 2);
    std::size_t share = server == std::string::npos ? server : rest.find_first_of("\\/", server + 1);
    volume = rest.substr(0, share);
    start = share == std::string::npos ? rest.size() : share;
  } else {
    return false;
  }
  names.clear();
  CollapseNames(rest, start, "\\/", names);
  return true;
}

}  // namespace

std::string JoinSystem(const std::string& root, const std::vector<std::string>& names) {
  std::string path = root;
  for (const std::string& name : names) {
    if (path.empty() || path.back() != '\\') path += '\\';
    path += name;
  }
  if (path.size() == 2 && path[1] == ':') path += '\\';
  return path;
}

// A root in ZAVRO_DRIVES is a full path of a folder; anything else leaves
// the letter as the system has it.
std::string MappedRoot(const std::string& folder) {
  std::string volume;
  std::vector<std::string> names;
  if (!SplitSystem(folder, volume, names)) return "";
  return JoinSystem(volume, names);
}

void SystemDrives(std::string roots[26]) {
  DWORD present = GetLogicalDrives();
  for (int d = 0; d < 26; ++d) {
    roots[d] = (present & (1u << d)) ? std::string(1, static_cast<char>('A' + d)) + ":\\" : "";
  }
}

std::string SystemVariable(const char* name) { return Variable(ToWide(name).c_str()); }

std::string VariableText(const std::string& value) { return Utf8ToCp850(value); }

const char* const DRIVE_MAP_EXAMPLE = "D=D:\\data;E=\\\\server\\share";

bool SystemCurrentFolder(std::string& folder) {
  wchar_t buffer[32768];
  DWORD length = GetCurrentDirectoryW(32768, buffer);
  if (length == 0 || length >= 32768) return false;
  folder = FromWide(buffer, static_cast<int>(length));
  return true;
}

void EnterSystemFolder(const std::string& folder) { SetCurrentDirectoryW(ToWide(folder).c_str()); }

// The drive whose root holds a full system path (the longest root wins)
// and the names below that root.
bool SplitUnderDrive(const std::string& system, char& drive, std::vector<std::string>& names) {
  std::string volume;
  std::vector<std::string> parts;
  if (!SplitSystem(system, volume, parts)) return false;
  int best = -1;
  std::size_t bestLength = 0;
  for (int d = 0; d < 26; ++d) {
    if (drives.roots[d].empty()) continue;
    std::string rootVolume;
    std::vector<std::string> rootNames;
    if (!SplitSystem(drives.roots[d], rootVolume, rootNames) || !SameSystemName(rootVolume, volume) ||
        rootNames.size() > parts.size()) {
      continue;
    }
    bool inside = true;
    for (std::size_t i = 0; i < rootNames.size() && inside; ++i) inside = SameSystemName(rootNames[i], parts[i]);
    if (inside && (best < 0 || rootNames.size() + 1 > bestLength)) {
      best = d;
      bestLength = rootNames.size() + 1;
    }
  }
  if (best < 0) return false;
  drive = static_cast<char>('A' + best);
  names.assign(parts.begin() + static_cast<std::ptrdiff_t>(bestLength - 1), parts.end());
  return true;
}

// Finds the entry of a folder meant by a name of the program's code page.
// The system finds a name case-blind, so what it finds is that entry only
// when it is spelt exactly so; otherwise the folder's entries are compared
// by their shown form, exactly and then (unless exactOnly) case-blind, as
// on Linux. reached tells whether the entry itself answered. The system
// never sees the name as a search pattern: a name holding '?' or '*' is
// only compared with the listed names, and with patternAllowed a '?' that
// no shown name equals is read as dir reads it, for the one entry it
// matches.
Lookup LookupName(const std::string& folder, const std::string& name, std::string& systemName, bool& reached,
                  bool exactOnly, bool patternAllowed) {
  reached = false;
  std::string wanted = Cp850ToUtf8(name);
  WIN32_FIND_DATAW found;
  if (name.find_first_of(SYSTEM_SPECIAL) == std::string::npos) {
    HANDLE search = FindFirstFileExW(LongPath(JoinSystem(folder, {wanted})).c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
    if (search != INVALID_HANDLE_VALUE) {
      FindClose(search);
      if (FromWide(found.cFileName) == wanted) {
        systemName = wanted;
        reached = true;
        return FOUND;
      }
    }
  }
  HANDLE search = FindFirstFileExW(LongPath(JoinSystem(folder, {"*"})).c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return MISSING;
  bool pattern = patternAllowed && name.find('?') != std::string::npos && name.find('*') == std::string::npos;
  NameTally tally;
  int matched = 0;
  std::string matchedName;
  do {
    if (std::wcscmp(found.cFileName, L".") == 0 || std::wcscmp(found.cFileName, L"..") == 0) continue;
    std::string raw = FromWide(found.cFileName);
    std::string shown = ShownName(raw);
    TallyEntry(tally, raw.c_str(), shown, name, exactOnly);
    if (pattern && MatchesPattern(name, shown)) {
      ++matched;
      matchedName = raw;
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  Lookup tallied = TalliedEntry(tally, systemName);
  if (tallied != MISSING || !pattern) return tallied;
  if (matched == 1) systemName = matchedName;
  return matched == 1 ? FOUND : matched > 1 ? AMBIGUOUS : MISSING;
}

// A name a new entry may get: none of the characters the system reads as
// patterns or a stream, no control character.
bool NewNameAllowed(const std::string& name) {
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 32 || std::strchr(SYSTEM_SPECIAL, c)) return false;
  }
  return !name.empty();
}

namespace {

// The program's strings in the code page of the console, as UTF-16.
std::wstring ProgramWide(const std::string& text) {
  UINT page = Utf8Console() ? CP_UTF8 : 850;
  int length = MultiByteToWideChar(page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (length > 0) MultiByteToWideChar(page, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string WideToCp850(const std::wstring& wide) {
  int length = WideCharToMultiByte(850, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), nullptr,
                                   0, "?", nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  if (length > 0) {
    WideCharToMultiByte(850, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), text.data(),
                        length, "?", nullptr);
  }
  return text;
}

}  // namespace

// Case folding from the system: each byte of code page 850 whose upper
// case the code page has too.
unsigned char UpperCp850(unsigned char byte) {
  wchar_t wide = 0;
  char single = static_cast<char>(byte);
  if (MultiByteToWideChar(850, 0, &single, 1, &wide, 1) != 1) return byte;
  CharUpperBuffW(&wide, 1);
  char back = 0;
  BOOL lost = FALSE;
  if (WideCharToMultiByte(850, WC_NO_BEST_FIT_CHARS, &wide, 1, &back, 1, nullptr, &lost) == 1 && !lost) {
    return static_cast<unsigned char>(back);
  }
  return byte;
}

std::wstring ToWide(const std::string& utf8) {
  int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

std::string FromWide(const wchar_t* text, int length) {
  if (length < 0) length = static_cast<int>(std::wcslen(text));
  int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

std::wstring LongPath(const std::string& systemPath) {
  if (systemPath.compare(0, 4, "\\\\?\\") == 0) return ToWide(systemPath);
  if (systemPath.size() > 2 && IsSeparator(systemPath[0]) && IsSeparator(systemPath[1])) {
    return L"\\\\?\\UNC\\" + ToWide(systemPath.substr(2));
  }
  return L"\\\\?\\" + ToWide(systemPath);
}

bool SameSystemName(const std::string& a, const std::string& b) {
  std::wstring wa = ToWide(a), wb = ToWide(b);
  return CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(), static_cast<int>(wb.size()),
                              TRUE) == CSTR_EQUAL;
}

bool SystemPathWithin(const std::string& path, const std::string& top) {
  std::string inner = path, outer = top;
  while (inner.size() > 3 && inner.back() == '\\') inner.pop_back();
  while (outer.size() > 3 && outer.back() == '\\') outer.pop_back();
  return inner.size() >= outer.size() && SameSystemName(inner.substr(0, outer.size()), outer) &&
         (inner.size() == outer.size() || outer.back() == '\\' || inner[outer.size()] == '\\');
}

std::wstring LeaveFolderWithin(const std::string& system) {
  wchar_t buffer[32768];
  DWORD length = GetCurrentDirectoryW(32768, buffer);
  if (length == 0 || length >= 32768) return L"";
  std::wstring current(buffer, length);
  std::string here = FromWide(buffer, static_cast<int>(length));
  if (here.compare(0, 4, "\\\\?\\") == 0) here.erase(0, 4);
  std::string top = system;
  while (top.size() > 3 && top.back() == '\\') top.pop_back();
  std::size_t cut = top.find_last_of('\\');
  if (cut == std::string::npos || top.size() <= 3 || !SystemPathWithin(here, top)) return L"";
  std::string above = top.substr(0, cut == 2 ? 3 : cut);
  if (!SetCurrentDirectoryW(LongPath(above).c_str())) return L"";
  return current;
}

void ReturnToFolder(const std::wstring& left) {
  if (!left.empty() && GetFileAttributesW(left.c_str()) != INVALID_FILE_ATTRIBUTES) SetCurrentDirectoryW(left.c_str());
}

bool EntryFacts(const std::string& systemPath, WIN32_FILE_ATTRIBUTE_DATA& facts) {
  return GetFileAttributesExW(LongPath(systemPath).c_str(), GetFileExInfoStandard, &facts) != 0;
}

std::string JoinSystemPath(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

bool SystemEntryExists(const std::string& systemPath) {
  WIN32_FILE_ATTRIBUTE_DATA facts;
  return EntryFacts(systemPath, facts);
}

bool MakeSystemFolder(const std::string& systemPath) {
  if (CreateDirectoryW(LongPath(systemPath).c_str(), nullptr)) return true;
  errno = ErrnoFromWin32(GetLastError());
  return false;
}

EntryKind KindOfEntry(const std::string& systemPath) {
  WIN32_FILE_ATTRIBUTE_DATA facts;
  if (!EntryFacts(systemPath, facts)) return ENTRY_NONE;
  DWORD bits = facts.dwFileAttributes;
  if (!(bits & FILE_ATTRIBUTE_REPARSE_POINT)) return (bits & FILE_ATTRIBUTE_DIRECTORY) ? ENTRY_FOLDER : ENTRY_OTHER;
  return IsFolder(systemPath) && (bits & FILE_ATTRIBUTE_DIRECTORY) ? ENTRY_LINK_TO_FOLDER : ENTRY_OTHER;
}

// A link to a folder is a folder entry of its own (RemoveDirectoryW takes
// the link, not what it leads to); a link to a file is a file entry.
bool RemoveLink(const std::string& systemPath) {
  ReleaseWatchesWithin(systemPath);
  WIN32_FILE_ATTRIBUTE_DATA facts;
  std::wstring path = LongPath(systemPath);
  bool removed = EntryFacts(systemPath, facts) && (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                     ? RemoveDirectoryW(path.c_str())
                     : DeleteFileW(path.c_str());
  if (!removed) errno = ErrnoFromWin32(GetLastError());
  return removed;
}

bool RemoveEmptyFolder(const std::string& systemPath) {
  ReleaseWatchesWithin(systemPath);
  std::wstring left = LeaveFolderWithin(systemPath);
  bool removed = RemoveDirectoryW(LongPath(systemPath).c_str());
  if (!removed) errno = ErrnoFromWin32(GetLastError());
  ReturnToFolder(left);
  return removed;
}

bool ListFileNames(const std::string& systemFolder, std::vector<std::string>& names) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(LongPath(JoinSystemPath(systemFolder, "*")).c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    // A link or junction to a folder is a folder entry of its own: it
    // counts as itself, as on POSIX.
    bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                  !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    if (!folder) names.push_back(FromWide(found.cFileName));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return true;
}

bool IsFolder(const std::string& systemPath) {
  DWORD bits = GetFileAttributesW(LongPath(systemPath).c_str());
  return bits != INVALID_FILE_ATTRIBUTES && (bits & FILE_ATTRIBUTE_DIRECTORY);
}

bool SameNameCaseBlind(const std::string& a, const std::string& b) {
  if (!Utf8Console() && a.size() != b.size()) return false;
  std::wstring wa = ProgramWide(a), wb = ProgramWide(b);
  return CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(), static_cast<int>(wb.size()),
                              TRUE) == CSTR_EQUAL;
}

bool EntryExists(const std::string& systemPath) {
  WIN32_FILE_ATTRIBUTE_DATA facts;
  return EntryFacts(systemPath, facts);
}

bool ToWindowsPath(const std::string& systemPath, std::string& winPath) {
  EnsureLoaded();
  std::string full = systemPath;
  std::string volume;
  std::vector<std::string> parts;
  if (!SplitSystem(full, volume, parts)) {
    wchar_t buffer[32768];
    DWORD length = GetCurrentDirectoryW(32768, buffer);
    if (length == 0 || length >= 32768) return false;
    full = FromWide(buffer, static_cast<int>(length)) + "\\" + full;
  }
  char drive;
  std::vector<std::string> names;
  if (!SplitUnderDrive(full, drive, names)) return false;
  winPath = JoinWindows(drive, names);
  return true;
}

// The characters Windows forbids in names and controls show as '?'; so do
// the private-use characters U+F000 to U+F0FF, which Wine gives a Linux
// name's forbidden characters, and the U+FFFD of a name that was no valid
// UTF-16.
std::string ShownName(const std::string& systemName) {
  std::string shown;
  shown.reserve(systemName.size());
  std::size_t i = 0;
  while (i < systemName.size()) {
    unsigned char b = static_cast<unsigned char>(systemName[i]);
    if (b < 0x80) {
      ++i;
      shown += (b < 0x20 || b == 0x7F || std::strchr("\"*?<>|:\\", b)) ? '?' : static_cast<char>(b);
      continue;
    }
    char32_t c = 0;
    int length = DecodeUtf8(reinterpret_cast<const unsigned char*>(systemName.data()) + i, systemName.size() - i, c);
    std::size_t start = i;
    i += length > 0 ? static_cast<std::size_t>(length) : 1;
    if (length == 0 || c < 0xA0 || (c >= 0xF000 && c <= 0xF0FF) || c == 0xFFFD) {
      shown += '?';
    } else if (Utf8Console()) {
      shown.append(systemName, start, i - start);
    } else {
      int byte = UnicodeToCp850(c);
      shown += byte < 0 ? '?' : static_cast<char>(byte);
    }
  }
  return shown;
}

std::string Utf8ToCp850(const std::string& text) {
  if (Utf8Console()) return text;
  return WideToCp850(ToWide(text));
}

std::string Cp850ToUtf8(const std::string& text) {
  if (Utf8Console()) return text;
  return FromWide(ProgramWide(text).c_str());
}

// Where a folder really lies, every link and junction on the way followed;
// "" when it cannot be opened.
std::string FinalPath(const std::string& system) {
  HANDLE handle = CreateFileW(LongPath(system).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return "";
  wchar_t buffer[32768];
  DWORD length = GetFinalPathNameByHandleW(handle, buffer, 32768, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(handle);
  return length == 0 || length >= 32768 ? "" : FromWide(buffer, static_cast<int>(length));
}

bool FolderInsideDrives(const std::string& path) {
  EnsureLoaded();
  ResolvedPath resolved;
  if (!ResolvePath(path, false, resolved)) return false;
  std::string target = FinalPath(resolved.posix);
  std::string volume;
  std::vector<std::string> names;
  if (target.empty() || !SplitSystem(target, volume, names)) return false;
  for (const std::string& root : drives.roots) {
    std::string real = root.empty() ? "" : FinalPath(root);
    std::string rootVolume;
    std::vector<std::string> rootNames;
    if (real.empty() || !SplitSystem(real, rootVolume, rootNames) || !SameSystemName(rootVolume, volume) ||
        rootNames.size() > names.size()) {
      continue;
    }
    bool inside = true;
    for (std::size_t i = 0; i < rootNames.size() && inside; ++i) inside = SameSystemName(rootNames[i], names[i]);
    if (inside) return true;
  }
  return false;
}

// The process's own current folder follows, for the programs it starts; a
// folder too long for it is still the program's current folder. A name
// ending in a dot or a blank reaches it only in the "\\?\" form, which
// without the prefix would name another folder.
bool ChangeFolder(const std::string& path) {
  EnsureLoaded();
  ResolvedPath resolved;
  if (!ResolvePath(path, false, resolved) || !IsFolder(resolved.posix)) return false;
  bool plain = true;
  for (const std::string& name : resolved.names) plain = plain && name.back() != '.' && name.back() != ' ';
  SetCurrentDirectoryW(plain ? ToWide(resolved.posix).c_str() : LongPath(resolved.posix).c_str());
  NoteCurrentFolder(resolved);
  return true;
}
