// Pastes into the panel's prompts, and into the panel and the viewer
// themselves, through the key decoder as the terminal brackets them:
// nothing pasted is ever taken for a command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/state.h"
#include "panel_screen.h"
#include "platform/console/virtual_console.h"
#include "support/harness.h"

namespace {

// Lines that would rename, make, delete and quit if they were keys.
std::string CommandLines(std::size_t bytes) {
  std::string lines;
  while (lines.size() < bytes) lines += "rnieuw\r\nmmap\r\nfbestand\ndj\r\nx\n";
  return lines;
}

struct PasteCase {
  const char* name;
  std::string keys;
  const char* header;  // row 1 afterwards, from its start
};

TEST(PasteInPanel, IsNeverACommand) {
  const PasteCase cases[] = {
      // 'z' takes the text up to the first character that fits no name (the bell).
      {"a name for 'z'", "z{Paste other\ndj}", " Zoek naam: other "},
      {"10 KB of lines for '\\'", "\\{Paste " + CommandLines(10240) + "}", " Voer drive en/of pad in: "},
      {"the panel", "{Paste " + CommandLines(200) + "}", " Map van C:\\work\\"},
      {"the viewer", "{Down}{Enter}{Paste \x1b" + CommandLines(200) + "}", " C:\\work\\a.txt"},
  };
  Sandbox box;
  for (const PasteCase& c : cases) {
    SCOPED_TRACE(c.name);
    box.File("c/work/a.txt", "een regel\n");
    box.File("c/work/other.txt", "blijft\n");
    RunResult run = box.Run({"C:\\work"}, c.keys);
    EXPECT_FALSE(run.ended);
    EXPECT_EQ(ScreenRow(1).substr(0, std::string(c.header).size()), c.header) << VirtualScreenDump();
    EXPECT_EQ(box.List("c/work"), (std::vector<std::string>{"a.txt", "other.txt"}));
  }
}

}  // namespace
