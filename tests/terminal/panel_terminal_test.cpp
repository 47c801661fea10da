// The browser in a real terminal (tmux), started from a shell in a fixture
// folder: the first panel, walking into a folder and back, the help screen,
// leaving with 'x' through the shell function that follows the user, and
// Ctrl+C.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/harness.h"

namespace {

const std::string PROGRAM = std::string(ZAVRO_BUILD_DIR) + "/zavro";

// The "cd on quit" function the README gives.
const std::string SHELL_FUNCTION = "zavro() { command " + PROGRAM +
                                   " \"$@\"; f=\"${TMPDIR:-/tmp}/ZV105-0\\$.sh\"; "
                                   "[ -f \"$f\" ] && . \"$f\"; }";

class PanelTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    box_.Folder("c/work/sub");
    box_.File("c/work/sub/binnen.txt", "x");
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
  bool WaitFor(const std::string& text, bool shown = true) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if ((Screen().find(text) != std::string::npos) == shown) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  void StartPanel() {
    Run(PROGRAM);
    ASSERT_TRUE(WaitFor(" Map van C:\\work\\")) << Screen();
  }

  void ExpectShellUsable() {
    ASSERT_TRUE(WaitFor("$")) << Screen();
    Run("echo weer-in-de-shell");
    EXPECT_TRUE(WaitFor("\nweer-in-de-shell")) << Screen();
  }

  Sandbox box_;
  std::string tmux_;
};

TEST_F(PanelTerminal, WalksIntoAFolderAndBack) {
  StartPanel();
  EXPECT_TRUE(WaitFor("F1 = help")) << Screen();
  EXPECT_TRUE(WaitFor("bestand(en)")) << Screen();
  Keys("Down Enter");
  ASSERT_TRUE(WaitFor(" Map van C:\\work\\sub\\")) << Screen();
  EXPECT_TRUE(WaitFor("binnen.txt")) << Screen();
  Keys("Enter");  // the cursor starts on ".."
  ASSERT_TRUE(WaitFor("binnen.txt", false)) << Screen();
  EXPECT_TRUE(WaitFor(" Map van C:\\work\\ ")) << Screen();
  Keys("Escape");
  ExpectShellUsable();
}

TEST_F(PanelTerminal, HelpScreenClosesOnAnyKey) {
  StartPanel();
  Keys("F1");
  ASSERT_TRUE(WaitFor("ZAVRO filebrowser v 10.9.2")) << Screen();
  EXPECT_TRUE(WaitFor("Kopiëren, kies en plak")) << Screen();
  Keys("Escape");  // closes the help screen only
  ASSERT_TRUE(WaitFor("ZAVRO filebrowser", false)) << Screen();
  EXPECT_TRUE(WaitFor(" Map van C:\\work\\")) << Screen();
  Keys("x");
  ExpectShellUsable();
}

TEST_F(PanelTerminal, TheShellFunctionFollowsTheUserAfterX) {
  Run(SHELL_FUNCTION);
  Run("zavro");
  ASSERT_TRUE(WaitFor(" Map van C:\\work\\")) << Screen();
  Keys("Down Enter");
  ASSERT_TRUE(WaitFor(" Map van C:\\work\\sub\\")) << Screen();
  Keys("x");
  ASSERT_TRUE(WaitFor("Map van", false)) << Screen();
  Run("pwd");
  std::string landed(1, '\n');
  landed += box_.Path("c/work/sub") + "\n";
  EXPECT_TRUE(WaitFor(landed)) << Screen();
}

TEST_F(PanelTerminal, CtrlCGivesTheTerminalBack) {
  StartPanel();
  Keys("C-c");
  ExpectShellUsable();
}

}  // namespace
