// Pastes into the real program in a real terminal (tmux's paste-buffer -p,
// which brackets a paste when the program asked for it): a paste in a
// prompt is the prompt's text and never a command, and after the program
// ends the shell gets pastes unbracketed again.
#include <fstream>
#include <string>
#include <vector>

#include "terminal/zavro_in_tmux.h"

namespace {

class PasteTerminal : public ZavroInTmux {
 protected:
  void SetUp() override {
    ZavroInTmux::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    box_.File("c/work/a.txt", "een regel\n");
    box_.File("c/work/other.txt", "blijft\n");
  }

  void Paste(const std::string& text) {
    std::ofstream(box_.Path("paste")) << text;
    ShellOutput(tmux_ + "load-buffer -b zavro '" + box_.Path("paste") + "'");
    ShellOutput(tmux_ + "paste-buffer -p -b zavro");
  }

  bool ProgramRuns() {
    return ShellOutput(tmux_ + "display-message -p '#{pane_current_command}'") == "zavro\n";
  }
};

TEST_F(PasteTerminal, APasteIsTheFieldsTextAndNeverACommand) {
  Run(PROGRAM);
  ASSERT_TRUE(WaitFor("bestand(en)")) << Screen();
  // 'z' asks for a name: "other" finds other.txt, the line break and "dj"
  // are text that fits no name, never Enter, 'd' and "j".
  Keys("z");
  ASSERT_TRUE(WaitFor(" Zoek naam:")) << Screen();
  Paste("other\ndj");
  ASSERT_TRUE(WaitFor(" Zoek naam: other\n")) << Screen();
  Keys("Escape");
  ASSERT_TRUE(WaitFor(" Map van C:\\work\\")) << Screen();

  // 10 KB of lines that would rename, make, delete and quit as keys.
  std::string lines;
  while (lines.size() < 10240) lines += "rnieuw\nmmap\nfbestand\ndj\nx\n";
  Type("\\");
  ASSERT_TRUE(WaitFor(" Voer drive en/of pad in:")) << Screen();
  Paste(lines);
  ASSERT_TRUE(WaitFor("rnieuwmmap")) << Screen();
  Keys("Escape");  // empties the answer; Enter with none goes to the root
  ASSERT_TRUE(WaitFor("rnieuwmmap", false)) << Screen();
  EXPECT_TRUE(ProgramRuns());
  Keys("Escape Enter");
  ASSERT_TRUE(WaitFor(" Map van C:\\")) << Screen();

  // In the panel a paste does nothing.
  Paste(lines);
  Keys("Escape");
  ASSERT_TRUE(WaitForEnd(PROGRAM)) << Screen();
  EXPECT_EQ(box_.List("c/work"), (std::vector<std::string>{"a.txt", "other.txt"}));

  // The shell gets a paste as plain text again.
  Run("clear");
  Paste("echo geplakt-$((6*7))\n");
  EXPECT_TRUE(WaitFor("\ngeplakt-42")) << Screen();
}

}  // namespace
