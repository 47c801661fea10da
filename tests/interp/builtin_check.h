// What the built-in command tests share: a fixture tree written from a short
// list, the tree read back with contents and link targets, the messages the
// interpreter wrote on the (virtual) console, and reports from the children
// that run a case as another user or with file systems of their own.
//
//     CommandSandbox box;
//     MakeFixture(box, {"c/W/a.txt=hi", "c/W/sub/", "c/W/up->.."});
//     RunCommand("copy \"W\\a.txt\" \"D:\\\">nul");
//     EXPECT_EQ(Snapshot(box, "d"), "a.txt=hi\n");
//     EXPECT_EQ(ScreenText(), "");
//
// On Windows a fixture holds no links (the tests with links skip there) and
// a snapshot tells files from folders by their attributes.
#pragma once

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "interp/sandbox.h"
#include "platform/console/virtual_console.h"
#include "support/isolation.h"

// "path=content" a file, "path/" a folder, "path->target" a link.
inline void MakeFixture(const CommandSandbox& box, const std::vector<std::string>& entries) {
  for (const std::string& entry : entries) {
    std::size_t arrow = entry.find("->");
    std::size_t equals = entry.find('=');
    if (arrow != std::string::npos) {
      std::string path = entry.substr(0, arrow);
      box.Folder(path.substr(0, path.rfind('/')));
#ifdef _WIN32
      ADD_FAILURE() << "a link in a fixture on Windows: " << entry;
#else
      symlink(entry.substr(arrow + 2).c_str(), box.Path(path).c_str());
#endif
    } else if (equals != std::string::npos) {
      box.Write(entry.substr(0, equals), entry.substr(equals + 1));
    } else {
      box.Folder(entry.substr(0, entry.size() - 1));
    }
  }
}

// Every entry below a sandbox folder, sorted, one a line; the temp folder is
// left out.
inline std::string Snapshot(const CommandSandbox& box, const std::string& relative) {
  std::vector<std::string> lines;
  std::string tree = box.Tree(relative);
  for (std::size_t start = 0, end; (end = tree.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string entry = tree.substr(start, end - start);
    if (relative == "c" && entry.starts_with("tmp/")) continue;
    std::string path = box.Path(relative + "/" + entry);
#ifdef _WIN32
    if (entry.ends_with("/") || !EntryThere(path)) {
      lines.push_back(entry);
    } else {
      lines.push_back(entry + "=" + box.Read(relative + "/" + entry));
    }
#else
    struct stat st;
    if (entry.ends_with("/") || lstat(path.c_str(), &st) != 0) {
      lines.push_back(entry);
    } else if (S_ISLNK(st.st_mode)) {
      char target[4096];
      ssize_t length = readlink(path.c_str(), target, sizeof target);
      lines.push_back(entry + "->" + std::string(target, length > 0 ? length : 0));
    } else if (S_ISREG(st.st_mode)) {
      lines.push_back(entry + "=" + box.Read(relative + "/" + entry));
    } else {
      lines.push_back(entry + " (special)");
    }
#endif
  }
  return SortedLines(lines);
}

#ifndef _WIN32
// Lets OTHER_USER work in the sandbox: the drives and the temp folder open
// to all, and the entries named given to that user.
inline void OpenToOtherUser(const CommandSandbox& box, const std::vector<std::string>& owned) {
  chmod(box.root.c_str(), 0755);
  for (const char* folder : {"c", "d", "c/tmp", "appdata"}) chmod(box.Path(folder).c_str(), 0777);
  for (const std::string& relative : owned) {
    std::vector<std::string> entries = {relative};
    std::string tree = box.Tree(relative);
    for (std::size_t start = 0, end; (end = tree.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string entry = tree.substr(start, end - start);
      if (entry.ends_with("/")) entry.pop_back();
      entries.push_back(relative + "/" + entry);
    }
    for (const std::string& entry : entries) lchown(box.Path(entry).c_str(), OTHER_USER, OTHER_USER);
  }
}
#endif

// The console rows written so far, trailing blank rows left out.
inline std::string ScreenText() {
  std::vector<std::string> rows;
  for (int row = 1; row <= VirtualRows(); ++row) rows.push_back(VirtualRowUtf8(row));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}
