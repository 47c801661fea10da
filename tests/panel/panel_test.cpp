// The panel as a user meets it: the first screen, the movement keys, the
// selection, walking into folders and back, the footers and the help screen.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>

#include "app/state.h"
#include "panel/mainloop.h"
#include "panel_screen.h"
#include "platform/console/virtual_console.h"
#include "support/harness.h"

namespace {

// C:\work with a folder and two files of known sizes and times.
void SmallFolder(const Sandbox& box) {
  box.Folder("c/work/sub");
  box.File("c/work/a.txt", "hallo");
  box.File("c/work/b.txt", std::string(1234, 'b'));
  box.SetTime("c/work/a.txt", 2011, 1, 3, 10, 0);
  box.SetTime("c/work/b.txt", 2011, 1, 5, 14, 23);
}

// C:\work with count files, so that ".." and they make count + 1 lines.
void FilesFolder(const Sandbox& box, int count) {
  for (int i = 1; i <= count; ++i) box.File("c/work/f" + std::to_string(i) + ".txt", "x");
}

// Keys that walk the cursor from the row of one entry to another's.
std::string Walk(int fromRow, int toRow) {
  return toRow > fromRow ? Repeat("{Down}", toRow - fromRow) : Repeat("{Up}", fromRow - toRow);
}

TEST(FirstScreen, HeaderRowsAndFooter) {
  Sandbox box;
  SmallFolder(box);
  box.Run({"C:\\work"}, "");
  SCOPED_TRACE(VirtualScreenDump());

  EXPECT_EQ(ScreenRow(1).substr(0, 17), " Map van C:\\work\\");
  EXPECT_EQ(ScreenRow(1).substr(70, 10), "F1 = help ");
  EXPECT_EQ(Foreground(1, 1), 11);
  EXPECT_EQ(Background(1, 1), 5);

  // ".." first (it is the cursor's row), then the three entries in some order.
  EXPECT_EQ(NameOf(2), "..");
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(Background(2, 40), 7);
  for (int row = 2; row <= 5; ++row) EXPECT_EQ(LineNumberOf(row), row - 1);
  EXPECT_EQ(ScreenRow(2).substr(78), " 1");

  int b = RowOfName("b.txt");
  ASSERT_NE(b, 0);
  EXPECT_EQ(ScreenRow(b).substr(0, 36), "05-01-2011 14:23 A            1.234 ");
  EXPECT_EQ(Foreground(b, 1), 7);
  EXPECT_EQ(Background(b, 1), 1);
  int sub = RowOfName("sub");
  ASSERT_NE(sub, 0);
  EXPECT_EQ(ScreenRow(sub).substr(17, 19), "       <DIR>       ");
  EXPECT_EQ(ScreenRow(6), std::string(80, ' '));
  EXPECT_EQ(Background(6, 1), 1);

  std::string footer = ScreenRow(25);
  EXPECT_TRUE(std::regex_match(footer, std::regex("   2 bestand\\(en\\) +1\\.239 bytes +3 map\\(pen\\) +"
                                                  "[0-9.]+ bytes vrij *")))
      << footer;
  EXPECT_EQ(Background(25, 1), 5);
}

TEST(FirstScreen, EnglishTotalsGiveTheSameFooterWords) {
  Sandbox box({.english = true});
  SmallFolder(box);
  box.Run({"C:\\work"}, "");
  std::string footer = ScreenRow(25);
  EXPECT_TRUE(std::regex_match(footer, std::regex("   2 File\\(s\\) +1\\.239 bytes +3 Dir\\(s\\) +"
                                                  "[0-9.]+ bytes vrij *")))
      << footer;
  EXPECT_EQ(footer.find(','), std::string::npos);
}

TEST(FirstScreen, RootFolderHasNoParentEntry) {
  Sandbox box;
  box.Folder("d/Werk");
  box.File("d/notes.txt", "x");
  box.Run({}, "", 25, "d");
  EXPECT_EQ(ScreenRow(1).substr(0, 13), " Map van D:\\ ");
  EXPECT_EQ(state.folderDepth, 0);
  EXPECT_EQ(RowOfName(".."), 0);
  EXPECT_NE(RowOfName("Werk"), 0);
  EXPECT_NE(RowOfName("notes.txt"), 0);
  EXPECT_EQ(LineNumberOf(2), 1);
}

TEST(FirstScreen, TheHelpHintGivesWayToALongPath) {
  const std::pair<std::size_t, bool> cases[] = {{54, true}, {55, false}};
  for (const auto& [length, hint] : cases) {
    Sandbox box;
    std::string name(length - 4, 'p');  // "C:\" + name + "\"
    box.Folder("c/" + name);
    box.Run({"C:\\" + name}, "");
    EXPECT_EQ(ScreenRow(1).substr(70, 9) == "F1 = help", hint) << length;
    EXPECT_EQ(ScreenRow(1).substr(0, 9), " Map van ") << length;
  }
}

// A long name shows its end on the cursor row and its start elsewhere.
TEST(FirstScreen, LongNamesOnAndOffTheCursorRow) {
  Sandbox box;
  const std::string name = "een-heel-lange-naam-" + std::string(30, 'x') + "-eind";  // 55 characters
  box.File("c/work/" + name, "x");
  box.Run({"C:\\work"}, "");
  int row = RowOfName(name.substr(0, 42));  // off the cursor row: its first characters
  ASSERT_NE(row, 0) << VirtualScreenDump();
  box.Run({"C:\\work"}, Walk(2, row));
  ASSERT_EQ(CursorRow(), row);
  std::string shown = ScreenRow(row);
  EXPECT_EQ(shown.substr(78 - 25, 25), name.substr(name.size() - 25));
  EXPECT_EQ(shown.substr(78), " " + std::to_string(row - 1));
}

// On an 8-row console the window has 6 rows; C:\work lists 8 lines.
TEST(Movement, KeysMoveTheCursorAndTheWindowByTheirRules) {
  struct Case {
    std::string keys;
    int cursorRow;   // screen row of the cursor bar
    long topLine;    // line number shown on the first window row, 0 if blank
  };
  const Case cases[] = {
      {"", 2, 1},
      {"{Up}", 2, 1},
      {Repeat("{Down}", 5), 7, 1},
      {Repeat("{Down}", 7), 7, 3},             // the window scrolls to the last line
      {Repeat("{Down}", 9), 7, 3},             // and no further
      {Repeat("{Down}", 9) + "{Home}{Down}", 3, 1},
      {Repeat("{Down}", 9) + Repeat("{Up}", 6), 2, 2},
      {"{End}", 7, 3},
      {"{PgDn}", 2, 7},
      {"{PgDn}{PgDn}", 2, 0},                  // past the end: blank rows
      {"{PgDn}{PgDn}{PgUp}", 2, 7},
      {"{PgDn}{PgDn}{PgUp}{PgUp}{PgUp}", 2, 1},
      {"{Down}{Down}{PgDn}", 4, 7},            // the cursor row stays
  };
  Sandbox box;
  FilesFolder(box, 7);
  for (const Case& c : cases) {
    box.Run({"C:\\work"}, c.keys, 8);
    SCOPED_TRACE(c.keys + "\n" + VirtualScreenDump());
    EXPECT_EQ(CursorRow(7), c.cursorRow);
    EXPECT_EQ(LineNumberOf(2), c.topLine);
  }
}

TEST(Movement, ShortListingLetsTheCursorOntoBlankRows) {
  Sandbox box;
  FilesFolder(box, 4);  // 5 lines on a 23-row window
  box.Run({"C:\\work"}, Repeat("{Down}", 5));
  EXPECT_EQ(CursorRow(), 7);
  EXPECT_EQ(ScreenRow(7), std::string(80, ' '));
  EXPECT_EQ(Background(7, 1), 7);
  // A blank row stands on no entry: no command acts there.
  EXPECT_EQ(state.currentLine, "");

  box.Run({"C:\\work"}, "{End}");
  EXPECT_EQ(CursorRow(), 6);
  EXPECT_EQ(state.scrollOffset, 0);
}

TEST(Selection, SpaceAndShiftArrowsWithTheLatch) {
  struct Case {
    std::string keys;
    std::vector<long> selected;
  };
  const std::string toLine5 = Repeat("{Down}", 4);
  const Case cases[] = {
      {toLine5 + Repeat("{S-Down}", 3), {5, 6, 7, 8}},
      // Releasing Shift ends the run: the next Shift+Down toggles two lines again.
      {toLine5 + Repeat("{S-Down}", 3) + "{Down}{S-Down}", {5, 6, 7, 8, 9, 10}},
      {toLine5 + "{S-Up}{S-Up}", {3, 4, 5}},
      {"{S-Down}{Up}{Space}", {}},             // ".." is never selected
      {"{Down}{Space}{Space}{Down}{Space}", {3}},
      // Shift+Up on the first line toggles only what has a flag.
      {"{Down}{S-Up}{S-Up}", {1, 2}},
  };
  Sandbox box;
  FilesFolder(box, 11);
  for (const Case& c : cases) {
    box.Run({"C:\\work"}, c.keys);
    SCOPED_TRACE(c.keys + "\n" + VirtualScreenDump());
    EXPECT_EQ(SelectedLines(), c.selected);
  }
  // A selected entry under the cursor is blue on dark grey.
  box.Run({"C:\\work"}, "{Down}{Space}");
  EXPECT_EQ(Foreground(3, 1), 1);
  EXPECT_EQ(Background(3, 1), 8);
  EXPECT_EQ(Foreground(4, 1), 7);
}

TEST(Folders, EnterLeaveAndTheCursorMemoryPerDepth) {
  Sandbox box;
  box.Folder("c/work/A");  // empty: only ".."
  for (int i = 1; i <= 8; ++i) box.File("c/work/B/b" + std::to_string(i), "x");
  box.Run({"C:\\work"}, "");
  int rowA = RowOfName("A"), rowB = RowOfName("B");
  ASSERT_NE(rowA, 0);
  ASSERT_NE(rowB, 0);

  // Into A; six Downs put the cursor on a blank row, and Backspace goes up
  // remembering row 7 for depth 2.
  std::string intoA = Walk(2, rowA) + "{Enter}";
  box.Run({"C:\\work"}, intoA);
  EXPECT_EQ(ScreenRow(1).substr(0, 19), " Map van C:\\work\\A\\");
  EXPECT_EQ(state.folderDepth, 2);
  std::string backUp = intoA + Repeat("{Down}", 6) + "{BS}";
  box.Run({"C:\\work"}, backUp);
  EXPECT_EQ(ScreenRow(1).substr(0, 17), " Map van C:\\work\\");
  EXPECT_EQ(CursorRow(), rowA);  // where it was when A was entered

  box.Run({"C:\\work"}, backUp + Walk(rowA, rowB) + "{Enter}");
  EXPECT_EQ(ScreenRow(1).substr(0, 19), " Map van C:\\work\\B\\");
  EXPECT_EQ(CursorRow(), 8);  // row 7 of the window, remembered for depth 2
}

// The cursor position kept for depth 2 lies below the last entry of the
// next folder entered at that depth: the cursor arrives on that folder's last
// entry, where Enter and the commands act, not on a blank row. Down still
// leaves it for the blank rows below.
TEST(Folders, ACursorRowKeptFromAnotherFolderArrivesOnTheLastEntry) {
  Sandbox box;
  box.Folder("c/work/leeg");
  for (int i = 1; i <= 40; ++i) box.File("c/work/lang/f" + std::to_string(100 + i), "x");
  box.File("c/work/small/een.txt", "x");
  box.Run({"C:\\work"}, "");
  int leeg = RowOfName("leeg"), lang = RowOfName("lang"), small = RowOfName("small");
  ASSERT_NE(leeg, 0);
  ASSERT_NE(lang, 0);
  ASSERT_NE(small, 0);
  // Row 7 of leeg (blank) or a window scrolled past small's end in lang,
  // remembered for depth 2, then into small (two entries).
  const std::string fromLeeg =
      Walk(2, leeg) + "{Enter}" + Repeat("{Down}", 6) + "{BS}" + Walk(leeg, small) + "{Enter}";
  const std::string fromLang =
      Walk(2, lang) + "{Enter}{Down}{Down}{PgDn}{BS}" + Walk(lang, small) + "{Enter}";
  struct Case {
    std::string keys;
    std::string name;  // the entry acted on afterwards
    int selected;
  };
  const Case cases[] = {
      {fromLeeg, "een.txt", 0},
      {fromLang, "een.txt", 0},
      {fromLeeg + "{Space}", "een.txt", 1},
      {fromLang + "{Space}", "een.txt", 1},
      {fromLeeg + "{Down}", "", 0},  // a blank row stands on no entry
      {fromLeeg + "{Up}", "..", 0},
  };
  for (const Case& c : cases) {
    box.Run({"C:\\work"}, c.keys);
    SCOPED_TRACE(c.keys + "\n" + VirtualScreenDump());
    EXPECT_EQ(ScreenRow(1).substr(0, 23), " Map van C:\\work\\small\\");
    EXPECT_EQ(state.scrollOffset, 0);
    int selected = 0;
    for (unsigned char flag : state.selectionFlags) selected += flag;
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(state.currentLine.size() > 36 ? state.currentLine.substr(36) : state.currentLine, c.name);
  }
}

TEST(Folders, EnteringClearsTheSelection) {
  Sandbox box;
  box.Folder("c/work/A");
  box.File("c/work/z.txt", "x");
  box.Run({"C:\\work"}, "");
  int rowA = RowOfName("A");
  box.Run({"C:\\work"}, "{Down}{Space}{Down}{Space}" + Walk(4, rowA) + "{Enter}{Enter}");
  EXPECT_EQ(ScreenRow(1).substr(0, 17), " Map van C:\\work\\");
  EXPECT_EQ(SelectedLines(), std::vector<long>{});
}

TEST(Folders, DepthsBeyondTheMemoryStartOnTheFirstRow) {
  Sandbox box;
  std::string chain = "c";
  for (int depth = 1; depth <= 101; ++depth) chain += "/n";
  box.Folder(chain);
  std::string start = "C:";
  for (int depth = 1; depth <= 100; ++depth) start += "\\n";
  // Depth 100 to 101 and back: neither depth has a memory slot.
  box.Run({start}, "{Down}{Enter}");
  EXPECT_EQ(state.folderDepth, 101);
  EXPECT_EQ(CursorRow(), 2);
  box.Run({start}, "{Down}{Enter}{Enter}");
  EXPECT_EQ(state.folderDepth, 100);
  EXPECT_EQ(CursorRow(), 2);
}

// A folder dir cannot list prints no totals; the footer then shows the
// free space that chkdsk reports, right-aligned.
TEST(Footer, AFolderThatCannotBeListedShowsTheFreeSpaceFromChkdsk) {
#ifdef _WIN32
  GTEST_SKIP() << "a folder is made unreadable through POSIX modes, and Windows keeps the folder a process is in from being removed";
#else
  const char* ways[] = {"unreadable", "removed while shown"};
  for (const char* way : ways) {
    SCOPED_TRACE(way);
    Sandbox box;
    box.Folder("c/work/dicht");
    if (way[0] == 'u') {
#ifdef _WIN32
      continue;  // a folder is made unreadable through POSIX modes
#else
      if (geteuid() == 0) continue;  // root reads every folder
#endif
      chmod(box.Path("c/work/dicht").c_str(), 0);
      box.Run({"C:\\work"}, "{Down}{Enter}");  // entered though it cannot be
    } else {
      box.Run({"C:\\work\\dicht"}, "");
      rmdir(box.Path("c/work/dicht").c_str());
      VirtualReset(25);
      RunRoutine(MainLoop);
    }
    EXPECT_TRUE(std::regex_match(ScreenRow(25), std::regex(" +[0-9]{1,3}(\\.[0-9]{3})* bytes vrij    ")))
        << ScreenRow(25);
    EXPECT_EQ(NameOf(2), "..");  // the way up, though dir listed nothing
    EXPECT_EQ(LineNumberOf(2), 1);
  }
#endif
}

TEST(Help, ShowsItsRowsOverTheShadedPanelAndSwallowsItsKey) {
  Sandbox box;
  FilesFolder(box, 30);
  box.Run({"C:\\work"}, "");
  std::string row24 = ScreenRow(24);
  std::string column79;
  for (int row = 4; row <= 24; ++row) column79 += ScreenRow(row)[78];

  box.Run({"C:\\work"}, "{F1}");
  EXPECT_EQ(ScreenRow(3).substr(2, 76), std::string(76, ' '));
  EXPECT_EQ(ScreenRow(5).substr(2, 76),
            "  ZAVRO filebrowser v 10.9.2 voor Win2K tm 7" + std::string(32, ' '));
  EXPECT_EQ(ScreenRowUtf8(12).substr(2, 21), "  k + p   Kopiëren, ");
  EXPECT_EQ(ScreenRow(12)[16], '\x89');
  EXPECT_EQ(ScreenRow(14)[22], '\x82');
  EXPECT_EQ(ScreenRow(22).substr(2, 76),
            "      g   Toont aantal + grootte map       /   Split screen.    Esc = stop  ");
  EXPECT_EQ(Foreground(10, 3), 15);
  EXPECT_EQ(Background(23, 78), 2);
  EXPECT_EQ(Background(3, 2), 1);  // left of the box: the panel

  // The shadow keeps the characters that were there and greys them.
  EXPECT_EQ(ScreenRow(24).substr(3, 76), row24.substr(3, 76));
  std::string shadedColumn;
  for (int row = 4; row <= 24; ++row) {
    shadedColumn += ScreenRow(row)[78];
    EXPECT_EQ(Foreground(row, 79), 8) << row;
    EXPECT_EQ(Background(row, 79), 0) << row;
  }
  EXPECT_EQ(shadedColumn, column79);
  EXPECT_EQ(Background(24, 4), 0);
  EXPECT_EQ(Background(24, 3), 1);
  EXPECT_EQ(Background(3, 79), 1);

  // Any key closes it without acting: Escape does not end the program.
  RunResult run = box.Run({"C:\\work"}, "{F1}{Esc}");
  EXPECT_FALSE(run.ended);
  EXPECT_EQ(NameOf(2), "..");
}

// One half of a split screen: the separator, the compact rows, their
// colours, and the other half left as it was.
TEST(SplitScreen, DrawsTheActiveHalfOnly) {
  for (int c0 : {0, 41}) {
    SCOPED_TRACE(c0);
    Sandbox box;
    SmallFolder(box);
    box.File("c/work/" + std::string(40, 'n') + ".txt", "x");
    box.Run({"C:\\work"}, "");
    std::string before = ScreenRow(3);
    state.splitScreen = 1;
    state.halfColumnOffset = c0;
    RunRoutine(MainLoop);
    SCOPED_TRACE(VirtualScreenDump());
    for (int row = 2; row <= 24; ++row) {
      EXPECT_EQ(ScreenRow(row).substr(39, 2), "\xB3\xB3") << row;
      EXPECT_EQ(Foreground(row, 40), 12);
    }
    int other = c0 == 0 ? 41 : 0;
    EXPECT_EQ(ScreenRow(3).substr(other, 39), before.substr(other, 39));

    // ".." under the cursor: cyan and green on light grey.
    EXPECT_EQ(ScreenRow(2).substr(c0 + 13, 14), "  <DIR>     ..");
    EXPECT_EQ(Foreground(2, c0 + 1), 3);
    EXPECT_EQ(Foreground(2, c0 + 3), 2);
    EXPECT_EQ(Background(2, c0 + 1), 7);
    int a = 0, longName = 0;
    for (int row = 3; row <= 6; ++row) {
      if (ScreenRow(row).substr(c0, 13) == "0301201110:00") a = row;
      if (ScreenRow(row)[c0 + 38] == '~') longName = row;
    }
    ASSERT_NE(a, 0);
    EXPECT_EQ(ScreenRow(a).substr(c0 + 13, 26), "          5 a.txt         ");
    EXPECT_EQ(Foreground(a, c0 + 1), 11);
    EXPECT_EQ(Foreground(a, c0 + 10), 10);
    EXPECT_EQ(Background(a, c0 + 1), 1);
    EXPECT_NE(longName, 0);
  }
}

// The key queue: played back from the highest entry down before any typed
// key; a leftover archive marker never reaches past the queue.
TEST(KeyQueue, PlaysBackFromTheTopAndSurvivesTheMarker) {
  VirtualReset(25);
  VirtualQueueKeys("t");
  state.keyQueue[0] = "a";
  state.keyQueue[1] = "b";
  state.queuedKeyCount = 2;
  std::string order;
  for (int i = 0; i < 3; ++i) {
    ReadKey();
    order += state.currentKey;
  }
  EXPECT_EQ(order, "bat");

  const int counts[] = {101, 120, 250, -3};
  for (int count : counts) {
    VirtualReset(25);
    VirtualQueueKeys("t");
    state.keyQueue[0] = KEY_ENTER;
    state.queuedKeyCount = count;
    ReadKey();
    EXPECT_GE(state.queuedKeyCount, 0) << count;
    EXPECT_LT(state.queuedKeyCount, KEY_QUEUE_SIZE) << count;
  }
  state.keyQueue[0] = KEY_ENTER;
  state.queuedKeyCount = 101;
  ReadKey();
  EXPECT_EQ(state.currentKey, KEY_ENTER);
  EXPECT_EQ(state.queuedKeyCount, 0);
}

// Far below the listing (Page Down has no end) the selection keys reach
// the last flag and no further.
TEST(Selection, FlagsEndAtTheirLastLine) {
  Sandbox box;
  FilesFolder(box, 3);
  box.Run({"C:\\work"}, "{Down}");
  state.scrollOffset = MAX_SELECTION - 4;  // the cursor row is line 99,998
  VirtualReset(25);
  // Shift+Down flags lines 99,998 and 99,999; past them nothing has a flag
  // (and the Space bar flags no blank row).
  VirtualQueueKeys("{S-Down}{Down}{Space}{S-Down}{S-Up}{PgDn}{Space}");
  RunRoutine(MainLoop);
  int selected = 0;
  for (unsigned char flag : state.selectionFlags) selected += flag;
  EXPECT_EQ(selected, 2);
  EXPECT_EQ(state.selectionFlags[MAX_SELECTION - 2], 1);
  EXPECT_EQ(state.selectionFlags[MAX_SELECTION - 1], 1);
}

TEST(Movement, ALowerConsoleBringsTheCursorBackIntoTheWindow) {
  Sandbox box;
  FilesFolder(box, 30);
  box.Run({"C:\\work"}, Repeat("{Down}", 20));
  ASSERT_EQ(state.cursorRow, 21);
  state.lastBodyRow = 10;  // as after the viewer's block-size key
  VirtualReset(11);
  RunRoutine(MainLoop);
  EXPECT_EQ(state.cursorRow, 9);
  EXPECT_EQ(CursorRow(10), 10);
}

}  // namespace
