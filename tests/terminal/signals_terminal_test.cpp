// Signals delivered to the real program in a real terminal (tmux): Ctrl+C's
// SIGINT, SIGTERM, SIGHUP, SIGQUIT and a crash's SIGSEGV, each in the panel,
// in the viewer and while a long listing is made. Every time the terminal
// is back as it was: the same terminal settings (stty), the normal screen
// instead of the alternate one, the cursor shown, the keys in their normal
// mode, no mouse reports; so for every other signal that ends a process,
// and a SIGPIPE ends nothing. Ctrl+Z and an outside SIGTSTP stop it the same
// way, and the shell's fg brings it back where it was.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "terminal/zavro_in_tmux.h"

namespace {

struct Place {
  const char* name;
  const char* start;  // the start folder
  const char* keys;   // keys that reach the place ("" for none)
  const char* shown;  // what the screen shows once there
  const char* notYet; // what it must not show yet when the signal comes, or ""
};

// The panel shows the header before it lists the folder, and a folder of
// this many entries takes a while to list.
constexpr int LONG_LISTING_ENTRIES = 40000;

const Place PLACES[] = {
    {"the panel", "C:\\work", "", "bestand(en)", ""},
    {"the viewer", "C:\\work", "Down Enter", " C:\\work\\a.txt", ""},
    {"a long listing", "C:\\work\\groot", "", " Map van C:\\work\\groot\\", "bestand(en)"},
};

struct Signal {
  const char* name;
  int number;
};

const Signal SIGNALS[] = {
    {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT},
    // Every other signal whose default ends a process ends it the same way.
    {"SIGUSR1", SIGUSR1}, {"SIGUSR2", SIGUSR2}, {"SIGALRM", SIGALRM}, {"SIGVTALRM", SIGVTALRM},
    {"SIGXCPU", SIGXCPU}, {"SIGPROF", SIGPROF}, {"a real-time signal", SIGRTMIN + 2},
#if !defined(__SANITIZE_ADDRESS__)
    // A sanitizer takes a crash for its own report; the plain build is the one to try.
    {"SIGSEGV", SIGSEGV},
#endif
};

class SignalsTerminal : public ZavroInTmux {
 protected:
  void SetUp() override {
    ZavroInTmux::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    box_.File("c/work/a.txt", "een regel\n");
    box_.Folder("c/work/groot");
    for (int i = 0; i < LONG_LISTING_ENTRIES; ++i) {
      std::ofstream(box_.Path("c/work/groot/bestand-" + std::to_string(i)));
    }
    Run("ulimit -c 0");  // the ends by SIGQUIT and SIGSEGV leave no core file
  }

  std::string Flag(const std::string& name) {
    std::string value = ShellOutput(tmux_ + "display-message -p '#{" + name + "}'");
    return value.substr(0, value.find('\n'));
  }

  // The program the shell started, found as the shell's child.
  pid_t ProgramPid() {
    std::string shell = Flag("pane_pid");
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    pid_t pid = 0;
    children >> pid;
    return pid;
  }

  // A process's name as /proc has it ("zavro\n"), "" once it is gone.
  static std::string ProcessName(pid_t pid) {
    char name[32];
    int file = open(("/proc/" + std::to_string(pid) + "/comm").c_str(), O_RDONLY);
    if (file < 0) return "";
    ssize_t got = read(file, name, sizeof name);
    close(file);
    return got > 0 ? std::string(name, static_cast<std::size_t>(got)) : "";
  }

  struct Reached {
    pid_t pid = 0;
    std::string screen;  // the screen that showed the place
    std::string mouse;   // the pane's mouse_any_flag as that screen was taken
  };

  // Starts the program and brings it to place, with the program's process
  // found before the place shows, so that the signal can follow the screen
  // that showed it at once. How soon a long listing is done is the
  // machine's load: when the first screen that shows the place shows
  // notYet already, the listing was over before it could be caught, and
  // the program is ended and started again (so many times at most).
  bool Reach(const Place& place, Reached& reached) {
    constexpr int STARTS = 20;
    std::string shell = Flag("pane_pid");
    for (int start = 0; start < STARTS; ++start) {
      Run("clear; " + PROGRAM + " \"" + place.start + "\"");
      reached = Reached();
      std::string name;
      for (int tries = 0; tries < 500 && name != "zavro\n"; ++tries) {
        std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
        children >> reached.pid;
        name = ProcessName(reached.pid);
        if (name != "zavro\n") usleep(20000);
      }
      if (name != "zavro\n") return false;
      if (*place.keys != '\0') {
        if (!WaitFor("bestand(en)")) return false;
        Keys(place.keys);
      }
      // The screen and the flag in one call of tmux: a call costs time.
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (reached.screen.find(place.shown) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::string seen = ShellOutput(tmux_ + "capture-pane -p \\; display-message -p '#{mouse_any_flag}'");
        std::size_t flag = seen.find_last_of('\n', seen.size() - 2) + 1;
        reached.screen = seen.substr(0, flag);
        reached.mouse = seen.substr(flag, seen.find('\n', flag) - flag);
      }
      if (*place.notYet == '\0' || reached.screen.find(place.notYet) == std::string::npos) return true;
      Keys("Escape");
      if (!WaitForEnd(PROGRAM)) return false;
    }
    return false;
  }

  // Ctrl+O, and a wait until its shell has the terminal: keys typed before
  // it set the terminal's line mode would stay half a line.
  void OpenShell() {
    Keys("C-o");
    for (int tries = 0; tries < 500 && Flag("pane_current_command") != "sh"; ++tries) usleep(20000);
  }

  // The terminal settings as the shell sees them, in stty's own form.
  std::string Settings(const std::string& file) {
    Run("stty -g > " + box_.Path(file));
    for (int tries = 0; tries < 500 && box_.Read(file).empty(); ++tries) usleep(10000);
    return box_.Read(file);
  }
};

TEST_F(SignalsTerminal, EveryEndGivesTheTerminalBackAsItWas) {
  std::string before = Settings("stty-before");
  ASSERT_FALSE(before.empty());
  int tried = 0, broken = 0;
  for (const Place& place : PLACES) {
    for (const Signal& signal : SIGNALS) {
      SCOPED_TRACE(std::string(signal.name) + " in " + place.name);
      Reached reached;
      ASSERT_TRUE(Reach(place, reached)) << Screen();
      kill(reached.pid, signal.number);
      ASSERT_TRUE(WaitForEnd(PROGRAM)) << Screen();
      ++tried;
      std::string after = Settings("stty-after-" + std::to_string(tried));
      bool back = after == before && Flag("alternate_on") == "0" && Flag("cursor_flag") == "1" &&
                  Flag("keypad_cursor_flag") == "0" && Flag("keypad_flag") == "0" && Flag("mouse_any_flag") == "0";
      if (!back) ++broken;
      EXPECT_EQ(after, before);
      EXPECT_EQ(Flag("alternate_on"), "0");
      EXPECT_EQ(Flag("cursor_flag"), "1");
      EXPECT_EQ(Flag("keypad_cursor_flag"), "0");
      EXPECT_EQ(Flag("keypad_flag"), "0");
      EXPECT_EQ(Flag("mouse_any_flag"), "0");
      if (!back) Run("stty " + before.substr(0, before.find('\n')) + "; tput rmkx; tput cnorm; printf '\\033[?1000l'");
    }
  }
  std::printf("%d signals and places tried, %d left the terminal otherwise\n", tried, broken);
}

// A SIGPIPE (what a write to a pipe nobody reads sends) ends nothing: the
// program goes on with the terminal as it had it, and gives it back at its end.
TEST_F(SignalsTerminal, SigpipeIsNoEnd) {
  std::string before = Settings("stty-before");
  ASSERT_FALSE(before.empty());
  Run("clear; " + PROGRAM);
  ASSERT_TRUE(WaitFor("bestand(en)")) << Screen();
  pid_t pid = ProgramPid();
  ASSERT_GT(pid, 0);
  kill(pid, SIGPIPE);
  Keys("Down Enter");
  ASSERT_TRUE(WaitFor(" C:\\work\\a.txt")) << Screen();
  EXPECT_EQ(Flag("alternate_on"), "1");
  EXPECT_EQ(Flag("mouse_any_flag"), "1");
  Keys("Escape");
  ASSERT_TRUE(WaitFor("bestand(en)")) << Screen();
  Keys("Escape");
  ASSERT_TRUE(WaitForEnd(PROGRAM)) << Screen();
  EXPECT_EQ(Settings("stty-after"), before);
  EXPECT_EQ(Flag("alternate_on"), "0");
  EXPECT_EQ(Flag("cursor_flag"), "1");
  EXPECT_EQ(Flag("mouse_any_flag"), "0");
}

// Ctrl+Z (and a SIGTSTP sent from outside) in each place: the shell gets
// the terminal as it was, and fg brings the screen back, drawn whole, with
// the mouse reports on and the keys working; a long listing goes on.
TEST_F(SignalsTerminal, CtrlZStopsAndFgComesBack) {
  std::string before = Settings("stty-before");
  ASSERT_FALSE(before.empty());
  int tried = 0;
  for (const Place& place : PLACES) {
    for (bool fromOutside : {false, true}) {
      SCOPED_TRACE(std::string(fromOutside ? "SIGTSTP" : "Ctrl+Z") + " in " + place.name);
      Reached reached;
      ASSERT_TRUE(Reach(place, reached)) << Screen();
      if (fromOutside) {
        kill(reached.pid, SIGTSTP);
      } else {
        Keys("C-z");
      }
      EXPECT_EQ(reached.mouse, "1");
      ASSERT_TRUE(WaitForEnd(PROGRAM)) << Screen();
      ++tried;
      EXPECT_EQ(Settings("stty-stopped-" + std::to_string(tried)), before);
      EXPECT_EQ(Flag("alternate_on"), "0");
      EXPECT_EQ(Flag("cursor_flag"), "1");
      EXPECT_EQ(Flag("mouse_any_flag"), "0");

      Run("clear; fg");
      // The whole screen is drawn again (the alternate screen came back
      // empty): the title row and the rows below.
      bool viewer = *place.keys != '\0';
      ASSERT_TRUE(WaitFor(viewer ? "een regel" : "bestand(en)")) << Screen();
      ASSERT_TRUE(WaitFor(viewer ? " C:\\work\\a.txt" : " Map van C:\\work\\")) << Screen();
      EXPECT_EQ(Flag("alternate_on"), "1");
      EXPECT_EQ(Flag("mouse_any_flag"), "1");
      Keys("Escape");
      if (*place.keys != '\0') {
        ASSERT_TRUE(WaitFor("bestand(en)")) << Screen();
        Keys("Escape");
      }
      ASSERT_TRUE(WaitForEnd(PROGRAM)) << Screen();
      EXPECT_EQ(Settings("stty-after-" + std::to_string(tried)), before);
      EXPECT_EQ(Flag("alternate_on"), "0");
      EXPECT_EQ(Flag("mouse_any_flag"), "0");
    }
  }
}

}  // namespace

namespace {

// A stop of the program from outside while Ctrl+O's shell has the
// terminal: the shell keeps it, and what is typed stays the shell's; the
// program stops once the shell ended, and fg brings the panel back. A stop
// of the shell itself stops the program with it; after fg the shell has
// the terminal again.
TEST_F(SignalsTerminal, AStopWhileCtrlOsShellRunsLeavesTheShellItsTerminal) {
  std::string before = Settings("stty-before");
  ASSERT_FALSE(before.empty());
  Run("clear; SHELL=/bin/sh " + PROGRAM);
  ASSERT_TRUE(WaitFor("bestand(en)")) << Screen();
  pid_t pid = ProgramPid();
  ASSERT_GT(pid, 0);
  OpenShell();
  Run("echo binnen-$((1+1))");
  ASSERT_TRUE(WaitFor("\nbinnen-2")) << Screen();
  kill(pid, SIGTSTP);
  Run("echo nog-$((2+2))");
  ASSERT_TRUE(WaitFor("\nnog-4")) << Screen();
  EXPECT_EQ(Screen().find("Stopped"), std::string::npos) << "the shell that started the program took the terminal";
  Run("exit");
  ASSERT_TRUE(WaitFor("Stopped")) << Screen();
  EXPECT_EQ(Settings("stty-after-exit"), before);
  EXPECT_EQ(Flag("alternate_on"), "0");
  Run("clear; fg");
  ASSERT_TRUE(WaitFor(" Map van C:\\work\\")) << Screen();
  EXPECT_EQ(Flag("alternate_on"), "1");

  // The shell itself stopped: the program with it; fg: the shell goes on.
  OpenShell();
  Run("echo binnen-$((5+5))");
  ASSERT_TRUE(WaitFor("\nbinnen-10")) << Screen();
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  pid_t inner = 0;
  children >> inner;
  ASSERT_GT(inner, 0);
  kill(inner, SIGSTOP);
  ASSERT_TRUE(WaitFor("Stopped")) << Screen();
  EXPECT_EQ(Settings("stty-stopped"), before);
  Run("clear; fg");
  Run("echo weer-$((3+3))");
  ASSERT_TRUE(WaitFor("\nweer-6")) << Screen();
  Run("exit");
  ASSERT_TRUE(WaitFor(" Map van C:\\work\\")) << Screen();
  Keys("Escape");
  ASSERT_TRUE(WaitForEnd(PROGRAM)) << Screen();
  EXPECT_EQ(Settings("stty-after"), before);
  EXPECT_EQ(box_.List("c/work"), (std::vector<std::string>{"a.txt", "groot"}));
}

}  // namespace
