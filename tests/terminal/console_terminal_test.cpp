// The console demo in a real terminal (tmux): what it writes shows where and
// how it was written, typed keys arrive decoded, and the terminal is usable
// again after the program ends, also by Ctrl+C.
#include <gtest/gtest.h>

#include <string>

#include "terminal/tmux_shell.h"

namespace {

class ConsoleTerminal : public TmuxShell {
 protected:
  void SetUp() override {
    TmuxShell::SetUp();
    if (!IsSkipped()) StartShell("LANG=C.UTF-8 PS1='$ '");
  }

  // environment: how the demo is started; crashes leave no core file.
  void StartDemo(const std::string& environment = "TERM=xterm-256color") {
    Type("ulimit -c 0; " + environment + " " + ZAVRO_BUILD_DIR + "/console-demo");
    Keys("Enter");
    ASSERT_TRUE(WaitFor("press keys, q ends")) << Screen();
  }

  std::string Row(int row, const std::string& options = "") {
    std::string number = std::to_string(row - 1);
    return Screen(options + " -S " + number + " -E " + number);
  }

  // After the program: typed text echoes and a command runs.
  void ExpectShellUsable() {
    std::string marker = "back-in-the-shell-" + std::to_string(++shellChecks_);
    ASSERT_TRUE(WaitForEnd("console-demo")) << Screen();
    Type("echo " + marker);
    ASSERT_TRUE(WaitFor("$ echo " + marker)) << Screen();  // echo is on again
    Keys("Enter");
    EXPECT_TRUE(WaitFor("\n" + marker)) << Screen();
  }

  int shellChecks_ = 0;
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

TEST_F(ConsoleTerminal, EightColoursAndNoUtf8LocaleStillShowEverything) {
  StartDemo("LANG=C LC_ALL= TERM=xterm");
  EXPECT_EQ(Row(6), "    chars: ë é │\n");
  std::string yellow = Row(3, "-e");  // bright colours become bold
  EXPECT_NE(yellow.find("\x1b[1m"), std::string::npos) << yellow;
  EXPECT_NE(yellow.find("\x1b[33m"), std::string::npos) << yellow;
  Keys("q");
  ExpectShellUsable();
}

// vt100's description asks for delays ("$<5>") after some of its strings;
// they never reach the screen.
TEST_F(ConsoleTerminal, ATerminalWhoseStringsHavePaddingShowsNoneOfIt) {
  StartDemo("LANG=C.UTF-8 TERM=vt100");
  EXPECT_EQ(Row(3), "    yellow on blue\n");
  EXPECT_EQ(Screen().find("$<"), std::string::npos) << Screen();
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

TEST_F(ConsoleTerminal, EveryEndGivesTheTerminalBack) {
  // q: the program's own end; C-c: Ctrl+C; A, S, T: abort, a segmentation
  // fault and SIGTERM, each restored from the signal handler.
  for (const char* ending : {"q", "C-c", "A", "S", "T"}) {
    SCOPED_TRACE(ending);
    StartDemo();
    Keys(ending);
    ExpectShellUsable();
  }
}

TEST_F(ConsoleTerminal, HandOverToAnotherProgramAndRepaintAfter) {
  StartDemo();
  Keys("H");
  ASSERT_TRUE(WaitFor("handed over")) << Screen();
  EXPECT_EQ(Screen().find("press keys"), std::string::npos);
  Keys("Enter");
  ASSERT_TRUE(WaitFor("press keys, q ends")) << Screen();
  EXPECT_EQ(Row(6), "    chars: ë é │\n");
  Keys("Down");
  EXPECT_TRUE(WaitFor("key 2: Down\n")) << Screen();  // raw keys again; key 1 was H
  Keys("q");
  ExpectShellUsable();
}

}  // namespace
