// A shell in a private tmux server, started in the sandbox folder c/work with
// the sandbox mapped as drives C: and D:, for the tests that run the real
// browser in a real terminal.
//
//     class MyTerminal : public ZavroInTmux {};
//     TEST_F(MyTerminal, Starts) {
//       Run(PROGRAM);
//       ASSERT_TRUE(WaitFor(" Map van C:\\work\\")) << Screen();
//       Keys("Escape");
//     }
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/harness.h"
#include "terminal/tmux_shell.h"

const std::string PROGRAM = std::string(ZAVRO_BUILD_DIR) + "/zavro";

class ZavroInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    box_.Folder("c/work");
    tmux_ = "tmux -L zavro-test-" + std::to_string(getpid()) + " -f /dev/null -u ";
    std::string environment = "env -u ZAVRO_LANG LANG=C.UTF-8 TERM=xterm-256color PS1='$ ' TMPDIR='" +
                              box_.Path("c/Temp") + "' XDG_CONFIG_HOME='" + box_.Path("c/AppData") +
                              "' ZAVRO_DRIVES='C=" + box_.Path("c") + ";D=" + box_.Path("d") + "'";
    ShellOutput(tmux_ + "new-session -d -x 80 -y 25 -c '" + box_.Path("c/work") + "' \"" + environment +
                " sh\"");
    ASSERT_TRUE(WaitFor("$")) << Screen();
  }

  void TearDown() override {
    if (!tmux_.empty()) ShellOutput(tmux_ + "kill-server 2>/dev/null");
  }

  void Keys(const std::string& names) { ShellOutput(tmux_ + "send-keys " + names); }
  void Type(const std::string& text) { ShellOutput(tmux_ + "send-keys -l '" + text + "'"); }
  void Run(const std::string& line) {
    Type(line);
    Keys("Enter");
  }
  std::string Screen() { return ShellOutput(tmux_ + "capture-pane -p"); }
  // Polls the screen until it shows (or no longer shows) text, for at most ten seconds.
  bool WaitFor(const std::string& text, bool shown = true) { return PaneShows(tmux_, text, "", shown); }

  Sandbox box_;
  std::string tmux_;
};
