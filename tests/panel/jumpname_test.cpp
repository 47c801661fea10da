// Finding an entry by typing its name ('z') and Backspace to the parent.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "app/state.h"
#include "panel/mainloop.h"
#include "panel_screen.h"
#include "platform/console/virtual_console.h"
#include "support/harness.h"

namespace {

// C:\work in name order: ".." 1, Alpha.txt 2, alphabet.txt 3, Beta.txt 4,
// Delta 5, gamma-alpha.log 6, verslag-2011.txt 7, verslag-2012.txt 8,
// zz-eind 9; on an 8-row console the window shows six of them.
void NamesFolder(const Sandbox& box) {
  for (const char* name : {"Alpha.txt", "alphabet.txt", "Beta.txt", "gamma-alpha.log", "verslag-2011.txt",
                           "verslag-2012.txt", "zz-eind"}) {
    box.File(std::string("c/work/") + name, "x");
  }
  box.Folder("c/work/Delta");
}

long LineUnderCursor() { return state.cursorRow + state.scrollOffset; }

TEST(JumpToName, TypedTextMovesTheCursor) {
  struct Case {
    const char* keys;  // after z
    long line;         // under the cursor afterwards
    int scrollOffset;
    const char* header;  // row 1 from its first column
    int bells;
  };
  const Case cases[] = {
      {"a", 2, 0, " Zoek naam: a ", 0},
      {"alphab", 3, 0, " Zoek naam: alphab ", 0},
      {"ALPHAB", 3, 0, " Zoek naam: ALPHAB ", 0},           // either case
      {"ver", 7, 1, " Zoek naam: ver ", 0},                 // below the window: it scrolls as Down does
      {"2012", 8, 2, " Zoek naam: 2012 ", 0},               // only inside a name
      {"-alpha", 6, 0, " Zoek naam: -alpha ", 0},           // inside, though "alpha" begins others
      {"alpha{Down}", 3, 0, " Zoek naam: alpha ", 0},
      {"alpha{Down}{Down}", 2, 0, " Zoek naam: alpha ", 0},  // round to the top
      {"alpha{Up}", 3, 0, " Zoek naam: alpha ", 0},
      {"q", 1, 0, " Zoek naam:  ", 1},                      // no name holds it: the bell, nothing moves
      {"alq", 2, 0, " Zoek naam: al ", 1},
      {"alphab{BS}{BS}", 2, 0, " Zoek naam: alph ", 0},     // back where the shorter text led
      {"ver{BS}{BS}{BS}", 1, 0, " Zoek naam:  ", 0},        // back on the line it started from
      {"ver{Esc}", 1, 0, " Map van C:\\work\\ ", 0},        // back where it was
      {"ver{Enter}", 7, 1, " Map van C:\\work\\ ", 0},      // Enter only ends the prompt
      {"del{Enter}{Enter}", 1, 0, " Map van C:\\work\\Delta\\ ", 0},
  };
  Sandbox box;
  NamesFolder(box);
  for (const Case& c : cases) {
    box.Run({"C:\\work"}, std::string("z") + c.keys, 8);
    SCOPED_TRACE(std::string(c.keys) + "\n" + VirtualScreenDump());
    EXPECT_EQ(LineUnderCursor(), c.line);
    EXPECT_EQ(state.scrollOffset, c.scrollOffset);
    EXPECT_EQ(ScreenRow(1).substr(0, std::string(c.header).size()), c.header);
    EXPECT_EQ(VirtualBellCount(), c.bells);
  }
  // The prompt in the header's colours; a z the viewer queued opens none.
  box.Run({"C:\\work"}, "z", 8);
  EXPECT_EQ(Foreground(1, 1), 11);
  EXPECT_EQ(Background(1, 1), 5);
  box.Run({"C:\\work"}, "", 8);
  state.keyQueue[0] = "z";
  state.queuedKeyCount = 1;
  VirtualReset(8);
  RunRoutine(MainLoop);
  EXPECT_EQ(ScreenRow(1).substr(0, 9), " Map van ");
}

TEST(JumpToName, LandsOnTheLastOfAHundredThousandNames) {
#ifdef _WIN32
  GTEST_SKIP() << "100,000 files take minutes to make and list under Wine";
#else
  Sandbox box;
  ManyNames(box, "c/groot", 99999);
  box.File("c/groot/zz-laatste");
  box.Run({"C:\\groot"}, "zzz");
  EXPECT_EQ(LineUnderCursor(), 100001);
  EXPECT_EQ(state.cursorRow, 23);
  EXPECT_EQ(NameOf(24), "zz-laatste");
#endif
}

TEST(Backspace, GoesToTheParentUnlessAtARoot) {
  Sandbox box;
  NamesFolder(box);
  box.File("c/work/Delta/binnen.txt", "x");
  box.File("d/notes.txt", "x");
  // Into Delta from its row, a selection there, then Backspace: the parent
  // with the cursor where it was, the selection cleared.
  box.Run({"C:\\work"}, "{Down}{Down}{Down}{Down}{Enter}{Down}{Space}{BS}");
  EXPECT_EQ(ScreenRow(1).substr(0, 18), " Map van C:\\work\\ ");
  EXPECT_EQ(LineUnderCursor(), 5);
  EXPECT_EQ(SelectedLines(), std::vector<long>{});
  // At a root nothing happens, and the selection stays.
  box.Run({}, "{Space}{BS}", 25, "d");
  EXPECT_EQ(ScreenRow(1).substr(0, 13), " Map van D:\\ ");
  EXPECT_EQ(SelectedLines(), std::vector<long>{1});
}

}  // namespace
