// What the terminal tests share to drive a private tmux server: a bounded
// wait for text on the pane (commands run through the harness's ShellOutput),
// and a fixture with a shell in an 80 x 25 pane of its own server, which is
// killed after the test.
//
//     class MyTerminal : public TmuxShell {
//      protected:
//       void SetUp() override {
//         TmuxShell::SetUp();
//         if (!IsSkipped()) StartShell("LANG=C.UTF-8 PS1='$ '");
//       }
//     };
//     TEST_F(MyTerminal, Echoes) {
//       Type("echo hallo");
//       Keys("Enter");
//       EXPECT_TRUE(WaitFor("\nhallo")) << Screen();
//     }
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/harness.h"

// Polls the pane until it shows (or, with shown false, no longer shows)
// text, for at most ten seconds.
inline bool PaneShows(const std::string& tmux, const std::string& text, const std::string& options = "",
                      bool shown = true) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    bool found = ShellOutput(tmux + "capture-pane -p " + options).find(text) != std::string::npos;
    if (found == shown) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

class TmuxShell : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    static int sessions = 0;
    tmux_ = "tmux -L zavro-test-" + std::to_string(getpid()) + "-" + std::to_string(++sessions) + " -f /dev/null -u ";
  }

  void TearDown() override {
    if (!tmux_.empty()) ShellOutput(tmux_ + "kill-server 2>/dev/null");
  }

  // Starts sh under env with environment, in folder ("" for the current
  // one), and waits for its prompt. The program there runs in code page
  // 850 unless environment sets ZAVRO_CODEPAGE.
  void StartShell(const std::string& environment, const std::string& folder = "") {
    std::string startIn = folder.empty() ? "" : "-c '" + folder + "' ";
    // Code page 850 unless the environment given (which may begin with
    // env's options) asks for another.
    ShellOutput(tmux_ + "new-session -d -x 80 -y 25 " + startIn + "\"env ZAVRO_CODEPAGE=850 env " + environment +
                " sh\"");
    ASSERT_TRUE(WaitFor("$")) << Screen();
  }

  void Keys(const std::string& names) { ShellOutput(tmux_ + "send-keys " + names); }
  void Type(const std::string& text) { ShellOutput(tmux_ + "send-keys -l '" + text + "'"); }
  std::string Screen(const std::string& options = "") { return ShellOutput(tmux_ + "capture-pane -p " + options); }
  // Polls the screen until it shows (or no longer shows) text, for at most ten seconds.
  bool WaitFor(const std::string& text, bool shown = true) { return PaneShows(tmux_, text, "", shown); }
  // Polls until program (its file name) is no longer what runs in the
  // pane. A program gives the terminal back before it ends, and its end may
  // take a moment (a sanitizer checks the heap for leaks at exit): keys
  // typed before then would reach the program, not the shell.
  bool WaitForEnd(const std::string& program) {
    std::string name = program.substr(program.find_last_of('/') + 1);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (ShellOutput(tmux_ + "display-message -p '#{pane_current_command}'") != name + "\n") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The shell's prompt ("$ ", or a root's "# " in fish, "% " in zsh)
    // follows a moment later; text typed before it would be echoed ahead of it.
    while (std::chrono::steady_clock::now() < deadline) {
      std::string screen = Screen();
      std::size_t last = screen.find_last_not_of(" \n");
      if (last != std::string::npos && std::string("$#%>").find(screen[last]) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  std::string tmux_;
};
