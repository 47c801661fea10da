// The sandbox of the Wine tests of the built-ins: the file services'
// sandbox (D:, the current folder, with "tmp" as the temp folder), a
// console for the interpreter's messages, and entries made and read by
// their "\\?\" paths, so that "x." stays "x." and a trailing blank stays.
//
//     BuiltinSandbox box;
//     box.Make({"bron/a.txt=a", "leeg/"});
//     RunCommand("copy \"bron\\a.txt\" \"leeg\"");
//     EXPECT_EQ(box.Tree("leeg"), "a.txt=a\n");
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/files_sandbox.h"
#include "platform/console/virtual_console.h"
#include "platform/interp/command.h"

// The "\\?\" form takes no '/' in a path.
inline std::wstring Long(const fs::path& path) { return L"\\\\?\\" + fs::path(path).make_preferred().wstring(); }

struct BuiltinSandbox : FilesSandbox {
  BuiltinSandbox() { VirtualReset(25); }

  std::wstring At(const std::string& relative) const {
    return relative.empty() ? Long(root) : Long(root / fs::u8path(relative));
  }
  bool Exists(const std::string& relative) const {
    return GetFileAttributesW(At(relative).c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  // The C++ library would drop a trailing dot of the last name.
  void Folder(const std::string& relative) const {
    fs::path path = root / fs::u8path(relative);
    fs::create_directories(path.parent_path());
    CreateDirectoryW(Long(path).c_str(), nullptr);
  }
  std::string Read(const std::string& relative) const {
    HANDLE file = CreateFileW(At(relative).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (file != INVALID_HANDLE_VALUE && ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      text.append(buffer, got);
    }
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return text;
  }
  DWORD Bits(const std::string& relative) const { return GetFileAttributesW(At(relative).c_str()); }
  void Write(const std::string& relative, const std::string& text) const {
    HANDLE file = CreateFileW(At(relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
  }
  // "path=content" a file, "path/" a folder.
  void Make(const std::vector<std::string>& entries) const {
    for (const std::string& entry : entries) {
      std::size_t equals = entry.find('=');
      if (equals == std::string::npos) {
        Folder(entry.substr(0, entry.size() - 1));
      } else {
        std::string path = entry.substr(0, equals);
        if (path.find('/') != std::string::npos) Folder(path.substr(0, path.rfind('/')));
        Write(path, entry.substr(equals + 1));
      }
    }
  }
  // Every entry below a folder, one a line in name order: "name/" for a
  // folder, "name=content" for a file, "(R)" after a read-only one.
  std::string Tree(const std::string& relative) const {
    std::vector<std::string> lines;
    Walk(relative, "", lines);
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }

 private:
  void Walk(const std::string& folder, const std::string& prefix, std::vector<std::string>& lines) const {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((At(folder) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
      std::string name = Utf8(fs::path(found.cFileName));
      if (name == "." || name == "..") continue;
      std::string readOnly = (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? " (R)" : "";
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        lines.push_back(prefix + name + "/" + readOnly);
        Walk(folder.empty() ? name : folder + "/" + name, prefix + name + "/", lines);
      } else {
        lines.push_back(prefix + name + "=" + Read(folder.empty() ? name : folder + "/" + name) + readOnly);
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
};

// What the interpreter said about the last command line.
inline std::string Said() { return LastCommandReport().firstError; }
