// An editor started by the interpreter in a real terminal (tmux): it gets
// the terminal and the keys typed, Ctrl+C reaches it and not the program
// waiting for it, and the program's screen comes back afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "terminal/tmux_shell.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ExternalTerminal : public TmuxShell {
 protected:
  void SetUp() override {
    TmuxShell::SetUp();
    if (IsSkipped()) return;
    char pattern[] = "/tmp/zavro-editor-XXXXXX";
    root_ = mkdtemp(pattern);
    mkdir((root_ + "/c").c_str(), 0777);
    // The stand-in editor reads one line from the terminal into NAME.answer.
    std::ofstream(root_ + "/edit") << "#!/bin/sh\nprintf 'editing %s\\n' \"$1\"\nread answer\n"
                                      "printf '%s' \"$answer\" > \"$1.answer\"\n";
    chmod((root_ + "/edit").c_str(), 0755);
    StartShell("LANG=C.UTF-8 PS1='$ '");
  }

  void TearDown() override {
    TmuxShell::TearDown();
    if (!root_.empty()) ShellOutput("rm -rf '" + root_ + "'");
  }

  // The line goes through a script file, out of reach of the shell's quoting.
  void RunLine(const std::string& line) {
    std::ofstream(root_ + "/run.sh") << "cd '" << root_ << "/c' && ZAVRO_DRIVES='C=" << root_ << "/c' VISUAL='" << root_
                                     << "/edit' TERM=xterm-256color exec '" << ZAVRO_BUILD_DIR << "/run-line' '" << line
                                     << "'\n";
    Type("sh " + root_ + "/run.sh");
    Keys("Enter");
  }

  std::string root_;
};

TEST_F(ExternalTerminal, TheEditorHasTheTerminalAndTheScreenComesBack) {
  RunLine("notepad \"C:\\x.txt\"");
  ASSERT_TRUE(WaitFor("editing " + root_ + "/c/x.txt")) << Screen();
  Type("hallo");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("after the line, q ends")) << Screen();
  EXPECT_NE(Screen().find("before the line"), std::string::npos) << Screen();  // repainted
  EXPECT_EQ(ReadFile(root_ + "/c/x.txt.answer"), "hallo");
  Keys("q");
  ASSERT_TRUE(WaitFor("$")) << Screen();

  // Ctrl+C while the editor runs ends the editor only.
  RunLine("notepad \"C:\\y.txt\"");
  ASSERT_TRUE(WaitFor("editing " + root_ + "/c/y.txt")) << Screen();
  Keys("C-c");
  EXPECT_TRUE(WaitFor("after the line, q ends")) << Screen();
  Keys("q");
}

}  // namespace
