// The viewer reached from the panel: Enter, Ins and Del, the digits and F4,
// run as the whole program on the virtual console.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/state.h"
#include "panel/mainloop.h"
#include "panel/panel_screen.h"
#include "platform/files/files.h"
#include "platform/console/virtual_console.h"
#include "support/harness.h"
#include "viewer/viewer_rig.h"

namespace {

const std::string IDLE = "{F12}";  // the keyboard idle while a scan reads a window

// The entries of C:\work in the order the panel lists them ("..", then the files).
std::vector<std::string> ListedNames(const Sandbox& box) {
  box.Run({"C:\\work"}, "");
  std::vector<std::string> names;
  for (int row = 2; row <= 24 && !NameOf(row).empty(); ++row) names.push_back(NameOf(row));
  return names;
}

std::string Title(const std::string& name) {
  std::string title = " C:\\work\\" + name;
  title.resize(70, ' ');
  return title + "F1 = help ";
}

TEST(Program, InsAndDelOpenTheNeighbours) {
  Sandbox box;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) box.File(std::string("c/work/") + name, name);
  std::vector<std::string> names = ListedNames(box);
  ASSERT_EQ(names.size(), 4u);

  box.Run({"C:\\work"}, "{Down}{Down}{Enter}{Del}");
  EXPECT_EQ(ScreenRow(1), Title(names[3]));
  EXPECT_EQ(ViewerRig::Row(0), names[3]);
  box.Run({"C:\\work"}, "{Down}{Down}{Enter}{Ins}");
  EXPECT_EQ(ScreenRow(1), Title(names[1]));
  box.Run({"C:\\work"}, "{Down}{Down}{Enter}h{Del}");
  EXPECT_EQ(ScreenRow(1), Title(names[3]));
  EXPECT_EQ(ScreenRow(2).substr(0, 12), "0000000000  ");
}

TEST(Program, DigitsFlipBetweenViewedFilesEachAtItsPlace) {
  Sandbox box;
  box.File("c/work/a.txt", NumberedLines("A ", 100));
  box.File("c/work/b.txt", NumberedLines("B ", 100));
  std::vector<std::string> names = ListedNames(box);
  int a = names[1] == "a.txt" ? 1 : 2;
  int b = 3 - a;
  auto to = [](int from, int row) { return Repeat(row > from ? "{Down}" : "{Up}", row > from ? row - from : from - row); };

  // A left at its first line, B at line 3.
  std::string viewed = to(0, a) + "{Enter}{Esc}" + to(a, b) + "{Enter}{Down}{Down}{Down}{Esc}";
  struct Step {
    std::string keys;
    std::string title;
    std::string firstRow;
  };
  const Step steps[] = {
      {"1", "a.txt", "A line 0"},
      {"{PgDn}{Down}2", "b.txt", "B line 3"},  // straight from A to B
      {"1", "a.txt", "A line 24"},             // A kept its place
      {"{Esc}2", "b.txt", "B line 3"},         // and from the panel too
      {"{Esc}1", "a.txt", "A line 24"},
  };
  std::string script = viewed;
  for (const Step& step : steps) {
    script += step.keys;
    SCOPED_TRACE(script);
    box.Run({"C:\\work"}, script);
    EXPECT_EQ(ScreenRow(1), Title(step.title));
    EXPECT_EQ(ViewerRig::Row(0), step.firstRow);
  }
  EXPECT_EQ(state.viewedCount, 2);
}

TEST(Program, ADigitInTheViewerOpensTheOtherFileWithoutThePanelBetween) {
  Sandbox box;
  box.File("c/work/a.txt", "A\n");
  box.File("c/work/b.txt", "B\n");
  box.Folder("c/work/sub");
  box.Run({"C:\\work"}, "");
  auto at = [](const std::string& name) { return "{Home}" + Repeat("{Down}", RowOfName(name) - 2); };
  std::string inSub = at("a.txt") + "{Enter}{Esc}" + at("b.txt") + "{Enter}{Esc}" + at("sub") + "{Enter}";
  // Leaving a viewer removes the archive listing the program made; only a
  // panel drawn after that could count one file less in its footer. The
  // record is set as the archive command sets it, on the panel in sub.
  auto run = [&](const std::string& keys) {
    box.Run({"C:\\work"}, inSub);
    box.File("c/work/sub/ZV1$T105.$0$");
    state.archiveListingPath = "C:\\work\\sub\\ZV1$T105.$0$";
    EXPECT_TRUE(ReadFileIdentity(state.archiveListingPath, state.archiveListingIdentity));
    VirtualQueueKeys(keys);
    RunRoutine(MainLoop);
    std::string footer = ScreenRow(25);
    return footer.substr(0, footer.find("bestand"));
  };

  std::string before = run("");
  ASSERT_NE(run("1{Esc}"), before);  // the footer tells a panel drawn in between
  EXPECT_EQ(run("12"), before);
  EXPECT_EQ(ScreenRow(1), " C:\\work\\b.txt" + std::string(56, ' ') + "F1 = help ");
}

TEST(Program, F4SearchesTheNextEntry) {
  Sandbox box;
  box.File("c/work/a.txt");
  box.File("c/work/b.txt");
  std::vector<std::string> names = ListedNames(box);
  box.File("c/work/" + names[1], std::string(100, '.') + "needle" + std::string(100, '.'));
  box.File("c/work/" + names[2], "xxNEEDLE..needle" + std::string(700, '.') + "needle");

  // From the text view: the next entry opens and is searched from its start, in either case.
  box.Run({"C:\\work"}, "{Down}{Enter}Zneedle{Enter}" + IDLE + "x{F4}");
  EXPECT_EQ(ScreenRow(1), Title(names[2]));
  EXPECT_EQ(state.foundOffset, 2);
  EXPECT_EQ(Foreground(2, 3), 11);

  // From the hex view, after the first F4 ended the search: the next entry
  // is searched from its start too, as exactly as the search went.
  box.Run({"C:\\work"}, "h{Down}{Enter}Zneedle{Enter}" + IDLE + "{F4}{F4}");
  EXPECT_EQ(ScreenRow(1).substr(0, 15), Title(names[2]).substr(0, 15));
  EXPECT_EQ(state.hexView, 1);
  EXPECT_EQ(state.foundOffset, 10);
}

}  // namespace
