// The browser in a real terminal (tmux), started from a shell in a fixture
// folder: the first panel, walking into a folder and back, the help screen,
// leaving with 'x' through the shell functions that follow the user,
// Ctrl+C, a window made taller, and a listing scrolled by lines and pages
// drawn as a full repaint would draw it.
#include <chrono>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "terminal/zavro_in_tmux.h"

namespace {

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
    ASSERT_TRUE(WaitForEnd(PROGRAM)) << Screen();
    Run("echo weer-in-de-shell");
    EXPECT_TRUE(WaitFor("\nweer-in-de-shell")) << Screen();
  }

 public:
  std::string ColouredScreen() { return Screen("-e"); }

};

// The screen as the terminal shows it, colours included, once it has not
// changed for a tenth of a second.
std::string SettledScreen(PanelTerminal& test);

// Scrolling moves the rows the terminal already shows (its scrolling
// region) and writes only what is new: after each way of scrolling, the
// screen equals what Ctrl+L draws from nothing.
TEST_F(PanelTerminal, ScrolledRowsShowWhatAFullRepaintShows) {
  for (int i = 0; i < 60; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "c/work/r%02d.txt", i);
    box_.File(name, std::string(static_cast<std::size_t>(i), 'x'));
  }
  StartPanel();
  ASSERT_TRUE(WaitFor("r20.txt")) << Screen();
  const char* moves[] = {"Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down "
                         "Down Down Down Down Down Down Down Down Down Down Down Down",
                         "Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up",
                         "PgDn", "Down Down Down", "End", "Up Up", "Home"};
  std::string shown = SettledScreen(*this);
  for (const char* keys : moves) {
    SCOPED_TRACE(keys);
    Keys(keys);
    // Every move changes the screen; a loaded machine may take the keys
    // later than a tenth of a second, so the screen settles once changed.
    for (int tries = 0; tries < 500 && ColouredScreen() == shown; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string drawn = SettledScreen(*this);
    Keys("C-l");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    shown = SettledScreen(*this);
    EXPECT_EQ(shown, drawn);
  }
  Keys("Escape");
  ExpectShellUsable();
}

std::string SettledScreen(PanelTerminal& test) {
  std::string last = test.ColouredScreen();
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::string now = test.ColouredScreen();
    if (now == last) return now;
    last = now;
  }
  return last;
}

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

// The split screen's right half in sub, sub deleted from the left half:
// Tab brings the right half to C:\work\ at once, and 'f' makes its file
// in the folder the header shows.
TEST_F(PanelTerminal, AHalfWhoseFolderWasDeletedShowsItsParent) {
  StartPanel();
  Keys("Down /");
  Keys("Tab Enter");
  ASSERT_TRUE(WaitFor(" Map van C:\\work\\sub\\")) << Screen();
  Keys("Tab");
  ASSERT_TRUE(WaitFor(" Map van C:\\work\\ ")) << Screen();
  Keys("d");
  ASSERT_TRUE(WaitFor("wissen? (j/n)")) << Screen();
  Keys("j");
  ASSERT_TRUE(WaitFor("wissen? (j/n)", false)) << Screen();
  Keys("Tab");
  ASSERT_TRUE(WaitFor("binnen.txt", false)) << Screen();
  EXPECT_TRUE(WaitFor(" Map van C:\\work\\ ")) << Screen();
  EXPECT_TRUE(WaitFor("Map van C:\\work\\sub", false)) << Screen();
  Keys("f");
  ASSERT_TRUE(WaitFor("Maak bestand:")) << Screen();
  Type("waar.txt");
  Keys("Enter");
  EXPECT_TRUE(WaitFor("waar.txt")) << Screen();
  EXPECT_TRUE(WaitFor("Maak bestand:", false)) << Screen();
  EXPECT_TRUE(box_.Exists("c/work/waar.txt"));
  Keys("Escape");
  ExpectShellUsable();
}

// On a UTF-8 console the terminal shows names in their own script, and
// typed Greek letters find a folder by either case.
TEST_F(PanelTerminal, NamesInTheirOwnScriptOnAUtf8Console) {
  const std::string greek = "\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1";  // Ελλάδα
  box_.File("c/work/" + greek + "/\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt", "x");  // 日本語.txt
  Run("ZAVRO_CODEPAGE=65001 " + PROGRAM);
  ASSERT_TRUE(WaitFor(" Map van C:\\work\\")) << Screen();
  EXPECT_TRUE(WaitFor(greek)) << Screen();
  Keys("z");
  Type("\xce\xb5\xce\xbb");  // ελ
  Keys("Enter Enter");
  ASSERT_TRUE(WaitFor(" Map van C:\\work\\" + greek + "\\")) << Screen();
  EXPECT_TRUE(WaitFor("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt")) << Screen();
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

TEST_F(PanelTerminal, CtrlCGivesTheTerminalBack) {
  StartPanel();
  Keys("C-c");
  ExpectShellUsable();
}

// The cd-on-quit functions of shell/, each in its own shell, running the
// program from PATH: after Escape the shell stays, after 'x' it lands in the
// folder last shown, whose name holds a quote and a backslash, and the
// function's file is gone.
struct ShellFunction {
  const char* shell;   // the program, for the syntax check and to skip
  const char* start;   // typed in sh to become that shell ("" stays in sh)
  const char* file;    // in shell/
  const char* source;  // the shell's command to read it
};

void PrintTo(const ShellFunction& shell, std::ostream* out) { *out << shell.shell; }

// Text as a line of its own on the pane (built by appending: gcc 12 warns
// wrongly about "\n" + a temporary string).
std::string OnALine(const std::string& text) {
  std::string line(1, '\n');
  line += text;
  line += '\n';
  return line;
}

class ShellFunctionTerminal : public ZavroInTmux, public ::testing::WithParamInterface<ShellFunction> {};

TEST_P(ShellFunctionTerminal, FollowsTheUserAfterXOnly) {
  const ShellFunction& shell = GetParam();
  if (ShellOutput(std::string("command -v ") + shell.shell).empty()) {
    GTEST_SKIP() << shell.shell << " is not installed";
  }
  const std::string file = std::string(ZAVRO_SOURCE_DIR) + "/shell/" + shell.file;
  EXPECT_EQ(ShellOutput(std::string(shell.shell) + " -n " + file + " 2>&1; echo $?"), "0\n");
  const std::string folder = "c/work/it's \\ hier";
  box_.Folder(folder);
  Run("export PATH=" + std::string(ZAVRO_BUILD_DIR) + ":$PATH");
  if (*shell.start != '\0') Run(shell.start);
  Run("echo rea\"\"dy");  // answers once the shell reads its input
  ASSERT_TRUE(WaitFor("\nready")) << Screen();
  Run(std::string(shell.source) + " " + file);

  Run("zavro");
  ASSERT_TRUE(WaitFor(" Map van C:\\work\\")) << Screen();
  Keys("Escape");
  ASSERT_TRUE(WaitForEnd(PROGRAM)) << Screen();
  Run("pwd");
  EXPECT_TRUE(WaitFor(OnALine(box_.Path("c/work")))) << Screen();

  Run("zavro");
  ASSERT_TRUE(WaitFor(" Map van C:\\work\\")) << Screen();
  Keys("Down Enter");
  ASSERT_TRUE(WaitFor(" Map van C:\\work\\it's ? hier\\")) << Screen();
  Keys("x");
  ASSERT_TRUE(WaitForEnd(PROGRAM)) << Screen();
  Run("pwd");
  EXPECT_TRUE(WaitFor(OnALine(box_.Path(folder)))) << Screen();
  for (const std::string& name : box_.List("c/Temp")) EXPECT_NE(name.rfind("zavro-cd", 0), 0u) << name;
}

INSTANTIATE_TEST_SUITE_P(Shells, ShellFunctionTerminal,
                         ::testing::Values(ShellFunction{"sh", "", "zavro.bash", "."},
                                           ShellFunction{"bash", "exec bash --norc", "zavro.bash", "."},
                                           ShellFunction{"zsh", "exec zsh -f", "zavro.zsh", "source"},
                                           ShellFunction{"fish", "exec fish --no-config", "zavro.fish", "source"}),
                         [](const ::testing::TestParamInfo<ShellFunction>& info) { return std::string(info.param.shell); });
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

// The pane's row (from 1) as captured, trailing blanks gone.
std::string PaneRow(const std::string& tmux, int row) {
  std::istringstream lines(ShellOutput(tmux + "capture-pane -p"));
  std::string line;
  for (int i = 1; i <= row && std::getline(lines, line); ++i) {
  }
  return line;
}

// ZAVRO_COLUMNS=full on a 200-column window: a name of 150 characters
// whole, the line number at the right edge, "F1 = help" at the header's
// end; 'c' gives back the 80-column panel, and the wide one follows the
// window to a new width.
TEST_F(PanelTerminal, AWideWindowShowsWholeNames) {
  const std::string name = std::string(146, 'w') + ".txt";
  box_.File("c/work/" + name, "w");
  ShellOutput(tmux_ + "resize-window -x 200 -y 25");
  Run("ZAVRO_COLUMNS=full " + PROGRAM);
  ASSERT_TRUE(WaitFor(name + " ")) << Screen();
  ASSERT_TRUE(RowShows(tmux_, 1, "F1 = help")) << Screen();
  EXPECT_EQ(PaneRow(tmux_, 1).find("F1 = help"), 190u) << Screen();
  std::string row = PaneRow(tmux_, 4);  // after ".." and "sub"
  EXPECT_EQ(row.size(), 200u) << Screen();
  EXPECT_EQ(row.substr(row.size() - 2), " 3") << Screen();
  Keys("c");
  ASSERT_TRUE(WaitFor(name + " ", false)) << Screen();
  EXPECT_EQ(PaneRow(tmux_, 1).find("F1 = help"), 70u) << Screen();
  EXPECT_LE(PaneRow(tmux_, 4).size(), 80u) << Screen();
  Keys("c");
  ASSERT_TRUE(WaitFor(name + " ")) << Screen();
  // The panel takes the new width at its next key; tmux may hand over a
  // key before the new size, so keys go on until one came after it.
  ShellOutput(tmux_ + "resize-window -x 160 -y 25");
  bool followed = false;
  for (int tries = 0; tries < 200 && !followed; ++tries) {
    Keys("Down Up");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    followed = PaneRow(tmux_, 4).find("w~ 3") != std::string::npos;
  }
  EXPECT_TRUE(followed) << Screen();
  EXPECT_EQ(PaneRow(tmux_, 1).find("F1 = help"), 150u) << Screen();
  Keys("Escape");
  ExpectShellUsable();
}

}  // namespace

namespace {

// The attributes (SGR numbers) a pane row that shows text starts with;
// one row is captured at a time, so that tmux writes them whole rather
// than as changes from the row above.
std::set<int> AttributesOfRowShowing(const std::string& tmux, const std::string& text) {
  for (int row = 0; row < 25; ++row) {
    std::string line = ShellOutput(tmux + "capture-pane -e -p -S " + std::to_string(row) + " -E " + std::to_string(row));
    if (line.find(text) == std::string::npos) continue;
    std::set<int> attributes;
    std::size_t at = 0;
    while (line.compare(at, 2, "\x1b[") == 0) {
      std::size_t end = line.find('m', at);
      if (end == std::string::npos) break;
      std::istringstream numbers(line.substr(at + 2, end - at - 2));
      for (std::string number; std::getline(numbers, number, ';');) attributes.insert(number.empty() ? 0 : std::stoi(number));
      at = end + 1;
    }
    return attributes;
  }
  return {};
}

// A terminal without colours: a marked row is underlined (it was drawn as
// every other row), the cursor bar reverse, an unmarked row plain; the
// cursor on a marked row is both.
TEST_F(PanelTerminal, MarksShowWithoutColours) {
  box_.File("c/work/a.txt", "a");
  box_.File("c/work/b.txt", "b");
  box_.File("c/work/c.txt", "c");
  for (const char* type : {"vt100", "xterm-mono"}) {
    SCOPED_TRACE(type);
    Run(std::string("TERM=") + type + " " + PROGRAM);
    ASSERT_TRUE(WaitFor(" Map van C:\\work\\")) << Screen();
    ASSERT_TRUE(WaitFor("c.txt")) << Screen();
    Keys("Down Space Down Space Down");  // a.txt and b.txt marked, the cursor on c.txt
    Keys("Up");                          // and back on b.txt
    // The cursor passes b.txt before it is marked: the wait is for both.
    for (int tries = 0; tries < 500 && AttributesOfRowShowing(tmux_, "b.txt") != std::set<int>{4, 7}; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(AttributesOfRowShowing(tmux_, "a.txt"), (std::set<int>{4})) << ColouredScreen();
    EXPECT_EQ(AttributesOfRowShowing(tmux_, "b.txt"), (std::set<int>{4, 7})) << ColouredScreen();
    EXPECT_EQ(AttributesOfRowShowing(tmux_, "c.txt"), (std::set<int>{})) << ColouredScreen();
    Keys("Escape");
    // These types have no alternate screen: the panel stays above the
    // prompt, so the end is told by the command the pane runs.
    for (int tries = 0; tries < 500 && ShellOutput(tmux_ + "display-message -p '#{pane_current_command}'") == "zavro\n";
         ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Run("clear");
    ASSERT_TRUE(WaitFor("c.txt", false)) << Screen();
  }
}

}  // namespace
