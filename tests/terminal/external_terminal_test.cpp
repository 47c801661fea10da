// An editor started by the interpreter in a real terminal (tmux): it gets
// the terminal and the keys typed, Ctrl+C reaches it and not the program
// waiting for it, and the program's screen comes back afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "terminal/tmux_shell.h"

namespace {

class ExternalTerminal : public TmuxShell {
 protected:
  void SetUp() override {
    TmuxShell::SetUp();
    if (IsSkipped()) return;
    // The stand-in editor reads one line from the terminal into NAME.answer.
    box_.File("edit", "#!/bin/sh\nprintf 'editing %s\\n' \"$1\"\nread answer\n"
                      "printf '%s' \"$answer\" > \"$1.answer\"\n");
    chmod(box_.Path("edit").c_str(), 0755);
    StartShell("LANG=C.UTF-8 PS1='$ '");
  }

  // The line goes through a script file, out of reach of the shell's quoting.
  void RunLine(const std::string& line) {
    std::ofstream(box_.Path("run.sh")) << "cd '" << box_.root << "/c' && ZAVRO_DRIVES='C=" << box_.root
                                       << "/c' VISUAL='" << box_.root << "/edit' TERM=xterm-256color exec '"
                                       << ZAVRO_BUILD_DIR << "/run-line' '" << line << "'\n";
    Type("sh " + box_.root + "/run.sh");
    Keys("Enter");
  }

  Sandbox box_;
};

TEST_F(ExternalTerminal, TheEditorHasTheTerminalAndTheScreenComesBack) {
  RunLine("notepad \"C:\\x.txt\"");
  ASSERT_TRUE(WaitFor("editing " + box_.root + "/c/x.txt")) << Screen();
  Type("hallo");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("after the line, q ends")) << Screen();
  EXPECT_NE(Screen().find("before the line"), std::string::npos) << Screen();  // repainted
  EXPECT_EQ(box_.Read("c/x.txt.answer"), "hallo");
  Keys("q");
  ASSERT_TRUE(WaitForEnd("run-line")) << Screen();

  // Ctrl+C while the editor runs ends the editor only.
  RunLine("notepad \"C:\\y.txt\"");
  ASSERT_TRUE(WaitFor("editing " + box_.root + "/c/y.txt")) << Screen();
  Keys("C-c");
  EXPECT_TRUE(WaitFor("after the line, q ends")) << Screen();
  Keys("q");
}

}  // namespace
