// A viewer on its own: a sandbox with the folder C:\work, a fresh state
// record, a virtual console, and ViewFile run with a key script.
//
//     ViewerRig rig;                       // 25 rows
//     rig.Write("a.txt", "abc\r\n");
//     rig.View("a.txt", "{Down}");         // false: the script ran out in the viewer
//     EXPECT_EQ(ScreenRow(2).substr(0, 3), "abc");
#pragma once

#include <cstdint>
#include <string>

#include "support/harness.h"

// count lines prefix + "line 0", prefix + "line 1", ..., each ending in LF.
std::string NumberedLines(const std::string& prefix, int count);

struct ViewerRig {
  explicit ViewerRig(int rows = 25);
  ~ViewerRig();

  Sandbox box;

  // Writes c/work/name.
  void Write(const std::string& name, const std::string& content) const;
  // A file of size bytes that reads as zeros, without taking the space.
  void WriteSparse(const std::string& name, std::int64_t size) const;
  // Views C:\work\name with the script; true when the viewer returned,
  // false when it wanted a key after the script ran out.
  bool View(const std::string& name, const std::string& script) const;
  // The panel's reopening of slot digit (a key "1" to "9") with the script.
  bool Reopen(char digit, const std::string& script) const;
  // Body row r of the text view (0 for screen row 2), trailing blanks dropped.
  static std::string Row(int r);
};
