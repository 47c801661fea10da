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

// A terminal of 16 rows: the helper settings box scrolls nothing away and
// Down goes round the three fields shown, so the typed value lands in the
// first field, on the screen.
TEST_F(ExtrasTerminal, TheHelperBoxOnALowTerminalKeepsToTheFieldsShown) {
  ShellOutput(tmux_ + "resize-window -x 80 -y 16");
  Run(PROGRAM);
  ASSERT_TRUE(WaitFor(" Map van C:\\work\\")) << Screen();
  Keys("i");
  ASSERT_TRUE(WaitFor("hulpprogramma's")) << Screen();
  std::string screen = Screen();
  EXPECT_EQ(screen.substr(0, 17), " Map van C:\\work\\") << screen;
  Keys("Down Down Down");
  Type("zip9");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("hulpprogramma's", false)) << Screen();
  EXPECT_EQ(box_.Read("c/AppData/Zavro.ini"), "zip9\r\nUnRAR.exe\r\nNotepad.exe\r\nMOB.exe\r\nNotepad.exe\r\n");
  Keys("Escape");
  EXPECT_TRUE(WaitForEnd(PROGRAM)) << Screen();
}

}  // namespace
