// 't' in a real terminal: the editor gets the terminal and the keys typed,
// and the panel comes back when it ends.
#include <sys/stat.h>

#include <string>

#include "terminal/zavro_in_tmux.h"

namespace {

class ExtrasTerminal : public ZavroInTmux {};

TEST_F(ExtrasTerminal, TheEditorHasTheTerminalAndThePanelComesBack) {
  // The stand-in editor reads one line from the terminal into NAME.answer.
  box_.File("edit", "#!/bin/sh\nprintf 'editing %s\\n' \"$1\"\nread answer\nprintf '%s' \"$answer\" > \"$1.answer\"\n");
  chmod(box_.Path("edit").c_str(), 0755);
  box_.File("c/work/notes.txt", "x");
  Run("VISUAL='" + box_.Path("edit") + "' " + PROGRAM);
  ASSERT_TRUE(WaitFor("notes.txt")) << Screen();
  Keys("Down t");
  ASSERT_TRUE(WaitFor("editing " + box_.Path("c/work/notes.txt"))) << Screen();
  Type("hallo");
  Keys("Enter");
  ASSERT_TRUE(WaitFor(" Map van C:\\work\\")) << Screen();
  EXPECT_TRUE(WaitFor("notes.txt.answer")) << Screen();  // listed again after the editor
  EXPECT_EQ(box_.Read("c/work/notes.txt.answer"), "hallo");
  Keys("Escape");
  EXPECT_TRUE(WaitForEnd(PROGRAM)) << Screen();
}

}  // namespace
