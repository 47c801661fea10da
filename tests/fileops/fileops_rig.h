// What the tests of copy, move, delete and the name commands share: keys
// that bring the cursor onto an entry or select several, read off the
// panel as the program draws the folder now.
//
//     Sandbox box;
//     box.File("c/work/a.txt", "x");
//     box.Run({"C:\\work"}, KeysTo(box, "a.txt") + "k2");
//     EXPECT_EQ(box.Read("c/work/a(Kopie).txt"), "x");
#pragma once

#include <string>
#include <vector>

#include "support/harness.h"

// Down keys from the first row of C:\work (or folder) to the entry's row.
std::string KeysTo(const Sandbox& box, const std::string& name, const std::string& folder = "C:\\work");
// Keys that select each entry with the space bar, top to bottom; the cursor
// ends on the lowest of them.
std::string KeysSelecting(const Sandbox& box, const std::vector<std::string>& names,
                          const std::string& folder = "C:\\work");
// Keys that show another folder through the path change ('\').
std::string KeysToFolder(const std::string& path);

// length characters of a screen row from column on (1-based).
std::string TextAt(int row, int column, std::size_t length);
