/*
 * Runs the program without keys so that the panel is drawn, finds the entries' rows on that
 * screen, and turns their distances from row 2 into keys for a later run.
 */
#include "fileops/fileops_rig.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "panel/panel_screen.h"

namespace {

// A long name shows cut short at the line number: its beginning finds it.
int RowOrFail(const std::string& name) {
  int row = RowOfName(name);
  for (int at = 2; row == 0 && at <= 24; ++at) {
    std::string shown = NameOf(at);
    // Without the minimum of 40, an empty or short shown name such as "a" would pass as the
    // beginning of "a.txt".
    if (shown.size() >= 40 && name.compare(0, shown.size(), shown) == 0) row = at;
  }
  if (row == 0) ADD_FAILURE() << name << " is not shown";
  return row;
}

}  // namespace

std::string KeysTo(const Sandbox& box, const std::string& name, const std::string& folder) {
  box.Run({folder}, "");
  int row = RowOrFail(name);
  return row > 2 ? Repeat("{Down}", row - 2) : "";
}

std::string KeysSelecting(const Sandbox& box, const std::vector<std::string>& names, const std::string& folder) {
  box.Run({folder}, "");
  std::vector<int> rows;
  for (const std::string& name : names) rows.push_back(RowOrFail(name));
  // The keys only move down, so rows must ascend: 3 and 5 give one Down, space, two Downs, space.
  std::sort(rows.begin(), rows.end());
  std::string keys;
  int at = 2;
  for (int row : rows) {
    if (row > at) keys += Repeat("{Down}", row - at);
    keys += " ";
    at = row;
  }
  return keys;
}

std::string KeysToFolder(const std::string& path) { return "\\" + path + "{Enter}"; }

std::string TextAt(int row, int column, std::size_t length) {
  return ScreenRow(row).substr(static_cast<std::size_t>(column - 1), length);
}
