// The habits of a terminal program, in a real terminal (tmux): Ctrl+L draws
// over what another program wrote, Ctrl+O gives the terminal to a shell in
// the folder shown, and the mouse reports are on while the program runs and
// off after every end ('x', Escape) or when ZAVRO_MOUSE=0 leaves the mouse to
// the terminal.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "terminal/zavro_in_tmux.h"

namespace {

class HabitsTerminal : public ZavroInTmux {
 protected:
  void SetUp() override {
    ZavroInTmux::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    box_.File("c/work/a.txt", "een regel\n");
  }

  std::string Flag(const std::string& name) {
    std::string value = ShellOutput(tmux_ + "display-message -p '#{" + name + "}'");
    return value.substr(0, value.find('\n'));
  }
};

TEST_F(HabitsTerminal, CtrlLDrawsOverWhatAnotherProgramWrote) {
  Run(PROGRAM);
  ASSERT_TRUE(WaitFor("bestand(en)")) << Screen();
  ShellOutput("printf 'STOORTEKST' > " + Flag("pane_tty"));
  ASSERT_TRUE(WaitFor("STOORTEKST")) << Screen();
  Keys("Down");  // only the rows that change are drawn: the text stays
  ASSERT_TRUE(WaitFor("STOORTEKST")) << Screen();
  Keys("C-l");
  EXPECT_TRUE(WaitFor("STOORTEKST", false)) << Screen();
  EXPECT_TRUE(WaitFor(" Map van C:\\work\\")) << Screen();
  EXPECT_TRUE(WaitFor("bestand(en)")) << Screen();
  Keys("Escape");
  EXPECT_TRUE(WaitForEnd(PROGRAM)) << Screen();
}

TEST_F(HabitsTerminal, CtrlOGivesAShellInTheFolderShown) {
  Run("SHELL=/bin/sh " + PROGRAM);
  ASSERT_TRUE(WaitFor("bestand(en)")) << Screen();
  EXPECT_EQ(Flag("mouse_any_flag"), "1");
  Keys("C-o");
  ASSERT_TRUE(WaitFor("$ ")) << Screen();
  EXPECT_EQ(Flag("alternate_on"), "0");
  EXPECT_EQ(Flag("mouse_any_flag"), "0");
  Run("echo ingevoegd > nieuw.txt; exit");
  // Back in the panel, listed afresh: the file the shell made is there.
  ASSERT_TRUE(WaitFor("nieuw.txt")) << Screen();
  EXPECT_TRUE(WaitFor(" Map van C:\\work\\")) << Screen();
  EXPECT_EQ(box_.Read("c/work/nieuw.txt"), "ingevoegd\n");
  EXPECT_EQ(Flag("alternate_on"), "1");
  EXPECT_EQ(Flag("mouse_any_flag"), "1");
  Keys("x");
  EXPECT_TRUE(WaitForEnd(PROGRAM)) << Screen();
}

// What the terminal sends for a double click (two presses and releases of
// the left button in its SGR form) on a.txt's row opens it in the viewer.
TEST_F(HabitsTerminal, ADoubleClickOpensTheEntry) {
  Run(PROGRAM);
  ASSERT_TRUE(WaitFor("bestand(en)")) << Screen();
  std::string click;
  for (char c : std::string("\x1b[<0;30;3M\x1b[<0;30;3m")) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x ", static_cast<unsigned char>(c));
    click += hex;
  }
  ShellOutput(tmux_ + "send-keys -H " + click + click);
  EXPECT_TRUE(WaitFor("een regel")) << Screen();
  Keys("Escape");
  ASSERT_TRUE(WaitFor("bestand(en)")) << Screen();
  Keys("Escape");
  EXPECT_TRUE(WaitForEnd(PROGRAM)) << Screen();
}

TEST_F(HabitsTerminal, TheMouseReportsEndWithTheProgram) {
  for (const char* end : {"x", "Escape"}) {
    SCOPED_TRACE(end);
    Run("clear; " + PROGRAM);
    ASSERT_TRUE(WaitFor("bestand(en)")) << Screen();
    EXPECT_EQ(Flag("mouse_any_flag"), "1");
    EXPECT_EQ(Flag("mouse_sgr_flag"), "1");
    Keys(end);
    ASSERT_TRUE(WaitForEnd(PROGRAM)) << Screen();
    EXPECT_EQ(Flag("mouse_any_flag"), "0");
    EXPECT_EQ(Flag("mouse_sgr_flag"), "0");
  }
  // Left to the terminal, for selecting text.
  Run("clear; ZAVRO_MOUSE=0 " + PROGRAM);
  ASSERT_TRUE(WaitFor("bestand(en)")) << Screen();
  EXPECT_EQ(Flag("mouse_any_flag"), "0");
  Keys("x");
  ASSERT_TRUE(WaitForEnd(PROGRAM)) << Screen();
}

}  // namespace

// -h is --help; a folder of that name comes after "--" (or as ./-h), and
// the usage says so; zavro-cmd answers --help and --version too.
TEST_F(HabitsTerminal, DashHIsHelpAndDashDashNamesAFolder) {
  const std::string zavroCmd = std::string(ZAVRO_BUILD_DIR) + "/zavro-cmd";
  for (const std::string& command : {PROGRAM + " -h", PROGRAM + " --help"}) {
    std::string usage = ShellOutput(command + " </dev/null; echo \"status $?\"");
    EXPECT_EQ(usage.rfind("Gebruik: zavro [map]\n", 0), 0u) << usage;
    EXPECT_NE(usage.find("./-h"), std::string::npos) << usage;
    EXPECT_NE(usage.find("status 0"), std::string::npos) << usage;
  }
  std::string usage = ShellOutput(zavroCmd + " --help; echo \"status $?\"");
  EXPECT_EQ(usage.rfind("Gebruik: zavro-cmd", 0), 0u) << usage;
  EXPECT_NE(usage.find("status 0"), std::string::npos) << usage;
  std::string version = ShellOutput(zavroCmd + " --version");
  EXPECT_EQ(version.rfind("zavro-cmd ", 0), 0u) << version;

  box_.Folder("c/work/-h");
  box_.File("c/work/-h/binnen.txt", "x");
  Run(PROGRAM + " -- -h");
  ASSERT_TRUE(WaitFor(" Map van C:\\work\\-h\\")) << Screen();
  EXPECT_TRUE(WaitFor("binnen.txt")) << Screen();
  Keys("Escape");
  EXPECT_TRUE(WaitForEnd(PROGRAM)) << Screen();
}

// With ten copies running an eleventh says so in one line on the terminal
// it leaves as it found it, and ends with a status that is not 0.
TEST_F(HabitsTerminal, AnEleventhCopySaysSoAndFails) {
  box_.Folder("c/Temp");
  std::vector<int> held;
  for (int digit = 0; digit < 10; ++digit) {
    std::string path = box_.Path("c/Temp/Z" + std::to_string(digit) + "105-0$.lck");
    int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    held.push_back(fd);
  }
  Run("temp=\"C:\\Temp\" " + PROGRAM + "; echo \"status $?\"");
  EXPECT_TRUE(WaitFor("status 1")) << Screen();
  EXPECT_NE(Screen().find("zavro: er draaien al tien exemplaren"), std::string::npos) << Screen();
  for (int fd : held) close(fd);
}
