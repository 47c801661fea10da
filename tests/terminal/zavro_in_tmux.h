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

#include <string>

#include "support/harness.h"
#include "terminal/tmux_shell.h"

const std::string PROGRAM = std::string(ZAVRO_BUILD_DIR) + "/zavro";

class ZavroInTmux : public TmuxShell {
 protected:
  void SetUp() override {
    TmuxShell::SetUp();
    if (IsSkipped()) return;
    box_.Folder("c/work");
    StartShell(Environment(), box_.Path("c/work"));
  }

  // The shell's environment: the sandbox's temp and settings folders and drives.
  std::string Environment() const {
    return "-u ZAVRO_LANG LANG=C.UTF-8 TERM=xterm-256color PS1='$ ' TMPDIR='" + box_.Path("c/Temp") +
           "' XDG_CONFIG_HOME='" + box_.Path("c/AppData") + "' ZAVRO_DRIVES='C=" + box_.Path("c") +
           ";D=" + box_.Path("d") + "'";
  }

  void Run(const std::string& line) {
    Type(line);
    Keys("Enter");
  }

  Sandbox box_;
};
