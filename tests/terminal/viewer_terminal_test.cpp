// The viewer in a real terminal (tmux): open a file from the panel, search
// it, switch to the hex view and back, and leave.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/harness.h"

namespace {

const std::string PROGRAM = std::string(ZAVRO_BUILD_DIR) + "/zavro";

class ViewerTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    box_.File("c/work/notes.txt", "eerste regel\r\ntweede regel met de naald\r\nderde regel\r\n");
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

  Sandbox box_;
  std::string tmux_;
};

TEST_F(ViewerTerminal, SearchHexAndBack) {
  Type(PROGRAM);
  Keys("Enter");
  ASSERT_TRUE(WaitFor(" Map van C:\\work\\")) << Screen();
  Keys("Down Enter");
  ASSERT_TRUE(WaitFor(" C:\\work\\notes.txt")) << Screen();
  EXPECT_TRUE(WaitFor("tweede regel met de naald")) << Screen();

  Keys("z");
  ASSERT_TRUE(WaitFor("Kies voor hexadecimale input F2")) << Screen();
  Type("naald");
  Keys("Enter");
  // The find is shown with the prompt still in row 1; F3 looks for the next.
  ASSERT_TRUE(WaitFor(" Zoeken: naald")) << Screen();
  Keys("F3");
  ASSERT_TRUE(WaitFor(" Niet (meer) gevonden...")) << Screen();
  Keys("Escape");
  ASSERT_TRUE(WaitFor("Kies voor hexadecimale", false)) << Screen();
  EXPECT_TRUE(WaitFor(" C:\\work\\notes.txt")) << Screen();

  Keys("h");
  ASSERT_TRUE(WaitFor("0000000000  65 65 72 73 74 65 20 72")) << Screen();
  Keys("h");
  ASSERT_TRUE(WaitFor("0000000000", false)) << Screen();
  EXPECT_TRUE(WaitFor("eerste regel")) << Screen();

  Keys("Escape");
  ASSERT_TRUE(WaitFor(" Map van C:\\work\\")) << Screen();
  Keys("Escape");
  ASSERT_TRUE(WaitFor("Map van", false)) << Screen();
  EXPECT_TRUE(WaitFor("$")) << Screen();
}

}  // namespace
