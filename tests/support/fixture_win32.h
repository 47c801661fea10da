// What the tests' sandboxes need of the Windows file system, apart from the
// program's own file services (a fixture made by the code under test would
// hide its faults): folders, whole files, times and removal, on UTF-8 paths
// that reach the system through "\\?\", so that "x." stays "x." and a
// trailing blank is kept.
//
//     MakeFolders("C:\\users\\me\\Temp\\box\\c\\work");
//     WriteWhole("C:\\users\\me\\Temp\\box\\c\\work\\a.", "x");
//     EXPECT_EQ(NamesIn("C:\\users\\me\\Temp\\box\\c\\work"), std::vector<std::string>{"a."});
//     RemoveWholeTree("C:\\users\\me\\Temp\\box");
#pragma once

#include <ctime>
#include <string>
#include <vector>

// The "\\?\" form of a full path ('/' taken as '\').
std::wstring LongWide(const std::string& path);
std::string FromWideText(const std::wstring& text);

// A fresh folder below the user's temp folder, named after prefix.
std::string MakeFreshFolder(const std::string& prefix);
// The folder and every missing one above it.
void MakeFolders(const std::string& path);
// The file with exactly content, its folders made first.
bool WriteWhole(const std::string& path, const std::string& content);
std::string ReadWhole(const std::string& path);  // "" when missing
bool EntryThere(const std::string& path);        // a link counts as itself
bool FolderThere(const std::string& path);
// The names in a folder, sorted.
std::vector<std::string> NamesIn(const std::string& path);
// The modification (and access) time of the entry itself, not of a link's target.
void SetModified(const std::string& path, std::time_t when);
// The entry and all below it, read-only ones too; a link goes, never what it points at.
void RemoveWholeTree(const std::string& path);
// The process's current folder.
bool EnterFolder(const std::string& path);
