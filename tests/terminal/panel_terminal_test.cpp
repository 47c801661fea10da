// The browser in a real terminal (tmux), started from a shell in a fixture
// folder: the first panel, walking into a folder and back, the help screen,
// leaving with 'x' through the shell function that follows the user,
// Ctrl+C, and a window made taller.
#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "terminal/zavro_in_tmux.h"

namespace {

// The "cd on quit" function the README gives.
const std::string SHELL_FUNCTION = "zavro() { f=\"${TMPDIR:-/tmp}/ZV105-0\\$.sh\"; rm -f \"$f\"; command " +
                                   PROGRAM + " \"$@\"; [ -f \"$f\" ] && . \"$f\"; }";

class PanelTerminal : public ZavroInTmux {
 protected:
  void SetUp() override {
    ZavroInTmux::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    box_.Folder("c/work/sub");
    box_.File("c/work/sub/binnen.txt", "x");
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

// Row row (1-based) of the pane, polled for at most ten seconds until it
// holds text.
bool RowShows(const std::string& tmux, int row, const std::string& text) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::istringstream lines(ShellOutput(tmux + "capture-pane -p"));
    std::string line;
    for (int i = 1; i <= row && std::getline(lines, line); ++i) {
    }
    if (line.find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST_F(PanelTerminal, FollowsTheWindowToItsNewHeight) {
  StartPanel();
  ASSERT_TRUE(RowShows(tmux_, 25, "bestand(en)")) << Screen();
  ShellOutput(tmux_ + "resize-window -x 80 -y 40");
  Keys("Down");
  EXPECT_TRUE(RowShows(tmux_, 40, "bestand(en)")) << Screen();
  Keys("Escape");
  ExpectShellUsable();
}

}  // namespace
