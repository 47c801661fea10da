// The interpreter's overwrite question in a real terminal: one key answers
// it, and what is typed right after the answer reaches the panel as the
// commands the user meant, never the answer.
#include <string>

#include "terminal/zavro_in_tmux.h"

namespace {

class QuestionsTerminal : public ZavroInTmux {};

TEST_F(QuestionsTerminal, KeysTypedAfterTheAnswerAreCommands) {
  box_.File("c/work/a.txt", "nieuw");
  box_.File("c/work/doel/a.txt", "oud");
  Run(PROGRAM);
  ASSERT_TRUE(WaitFor("a.txt")) << Screen();
  Keys("Down k 3");
  ASSERT_TRUE(WaitFor("bestemming")) << Screen();
  Type("doel");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("(Ja/Nee/Alle)")) << Screen();
  // The answer and, at once, 'm' with the name of a new folder.
  Type("jmnieuwe map");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("nieuwe map")) << Screen();
  EXPECT_EQ(box_.Read("c/work/doel/a.txt"), "nieuw");
  EXPECT_TRUE(box_.Exists("c/work/nieuwe map"));
  Keys("Escape");
  EXPECT_TRUE(WaitForEnd(PROGRAM)) << Screen();
}

}  // namespace
