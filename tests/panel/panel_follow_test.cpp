// The panel follows what changes under it: a folder changed between two
// keys (by another process or by a command), with the folder watched and
// without, and a terminal that changes its height, in the panel, in the
// viewer and in split screen.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/state.h"
#include "app/tempfiles.h"
#include "panel/listing.h"
#include "panel/mainloop.h"
#include "panel_screen.h"
#include "platform/interp/command.h"
#include "platform/files/files.h"
#include "platform/files/folderwatch.h"
#include "platform/console/virtual_console.h"
#include "support/harness.h"

namespace {

// Runs the main loop on keys, going on from the state the run before left.
void Keys(const std::string& script) {
  VirtualReset(25);
  VirtualQueueKeys(script);
  RunRoutine(MainLoop);
}

// C:\ listed, with the message that the folder shown is gone over it.
bool ShowsParentSayingGone() {
  std::string gone = "Het systeem kan het opgegeven pad niet vinden.";
  return state.currentPath == "C:\\" && ScreenRow(1).substr(0, gone.size()) == gone && RowOfName("work") != 0;
}

struct Change {
  const char* what;
  std::function<void(const Sandbox&)> make;
  std::function<bool()> shows;  // on the screen after the next key
};

TEST(FolderChanges, ShowAtTheNextKeyWatchedOrNot) {
  SKIP_UNDER_WINE(WINE_MOVES_BIRTH);
  const Change changes[] = {
      {"nothing", [](const Sandbox&) {}, [] { return RowOfName("a.txt") != 0; }},
      {"a file added", [](const Sandbox& box) { box.File("c/work/nieuw.txt", "x"); },
       [] { return RowOfName("nieuw.txt") != 0; }},
      {"a file removed", [](const Sandbox& box) { unlink(box.Path("c/work/b.txt").c_str()); },
       [] { return RowOfName("b.txt") == 0 && RowOfName("a.txt") != 0; }},
      {"a file renamed",
       [](const Sandbox& box) { rename(box.Path("c/work/a.txt").c_str(), box.Path("c/work/z.txt").c_str()); },
       [] { return RowOfName("a.txt") == 0 && RowOfName("z.txt") != 0; }},
      {"a file grown",
       [](const Sandbox& box) {
         int fd = open(box.Path("c/work/a.txt").c_str(), O_WRONLY | O_APPEND);
         ASSERT_EQ(write(fd, std::string(5000, 'x').data(), 5000), 5000);
         close(fd);
       },
       [] { return ScreenRow(RowOfName("a.txt")).substr(28, 8) == "  5.001 "; }},
      // The watch sees only the folder itself: a subfolder's date changes
      // unseen, and only the command that changed it makes the pass list again.
      {"a command run from the program", [](const Sandbox&) { RunCommand("md \"C:\\work\\sub\\binnen\""); },
       [] { return ScreenRow(RowOfName("sub")).substr(0, 10) != "05-01-2011"; }},
      {"the listing file removed", [](const Sandbox&) { RemoveFile(SlotFilePath(LISTING_TAIL)); },
       [] { return RowOfName("a.txt") != 0; }},
      // The path now leads to another folder: nothing changed in the one
      // watched, only in the folders above it. That is not the folder
      // shown: the panel goes up and says so.
      {"the folder replaced by another of its name",
       [](const Sandbox& box) {
         rename(box.Path("c/work").c_str(), box.Path("c/oud").c_str());
         box.File("c/work/nieuw.txt", "x");
       },
       [] { return ShowsParentSayingGone() && RowOfName("oud") != 0; }},
      {"the drive's folder replaced",
       [](const Sandbox& box) {
         rename(box.Path("c").c_str(), box.Path("c-oud").c_str());
         box.Folder("c/Temp");
         rename(box.Path("c-oud/Temp").c_str(), box.Path("c/Temp").c_str());
         box.File("c/work/nieuw.txt", "x");
       },
       [] { return ShowsParentSayingGone() && RowOfName("Temp") != 0; }},
  };
  for (bool watched : {true, false}) {
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(change.what) + (watched ? ", watched" : ", not watched"));
      SetFolderWatching(watched);
      Sandbox box;
      box.File("c/work/a.txt", "x");
      box.File("c/work/b.txt", "xx");
      box.Folder("c/work/sub");
      box.SetTime("c/work/sub", 2011, 1, 5, 14, 23);
      box.Run({"C:\\work"}, "");
      ASSERT_NE(RowOfName("a.txt"), 0);
      change.make(box);
      std::uint64_t commandsBefore = LastCommandReport().commandNumber;
      Keys("{Down}");
      EXPECT_TRUE(change.shows()) << VirtualScreenDump();
      // Listed again only when it had to be.
      bool listedAgain = LastCommandReport().commandNumber != commandsBefore;
      EXPECT_EQ(listedAgain, !watched || std::string(change.what) != "nothing");
    }
  }
  SetFolderWatching(true);
}

// Movement keys in a quiet folder draw from the listing kept and touch no
// file: with the temp folder moved away after the listing was made, the
// keys still show the right entries, list nothing again and make no file.
TEST(FolderChanges, MovementKeysTouchNoFile) {
  SKIP_UNDER_WINE("Windows keeps the temp folder, which holds the open lock file, from being moved; Wine moves it, "
                  "and the listing file it holds can no longer be looked at");
  Sandbox box;
  for (int i = 1; i <= 60; ++i) box.File("c/work/f" + std::to_string(100 + i) + ".txt", "x");
  box.Run({"C:\\work"}, "");
  ASSERT_NE(RowOfName("f101.txt"), 0);
  ASSERT_EQ(rename(box.Path("c/Temp").c_str(), box.Path("c/Temp.weg").c_str()), 0);
  std::uint64_t commandsBefore = LastCommandReport().commandNumber;
  Keys(Repeat("{Down}", 30) + "{Up}{PgDn}{Up}{Up}");
  SCOPED_TRACE(VirtualScreenDump());
  EXPECT_EQ(LastCommandReport().commandNumber, commandsBefore);
  EXPECT_FALSE(box.Exists("c/Temp"));
  long line = LineNumberOf(CursorRow());
  EXPECT_GT(line, 30);  // ".." is line 1
  EXPECT_EQ(NameOf(CursorRow()), "f" + std::to_string(100 + line - 1) + ".txt");
  EXPECT_EQ(NameOf(24), "f" + std::to_string(100 + LineNumberOf(24) - 1) + ".txt");
  ASSERT_EQ(rename(box.Path("c/Temp.weg").c_str(), box.Path("c/Temp").c_str()), 0);
}

// A write or an attribute change of an entry leaves every line naming the
// entry it named, so a key needs no new listing first; anything that makes,
// removes or renames an entry, or a write in an order by size or date, does.
TEST(FolderChanges, OnlyWritesInAnOrderByNameKeepTheLines) {
  SKIP_UNDER_WINE(WINE_MOVES_BIRTH);
  struct Case {
    const char* what;
    const char* orderKeys;
    std::function<void(const Sandbox&)> make;
    bool linesHold;
  };
  auto grow = [](const Sandbox& box) {
    int fd = open(box.Path("c/work/a.txt").c_str(), O_WRONLY | O_APPEND);
    ASSERT_EQ(write(fd, std::string(5000, 'x').data(), 5000), 5000);
    close(fd);
  };
  const Case cases[] = {
      {"nothing", "sn", [](const Sandbox&) {}, true},
      {"nothing, by size", "sg", [](const Sandbox&) {}, false},
      {"a file grown", "sn", grow, true},
      {"a file grown, unsorted", "so", grow, true},
      {"a file made read-only", "se", [](const Sandbox& box) { chmod(box.Path("c/work/b.txt").c_str(), 0444); }, true},
      {"a file grown, by size", "sg", grow, false},
      {"a file grown, by date", "sd", grow, false},
      {"a file added", "sn", [](const Sandbox& box) { box.File("c/work/c.txt", "x"); }, false},
      {"a file removed", "sn", [](const Sandbox& box) { unlink(box.Path("c/work/b.txt").c_str()); }, false},
      {"a file replaced by another",
       "sn",
       [](const Sandbox& box) {
         box.File("c/work/nieuw", "y");
         rename(box.Path("c/work/nieuw").c_str(), box.Path("c/work/a.txt").c_str());
       },
       false},
      {"the folder itself changed", "sn", [](const Sandbox& box) { chmod(box.Path("c/work").c_str(), 0700); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.File("c/work/a.txt", "x");
    box.File("c/work/b.txt", "xx");
    chmod(box.Path("c/work").c_str(), 0755);
    box.Run({"C:\\work"}, c.orderKeys);
    bool byContents = c.orderKeys == std::string("sg") || c.orderKeys == std::string("sd");
    ASSERT_EQ(ListingLinesStillHold(), !byContents);
    c.make(box);
    ExpectWatchEvents();  // as a key does: the watch is read again
    EXPECT_EQ(ListingLinesStillHold(), c.linesHold);
    // Listed and drawn again after the key all the same.
    Keys("{Down}");
    EXPECT_NE(RowOfName("a.txt"), 0);
    EXPECT_EQ(ListingLinesStillHold(), !byContents);
  }
}

// The listing file's lines, as a reader of it finds them.
std::vector<std::string> ListingFileLines() {
  std::vector<std::string> lines;
  TextFile* file = OpenTextRead(ListingFilePath());
  std::string line;
  while (file && ReadTextLine(file, line)) lines.push_back(line);
  if (file) CloseText(file);
  return lines;
}

// Another program writes a file of the folder shown to its new length.
void WriteOutside(const Sandbox& box, const std::string& name, std::size_t bytes) {
  int fd = open(box.Path("c/work/" + name).c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, std::string(bytes, 'x').data(), bytes), static_cast<ssize_t>(bytes));
  close(fd);
}

// Files written from outside are listed again alone: their rows show the
// new sizes and the footer the new total, the listing file reads as a new
// listing writes it, and dir examines only those entries; in an order by
// size a write may move lines, and the folder is listed anew.
TEST(FolderChanges, WrittenEntriesAreListedAgainAlone) {
  SKIP_UNDER_WINE(WINE_MOVES_BIRTH);
  struct Case {
    const char* orderKeys;
    std::vector<std::string> written;
    std::int64_t entriesRead;
    const char* total;
  };
  const Case cases[] = {
      {"sn", {"f105.txt"}, 1, "5.039 bytes"},
      {"sn", {"f105.txt", "f110.txt"}, 2, "10.038 bytes"},
      {"so", {"f110.txt"}, 1, "5.039 bytes"},
      {"sg", {"f105.txt"}, 42, "5.039 bytes"},  // 40 files, "." and ".."
      // A name shown with a '?' would be a pattern to dir.
      {"sn", {"f\xE2\x82\xAC.txt"}, 43, "5.040 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orderKeys + c.written[0]);
    Sandbox box;
    for (int i = 1; i <= 40; ++i) box.File("c/work/f" + std::to_string(100 + i) + ".txt", "x");
    for (const std::string& name : c.written) box.File("c/work/" + name, "x");
    box.Run({"C:\\work"}, c.orderKeys);
    ASSERT_EQ(state.listing.entriesRead, c.entriesRead == 43 ? 43 : 42);
    for (const std::string& name : c.written) WriteOutside(box, name, 5000);
    ExpectWatchEvents();  // as a key does
    Keys("{Down}");
    SCOPED_TRACE(VirtualScreenDump());
    EXPECT_EQ(state.listing.entriesRead, c.entriesRead);
    std::vector<std::string> refreshed = ListingFileLines();
    for (std::string name : c.written) {
      if (name.find('\xE2') != std::string::npos) name = "f?.txt";  // as code page 850 shows it
      std::string line = "          5.000 " + name;
      EXPECT_EQ(std::count_if(refreshed.begin(), refreshed.end(),
                              [&](const std::string& l) { return l.size() > 20 && l.substr(20) == line; }),
                1)
          << name;
      int row = RowOfName(name);
      if (row != 0) {
        EXPECT_EQ(ScreenRow(row).substr(28, 8), "  5.000 ") << name;
      }
    }
    std::string total = c.total;
    EXPECT_NE(ScreenRow(25).find(total), std::string::npos);
    state.listing.made = false;  // a whole new listing, for comparison
    Keys("");
    EXPECT_EQ(ListingFileLines(), refreshed);
    EXPECT_NE(ScreenRow(25).find(total), std::string::npos);
  }
}

// Keys, then a resize of the terminal to rows, then more keys.
void KeysAroundResize(const std::string& before, int rows, const std::string& after) {
  VirtualQueueKeys(before);
  VirtualQueueResize(rows);
  VirtualQueueKeys(after);
  RunRoutine(MainLoop);
}

TEST(TerminalSize, ThePanelFollowsTheNewHeight) {
  Sandbox box;
  for (int i = 1; i <= 40; ++i) box.File("c/work/f" + std::to_string(100 + i) + ".txt", "x");
  box.Run({"C:\\work"}, Repeat("{Down}", 20));
  ASSERT_EQ(state.cursorRow, 21);

  VirtualReset(25);
  KeysAroundResize("", 40, "{Down}");
  EXPECT_EQ(VirtualRows(), 40);
  EXPECT_EQ(state.lastBodyRow, 39);
  EXPECT_EQ(LineNumberOf(39), 38);
  EXPECT_EQ(Background(40, 1), 5);  // the footer
  EXPECT_EQ(CursorRow(39), 23);

  state.savedCursorRows[3] = 30;
  KeysAroundResize("{Down}", 12, "{Up}");
  EXPECT_EQ(VirtualRows(), 12);
  EXPECT_EQ(state.lastBodyRow, 11);
  EXPECT_EQ(state.cursorRow, 10);  // row 22 comes back to the last window row
  EXPECT_EQ(state.savedCursorRows[3], 10);
  EXPECT_EQ(Background(12, 1), 5);
}

TEST(TerminalSize, TheViewerFollowsTheNewHeight) {
  Sandbox box;
  std::string text;
  for (int i = 1; i <= 60; ++i) text += "regel " + std::to_string(i) + "\r\n";
  box.File("c/work/lang.txt", text);
  box.Run({"C:\\work"}, "");
  int row = RowOfName("lang.txt");
  ASSERT_NE(row, 0);
  VirtualReset(25);
  KeysAroundResize(Repeat("{Down}", row - 2) + "{Enter}", 40, "{Down}");
  SCOPED_TRACE(VirtualScreenDump());
  EXPECT_EQ(ScreenRow(1).substr(0, 18), " C:\\work\\lang.txt ");
  EXPECT_EQ(ScreenRow(39).substr(0, 9), "regel 39 ");  // one line down, 38 body rows
  EXPECT_EQ(Background(40, 1), 5);

  // The hex view reads as many rows as it shows.
  VirtualReset(40);
  KeysAroundResize("{Home}" + Repeat("{Down}", row - 2) + "{Enter}h", 30, "{Home}");
  EXPECT_EQ(ScreenRow(29).substr(0, 10), "00000001B0");
  EXPECT_NE(ScreenRow(29).substr(12, 2), "  ");
  EXPECT_EQ(Background(30, 1), 5);
}

TEST(TerminalSize, SplitScreenDrawsItsHalvesAtTheNewHeight) {
  Sandbox box;
  box.File("c/work/a.txt", "x");
  box.Run({"C:\\work"}, "");
  state.splitScreen = 1;
  VirtualReset(25);
  KeysAroundResize("{Down}", 30, "{Up}");
  for (int row = 2; row <= 29; ++row) EXPECT_EQ(ScreenRow(row).substr(39, 2), "\xB3\xB3") << row;
  EXPECT_EQ(Background(30, 1), 5);
}

// A new listing of the folder shown keeps the cursor on its entry, by name
// and identity, on its screen row where that fits; an entry gone leaves the
// cursor on the row, on the entry that now holds its place.
TEST(FolderChanges, TheCursorStaysOnItsEntry) {
  SKIP_UNDER_WINE(WINE_MOVES_BIRTH);
  struct Case {
    const char* what;
    std::function<void(const Sandbox&)> change;
    const char* name;  // under the cursor afterwards
    int row;           // the cursor's screen row afterwards
  };
  const Case cases[] = {
      {"an entry added above", [](const Sandbox& box) { box.File("c/work/a0.txt", "x"); }, "f03.txt", 5},
      // The entry is on line 3 now, which only row 4 can show.
      {"an entry removed above", [](const Sandbox& box) { unlink(box.Path("c/work/f01.txt").c_str()); }, "f03.txt",
       4},
      {"the entry removed", [](const Sandbox& box) { unlink(box.Path("c/work/f03.txt").c_str()); }, "f04.txt", 5},
      {"the entry made anew", [](const Sandbox& box) {
         box.File("c/work/f03.nieuw", "y");
         rename(box.Path("c/work/f03.nieuw").c_str(), box.Path("c/work/f03.txt").c_str());
         box.File("c/work/a0.txt", "x");
       }, "f02.txt", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    for (int i = 1; i <= 40; ++i) box.File("c/work/f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".txt", "x");
    box.Run({"C:\\work"}, Repeat("{Down}", 3));  // line 4: f03.txt on row 5
    ASSERT_EQ(NameOf(CursorRow()), "f03.txt");
    c.change(box);
    Keys("{Right}");  // a key that moves nothing
    EXPECT_EQ(CursorRow(), c.row) << VirtualScreenDump();
    EXPECT_EQ(NameOf(CursorRow()), c.name) << VirtualScreenDump();
  }
}

TEST(FolderChanges, SelectionFlagsStayWithTheirEntries) {
  Sandbox box;
  for (const char* name : {"b.txt", "c.txt", "d.txt", "e.txt"}) box.File(std::string("c/work/") + name, "x");
  box.Run({"C:\\work"}, "{Down}{Space}{Down}{Down}{Space}");  // b.txt and d.txt
  box.File("c/work/a.txt", "x");
  unlink(box.Path("c/work/c.txt").c_str());
  box.File("c/work/bb.txt", "x");
  Keys("{Right}");
  std::vector<std::string> selected;
  for (int row = 2; row <= 24; ++row) {
    if (Background(row, 1) == 8) selected.push_back(NameOf(row));
  }
  EXPECT_EQ(selected, (std::vector<std::string>{"b.txt", "d.txt"})) << VirtualScreenDump();
}

// After a command of the program's own the cursor stands on what it made.
TEST(FolderChanges, TheCursorGoesToTheEntryACommandMade) {
  struct Case {
    const char* keys;
    const char* name;
  };
  const Case cases[] = {
      {"rz.txt{Enter}", "z.txt"},
      {"fa0.txt{Enter}", "a0.txt"},
      {"mA0{Enter}", "A0"},
      {"k1p", "f03(Kopie).txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Sandbox box;
    for (int i = 1; i <= 9; ++i) box.File("c/work/f0" + std::to_string(i) + ".txt", "x");
    box.Run({"C:\\work"}, Repeat("{Down}", 3) + c.keys + "{Right}");
    EXPECT_EQ(NameOf(CursorRow()), c.name) << VirtualScreenDump();
  }
}

}  // namespace
