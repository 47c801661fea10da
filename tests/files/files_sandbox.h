// The sandbox of the tests that run on both systems (Linux, and Windows
// under Wine) over the file services: a folder of the test's own as drive
// D:, its folder "e" as drive E: and "tmp" in it as the temp folder.
//
//     FilesSandbox box;
//     ASSERT_TRUE(ReplaceFile("D:\\a.txt", "x\r\n"));
//     EXPECT_EQ(box.Names(), (std::set<std::string>{"a.txt", "e", "tmp"}));
#pragma once

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <windows.h>
#undef ReplaceFile  // the file services have one of their own
#undef SetVolumeLabel
#else
#include <unistd.h>
#endif

#include "platform/files/files.h"
#include "platform/files/folderwatch.h"
#include "platform/files/session.h"
#include "support/wine.h"

namespace fs = std::filesystem;

inline std::string Utf8(const fs::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A folder in parent made for the caller alone, named stem-N with the first
// N not there yet; empty when none can be made. Wine's process ids repeat
// (every new server counts from the same number, and test programs run
// beside each other in several), so an id in the name is no owner's mark.
inline fs::path FreshFolder(const fs::path& parent, const std::string& stem) {
  static int made = 0;
  for (;;) {
    fs::path folder = parent / (stem + "-" + std::to_string(++made));
    std::error_code error;
    if (fs::create_directory(folder, error)) return folder;
    if (error) return {};
  }
}

// A folder of the test's own as drive D:, its folder "e" as drive E: and
// "tmp" in it as the temp folder; D:\ is the current folder.
struct FilesSandbox {
  fs::path root;

  FilesSandbox() {
#ifdef _WIN32
    std::string process = std::to_string(GetCurrentProcessId());
#else
    std::string process = std::to_string(getpid());
#endif
    root = FreshFolder(fs::temp_directory_path(), "zavro-files-" + process);
    if (root.empty()) throw std::runtime_error("no sandbox folder could be made in the temp folder");
    fs::create_directories(root / "e");
    fs::create_directories(root / "tmp");
    fs::permissions(root / "tmp", fs::perms::owner_all);
    setenv("ZAVRO_DRIVES", ("D=" + Utf8(root) + ";E=" + Utf8(root / "e")).c_str(), 1);
    setenv("TEMP", Utf8(root / "tmp").c_str(), 1);
    setenv("ZAVRO_CODEPAGE", "850", 1);
    ReloadEnvironment();
    ChangeFolder("D:\\");
  }

  ~FilesSandbox() {
    ReleaseSlot();
    for (int slot = 0; slot < WATCH_SLOTS; ++slot) StopWatching(slot);
    unsetenv("ZAVRO_DRIVES");
    unsetenv("TEMP");
    unsetenv("ZAVRO_CODEPAGE");
    // Windows keeps a process's current folder from being removed.
    std::error_code ignored;
    fs::current_path(fs::temp_directory_path(), ignored);
    ReloadEnvironment();
    RemoveTree(root);
  }

  // The C++ library's own removal would name "x." as "x" on Windows and
  // never get past it: the tree goes by "\\?\" paths there.
  static void RemoveTree(const fs::path& path) {
#ifdef _WIN32
    std::wstring full = L"\\\\?\\" + path.wstring();
    // A link is removed as itself, never entered: a link back up the tree
    // would be walked until the path grew too long. Wine removes neither
    // kind of Linux link; it stays, in a folder no other test takes.
    DWORD attributes = GetFileAttributesW(full.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      if (!DeleteFileW(full.c_str())) RemoveDirectoryW(full.c_str());
      return;
    }
    SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (DeleteFileW(full.c_str())) return;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((full + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") RemoveTree(path / name);
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(full.c_str());
#else
    std::error_code ignored;
    fs::remove_all(path, ignored);
#endif
  }

  std::string WindowsPath(const fs::path& path) const {
    return "D:\\" + Utf8(path.lexically_relative(root));
  }

  // The names in the sandbox's root, as the system stores them.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(root)) names.insert(Utf8(entry.path().filename()));
    return names;
  }
};

