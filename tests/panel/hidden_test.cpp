// '.' leaves out the hidden entries (dot names and entries with the H
// letter) in every folder until it is pressed again; marks and the cursor
// stay with their entries, and an entry left out loses its mark, so that no
// command acts on what the panel does not show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/state.h"
#include "panel/listing.h"
#include "panel/panel_screen.h"
#include "platform/console/virtual_console.h"
#include "support/harness.h"

namespace {

std::vector<std::string> ShownNames() {
  std::vector<std::string> lines, names;
  ReadListingLines(1, 100, lines);
  for (const std::string& line : lines) names.push_back(EntryName(line));
  return names;
}

TEST(HiddenEntries, TheDotKeyLeavesThemOutAndBringsThemBack) {
  Sandbox box;
  for (const char* name : {"c/work/.profiel", "c/work/systeem.txt", "c/work/verborgen.txt", "c/work/zichtbaar.txt",
                           "c/work/sub/.stil", "c/work/sub/open.txt"}) {
    box.File(name, "x");
  }
  // H on verborgen.txt, S on systeem.txt, through the attribute editor.
  box.Run({"C:\\work"}, "{Down}{Down}{Down}{Down}ah{Enter}{Up}as{Enter}");
  EXPECT_EQ(ShownNames(), (std::vector<std::string>{"..", ".profiel", "sub", "systeem.txt", "verborgen.txt",
                                                     "zichtbaar.txt"}));
  box.Run({"C:\\work"}, ".");
  EXPECT_EQ(ShownNames(), (std::vector<std::string>{"..", "sub", "systeem.txt", "zichtbaar.txt"}));
  // The choice holds in the next folder, and is undone by the same key.
  box.Run({"C:\\work"}, ".{Down}{Enter}");
  EXPECT_EQ(ShownNames(), (std::vector<std::string>{"..", "open.txt"}));
  box.Run({"C:\\work"}, "..");
  EXPECT_EQ(ShownNames().size(), 6u);

  // Marked: .profiel and zichtbaar.txt; hidden, only zichtbaar.txt keeps its
  // mark and the cursor stays on it, and 'd' takes only that one.
  box.Run({"C:\\work"}, "{Down}{Space}{End}{Space}.dj");
  EXPECT_EQ(box.List("c/work"), (std::vector<std::string>{".profiel", "sub", "systeem.txt", "verborgen.txt"}));
  box.Run({"C:\\work"}, "{Down}{Space}{Down}{Down}{Space}.");
  EXPECT_EQ(EntryName(state.currentLine), "systeem.txt");
  EXPECT_EQ(state.selectionFlags[3], 1);
  EXPECT_EQ(state.selectionFlags[1] + state.selectionFlags[2], 0);
}

}  // namespace
