// A fresh folder tree for one test, mapped as drives C: and D:, with its own
// temp and appdata folders; the interpreter and file services are reloaded
// on it, and the tree is removed at the end.
//
//     CommandSandbox box;                        // C:\ is the current folder
//     box.Write("c/Werk/a.txt", "hello");
//     RunCommand("dir /b Werk>%temp%\\out.txt");
//     EXPECT_EQ(box.Read("tmp/out.txt"), "a.txt\r\n");
//
// On Windows the tree lies below the user's temp folder and is written and
// read through the sandbox's Win32 half (support/fixture_win32.h), with "\\?\"
// paths; Path gives the Windows form ("...\\c\\Werk\\a.txt").
#pragma once

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "support/wine.h"
#ifdef _WIN32
#include "support/fixture_win32.h"
#endif

// Lines sorted and joined, one a line: the form Tree and Snapshot compare.
inline std::string SortedLines(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

#ifdef _WIN32
struct CommandSandbox {
  std::string root;
  // The temp folders before, given back at the end: the next sandbox is
  // made there, not inside this one's removed temp folder.
  std::string oldTemp, oldTmp;
  bool hadTemp = false, hadTmp = false;

  explicit CommandSandbox(const char* language = "nl", const std::string& tempName = "tmp") {
    if (const char* temp = std::getenv("TEMP")) hadTemp = true, oldTemp = temp;
    if (const char* tmp = std::getenv("TMP")) hadTmp = true, oldTmp = tmp;
    root = MakeFreshFolder("zavro-interp-");
    for (const char* folder : {"c", "d", "appdata"}) MakeFolders(Path(folder));
    MakeFolders(Path("c/" + tempName));
    setenv("ZAVRO_DRIVES", ("C=" + Path("c") + ";D=" + Path("d")).c_str(), 1);
    setenv("TEMP", Path("c/" + tempName).c_str(), 1);
    setenv("APPDATA", Path("appdata").c_str(), 1);
    setenv("ZAVRO_LANG", language, 1);
    unsetenv("TMP");
    if (!EnterFolder(Path("c"))) root += "\\unusable";
    ReloadEnvironment();
  }

  // Windows keeps a process's current folder from being removed.
  ~CommandSandbox() {
    EnterFolder(root.substr(0, root.find_last_of('\\')));
    RemoveWholeTree(root);
    hadTemp ? setenv("TEMP", oldTemp.c_str(), 1) : unsetenv("TEMP");
    hadTmp ? setenv("TMP", oldTmp.c_str(), 1) : unsetenv("TMP");
  }

  std::string Path(const std::string& relative) const {
    std::string native = relative;
    std::replace(native.begin(), native.end(), '/', '\\');
    return root + "\\" + native;
  }

  void Write(const std::string& relative, const std::string& content) const { WriteWhole(Path(relative), content); }
  void Folder(const std::string& relative) const { MakeFolders(Path(relative)); }
  std::string Read(const std::string& relative) const { return ReadWhole(Path(relative)); }
  bool Exists(const std::string& relative) const { return EntryThere(Path(relative)); }

  // Every entry below a folder, sorted, folders marked with a trailing "/".
  std::string Tree(const std::string& relative) const {
    std::vector<std::string> entries;
    Collect(Path(relative), "", entries);
    return SortedLines(entries);
  }

  static void Collect(const std::string& folder, const std::string& prefix, std::vector<std::string>& entries) {
    for (const std::string& name : NamesIn(folder)) {
      if (FolderThere(folder + "\\" + name)) {
        entries.push_back(prefix + name + "/");
        Collect(folder + "\\" + name, prefix + name + "/", entries);
      } else {
        entries.push_back(prefix + name);
      }
    }
  }
};

#else
struct CommandSandbox {
  std::string root;

  explicit CommandSandbox(const char* language = "nl", const std::string& tempName = "tmp") {
    char pattern[] = "/tmp/zavro-interp-XXXXXX";
    root = mkdtemp(pattern);
    for (const char* folder : {"c", "d", "appdata"}) mkdir((root + "/" + folder).c_str(), 0777);
    mkdir((root + "/c/" + tempName).c_str(), 0700);  // private, or the program makes its own inside
    setenv("ZAVRO_DRIVES", ("C=" + root + "/c;D=" + root + "/d").c_str(), 1);
    setenv("TMPDIR", (root + "/c/" + tempName).c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/appdata").c_str(), 1);
    setenv("ZAVRO_LANG", language, 1);
    for (const char* name : {"TEMP", "TMP", "APPDATA"}) unsetenv(name);
    if (chdir((root + "/c").c_str()) != 0) root += "/unusable";
    ReloadEnvironment();
  }

  ~CommandSandbox() {
    if (chdir("/") != 0) return;
    int top = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    RemoveAt(top, root.substr(1));
    close(top);
  }

  // Removes an entry and all below it through folder handles: a test's tree
  // may lie deeper than any path can name, and may hold folders no one may
  // read.
  static void RemoveAt(int parentFd, const std::string& name) {
    struct stat st;
    if (fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (S_ISDIR(st.st_mode)) {
      fchmodat(parentFd, name.c_str(), 0700, 0);
      int fd = openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr) {
        std::vector<std::string> names;
        while (dirent* entry = readdir(dir)) {
          std::string child = entry->d_name;
          if (child != "." && child != "..") names.push_back(child);
        }
        for (const std::string& child : names) RemoveAt(dirfd(dir), child);
        closedir(dir);
      }
      unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
    } else {
      unlinkat(parentFd, name.c_str(), 0);
    }
  }

  std::string Path(const std::string& relative) const { return root + "/" + relative; }

  void MakeParents(const std::string& relative) const {
    for (std::size_t slash = relative.find('/'); slash != std::string::npos;
         slash = relative.find('/', slash + 1)) {
      mkdir(Path(relative.substr(0, slash)).c_str(), 0777);
    }
  }

  // Writes a file, making its folders first.
  void Write(const std::string& relative, const std::string& content) const {
    MakeParents(relative);
    std::ofstream(Path(relative), std::ios::binary) << content;
  }

  void Folder(const std::string& relative) const {
    MakeParents(relative);
    mkdir(Path(relative).c_str(), 0777);
  }

  std::string Read(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  bool Exists(const std::string& relative) const {
    struct stat st;
    return lstat(Path(relative).c_str(), &st) == 0;
  }

  // Every entry below a folder, sorted, folders marked with a trailing "/".
  std::string Tree(const std::string& relative) const {
    std::vector<std::string> entries;
    Collect(Path(relative), "", entries);
    return SortedLines(entries);
  }

  static void Collect(const std::string& folder, const std::string& prefix, std::vector<std::string>& entries) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
      while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      closedir(dir);
    }
    for (const std::string& name : names) {
      struct stat st;
      lstat((folder + "/" + name).c_str(), &st);
      if (S_ISDIR(st.st_mode)) {
        entries.push_back(prefix + name + "/");
        Collect(folder + "/" + name, prefix + name + "/", entries);
      } else {
        entries.push_back(prefix + name);
      }
    }
  }
};

#endif

// The panel's test harness has a Sandbox class of its own in every test
// program; this one keeps a name of its own so the two never mix, and the
// short name stays for the tests written with it.
using Sandbox = CommandSandbox;
