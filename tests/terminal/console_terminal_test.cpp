// The console demo in a real terminal (tmux): what it writes shows where and
// how it was written, typed keys arrive decoded, and the terminal is usable
// again after the program ends, also by Ctrl+C.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

std::string Shell(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
  pclose(pipe);
  return output;
}

class ConsoleTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    static int sessions = 0;
    tmux_ = "tmux -L zavro-test-" + std::to_string(getpid()) + "-" + std::to_string(++sessions) + " -f /dev/null -u ";
    Shell(tmux_ + "new-session -d -x 80 -y 25 \"env LANG=C.UTF-8 PS1='$ ' sh\"");
    ASSERT_TRUE(WaitFor("$")) << Screen();
  }

  void TearDown() override {
    if (!tmux_.empty()) Shell(tmux_ + "kill-server 2>/dev/null");
  }

  void StartDemo() {
    Type(std::string("TERM=xterm-256color ") + ZAVRO_BUILD_DIR + "/console-demo");
    Keys("Enter");
    ASSERT_TRUE(WaitFor("press keys, q ends")) << Screen();
  }

  void Keys(const std::string& names) { Shell(tmux_ + "send-keys " + names); }
  void Type(const std::string& text) { Shell(tmux_ + "send-keys -l '" + text + "'"); }

  std::string Screen(const std::string& options = "") { return Shell(tmux_ + "capture-pane -p " + options); }
  std::string Row(int row, const std::string& options = "") {
    std::string number = std::to_string(row - 1);
    return Screen(options + " -S " + number + " -E " + number);
  }

  // Polls the screen until it shows text, for at most ten seconds.
  bool WaitFor(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // After the program: typed text echoes and a command runs.
  void ExpectShellUsable() {
    ASSERT_TRUE(WaitFor("$")) << Screen();
    Type("echo back-in-the-shell");
    ASSERT_TRUE(WaitFor("$ echo back-in-the-shell")) << Screen();  // echo is on again
    Keys("Enter");
    EXPECT_TRUE(WaitFor("\nback-in-the-shell")) << Screen();
  }

  std::string tmux_;
};

TEST_F(ConsoleTerminal, TextShowsWhereAndHowItWasWritten) {
  StartDemo();
  EXPECT_EQ(Row(3), "    yellow on blue\n");
  EXPECT_EQ(Row(6), "    chars: ë é │\n");
  // 14 on 1 is bright yellow on blue, 12 on 0 bright red on black.
  std::string yellow = Row(3, "-e");
  EXPECT_NE(yellow.find("\x1b[44m"), std::string::npos) << yellow;
  EXPECT_NE(yellow.find("\x1b[93myellow on blue"), std::string::npos) << yellow;
  std::string red = Row(4, "-e");
  EXPECT_NE(red.find("\x1b[91m"), std::string::npos) << red;
  EXPECT_NE(red.find("\x1b[40mlight red"), std::string::npos) << red;
  Keys("q");
  ExpectShellUsable();
}

TEST_F(ConsoleTerminal, KeysArriveDecoded) {
  StartDemo();
  struct Sent {
    const char* keys;
    const char* shown;
  };
  const Sent sent[] = {
      {"S-Down", "Down +Shift"}, {"Down", "Down"},   {"C-Left", "C-Left"},   {"C-Home", "C-Home"},
      {"F5", "F5"},              {"F11", "F11"},     {"M-x", "scan 45"},     {"Escape", "Esc"},
      {"Enter", "Enter"},        {"BSpace", "BS"},   {"-l 'é'", "'é'"},      {"PgDn", "PgDn"},
  };
  int count = 0;
  for (const Sent& key : sent) {
    SCOPED_TRACE(key.keys);
    Keys(key.keys);
    std::string expected = "key " + std::to_string(++count) + ": " + key.shown + "\n";
    EXPECT_TRUE(WaitFor(expected)) << Screen();
  }
  Keys("q");
  ExpectShellUsable();
}

TEST_F(ConsoleTerminal, CtrlCGivesTheTerminalBack) {
  StartDemo();
  Keys("C-c");
  ExpectShellUsable();
}

}  // namespace
