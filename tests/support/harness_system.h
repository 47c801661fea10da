// The system's half of the sandbox harness (harness_posix.cpp,
// harness_win32.cpp): making, entering and removing the sandbox's folder,
// and the variables that point the program at its temp and settings folders.
//
//     std::string root = NewSandboxRoot();   // a fresh, empty folder
//     EnterSandboxFolder(root + "/c");
//     RemoveSandbox(root);
#pragma once

#include <ctime>
#include <string>

std::string NewSandboxRoot();
// Nobody but the user may write in the temp folder, or the program does not take it.
void MakeFolderPrivate(const std::string& path);
bool EnterSandboxFolder(const std::string& path);
// Leaves the sandbox and removes it, folders a test made unreadable too.
void RemoveSandbox(const std::string& root);
// The modification and access time of the entry itself, never a link's target.
void SetEntryTime(const std::string& path, std::time_t when);
