// Reading the panel back from the virtual screen: which row holds the
// cursor, which entry a row shows, which rows are selected; and a folder of
// many names to read it in.
//
//     int row = RowOfName("verslag.txt");   // screen row, 0 when not shown
//     EXPECT_EQ(CursorRow(), row);
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/harness.h"

// Screen row of the cursor bar (foreground 1 in column 1), 0 when none.
inline int CursorRow(int lastBodyRow = 24) {
  for (int row = 2; row <= lastBodyRow; ++row) {
    if (Foreground(row, 1) == 1) return row;
  }
  return 0;
}

// The line number at the end of a body row, 0 for a blank row.
inline long LineNumberOf(int row) {
  std::string text = ScreenRow(row);
  std::size_t end = text.find_last_not_of(' ');
  if (end == std::string::npos) return 0;
  std::size_t start = text.find_last_of(' ', end);
  return std::stol(text.substr(start + 1, end - start));
}

// The name shown on a body row (from column 37, without the line number).
inline std::string NameOf(int row) {
  std::string text = ScreenRow(row);
  std::size_t end = text.find_last_not_of(' ');
  if (end == std::string::npos || end < 36) return "";
  std::size_t numberStart = text.find_last_of(' ', end);
  std::string body = text.substr(0, numberStart);
  body.erase(body.find_last_not_of(' ') + 1);
  return body.size() > 36 ? body.substr(36) : "";
}

inline int RowOfName(const std::string& name, int lastBodyRow = 24) {
  for (int row = 2; row <= lastBodyRow; ++row) {
    if (NameOf(row) == name) return row;
  }
  return 0;
}

// Line numbers of the rows drawn on a selected (dark grey) background.
inline std::vector<long> SelectedLines(int lastBodyRow = 24) {
  std::vector<long> lines;
  for (int row = 2; row <= lastBodyRow; ++row) {
    if (Background(row, 1) == 8) lines.push_back(LineNumberOf(row));
  }
  return lines;
}

// A key script that presses key count times.
inline std::string Repeat(const std::string& key, int count) {
  std::string script;
  for (int i = 0; i < count; ++i) script += key;
  return script;
}

// count empty files "verslag-00000" and on in the sandbox folder (made).
inline void ManyNames(const Sandbox& box, const std::string& folder, int count) {
  box.Folder(folder);
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/verslag-%05d", i);
#ifdef _WIN32
    box.File(folder + name);
#else
    close(open((box.Path(folder) + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
#endif
  }
}
