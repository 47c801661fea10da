// The sandbox of the Windows tests that run the interpreter under Wine: the
// file services' sandbox (D:, the current folder, "tmp" as the temp
// folder) with a console for the interpreter's messages, and its entries
// made and read back through "\\?\" paths, so that "b." stays "b.".
//
//     BuiltinSandbox box;
//     box.Write("x.", "x");
//     EXPECT_EQ(RunCommand("rd \"x.\""), 0);
#pragma once

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "files/files_sandbox.h"
#include "platform/console/virtual_console.h"

// The "\\?\" form takes no '/' in a path.
inline std::wstring Long(const fs::path& path) { return L"\\\\?\\" + fs::path(path).make_preferred().wstring(); }

struct BuiltinSandbox : FilesSandbox {
  BuiltinSandbox() { VirtualReset(25); }

  bool Exists(const std::string& relative) const {
    return GetFileAttributesW(Long(root / fs::u8path(relative)).c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  // The C++ library would drop a trailing dot of the last name.
  void Folder(const std::string& relative) const {
    fs::path path = root / fs::u8path(relative);
    fs::create_directories(path.parent_path());
    CreateDirectoryW(Long(path).c_str(), nullptr);
  }
  std::string Read(const std::string& relative) const {
    std::ifstream file(root / fs::u8path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  DWORD Bits(const std::string& relative) const { return GetFileAttributesW(Long(root / fs::u8path(relative)).c_str()); }
  // By the "\\?\" form, so that "b." stays "b.".
  void Write(const std::string& relative, const std::string& text) const {
    HANDLE file = CreateFileW(Long(root / fs::u8path(relative)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
  }
};
