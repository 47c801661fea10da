#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/state.h"
#include "panel/panel_screen.h"
#include "viewer/viewer_rig.h"

namespace {

std::vector<std::int64_t> Entries(const std::int64_t* starts, std::int64_t count) {
  return std::vector<std::int64_t>(starts, starts + count + 1);
}

struct IndexCase {
  const char* name;
  std::string content;
  std::vector<std::int64_t> lineStarts;   // entries 0 to lineCount
  std::vector<std::int64_t> pieceStarts;  // entries 0 to pieceCount; empty: only pieceCount is checked
  std::int64_t pieceCount;
};

TEST(LineIndex, LinesAndPieces) {
  const std::string longLine(200, 'x');
  // A CR LF split over the 1 MiB reads, after a text of exactly 13,107 pieces:
  // counting the CR into the text would make 13,108.
  const std::string splitTerminator = std::string(14, 'a') + "\n" + std::string(1048560, 'x') + "\r\nz";
  const IndexCase cases[] = {
      {"empty file", "", {0}, {0}, 0},
      {"one byte", "a", {0, 1}, {0, 1}, 1},
      {"one byte and CR LF", "a\r\n", {0, 3}, {0, 3}, 1},
      {"CR LF then a last line", "abc\r\nd", {0, 5, 6}, {0, 5, 6}, 2},
      {"a lone CR is text", "a\rb\nc", {0, 4, 5}, {0, 4, 5}, 2},
      {"empty lines", "\n\n", {0, 1, 2}, {0, 1, 2}, 2},
      {"80 bytes", std::string(80, 'x') + "\n", {0, 81}, {0, 81}, 1},
      {"80 bytes and CR LF", std::string(80, 'x') + "\r\n", {0, 82}, {0, 82}, 1},
      {"81 bytes", std::string(81, 'x') + "\n", {0, 82}, {0, 80, 82}, 2},
      {"200 bytes at 1000", std::string(999, 'y') + "\n" + longLine + "\n12345\n",
       {0, 1000, 1201, 1207}, {0, 80, 160, 240, 320, 400, 480, 560, 640, 720, 800, 880, 960, 1000,
       1080, 1160, 1201, 1207}, 17},
      {"CR LF across two reads", splitTerminator, {0, 15, 1048577, 1048578}, {}, 13109},
  };
  for (const IndexCase& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerRig rig;
    rig.Write("f.txt", c.content);
    rig.View("f.txt", "");
    EXPECT_EQ(Entries(state.lineStarts, state.lineCount), c.lineStarts);
    EXPECT_EQ(state.pieceCount, c.pieceCount);
    if (!c.pieceStarts.empty()) {
      EXPECT_EQ(Entries(state.pieceStarts, state.pieceCount), c.pieceStarts);
    }
    EXPECT_EQ(state.pieceStarts[state.pieceCount], state.lineStarts[state.lineCount]);
  }
}

TEST(LineIndex, TheLineLimitStopsAtExactlyTheLimit) {
  ViewerRig rig;
  rig.Write("limit.txt", Repeat("x\n", MAX_INDEXED_LINES));
  rig.Write("below.txt", Repeat("x\n", MAX_INDEXED_LINES - 1));

  rig.View("below.txt", "");
  EXPECT_EQ(state.lineCount, MAX_INDEXED_LINES - 1);
  EXPECT_EQ(ScreenRow(1).substr(0, 20), " C:\\work\\below.txt  ");

  // Read to its end, and still too big: the message stands over the view
  // until a key.
  rig.View("limit.txt", "");
  EXPECT_EQ(state.lineCount, MAX_INDEXED_LINES);
  EXPECT_EQ(state.lineStarts[state.lineCount], 2 * MAX_INDEXED_LINES);
  EXPECT_EQ(ScreenRow(1), std::string(31, ' ') + "*** Te groot! ***" + std::string(32, ' '));
  EXPECT_EQ(ViewerRig::Row(0), "x");

  // That key is the text view's: Esc leaves at once. (End's reading looks
  // at the keyboard between its three reads; two idle keys pass there.)
  EXPECT_TRUE(rig.View("limit.txt", "{End}{F12}{F12}{Esc}"));
}

// A view cut at its limit says so again whenever a key takes it to its
// last row, until the next key; a view of the whole file never does.
TEST(LineIndex, ACutViewSaysSoAtItsEnd) {
  ViewerRig rig;
  rig.Write("cut.txt", NumberedLines("", MAX_INDEXED_LINES + 1000));
  rig.Write("whole.txt", NumberedLines("", MAX_INDEXED_LINES - 1));
  const std::string cut = std::string(31, ' ') + "*** Te groot! ***" + std::string(32, ' ');
  struct CutCase {
    const char* file;
    int wrap;
    const char* script;
    bool said;
  };
  const CutCase cases[] = {
      {"cut.txt", 0, "{End}", true},
      {"cut.txt", 0, "{End}{F12}", false},
      {"cut.txt", 0, "{End}{Up}", false},
      {"cut.txt", 0, "{End}{Up}{Down}", true},
      {"cut.txt", 0, "{End}{F12}{Down}", true},
      {"cut.txt", 0, "{End}{F12}{PgDn}", true},
      {"cut.txt", 0, "{End}{Home}{PgDn}", false},
      {"cut.txt", 1, "{End}", true},
      {"cut.txt", 1, "{End}{F12}{Down}", true},
      {"whole.txt", 0, "{End}", false},
      {"whole.txt", 0, "{End}{Down}{PgDn}", false},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.script + (c.wrap ? " wrapped" : ""));
    state.wrapLines = c.wrap;
    rig.View(c.file, c.script);
    EXPECT_EQ(ScreenRow(1) == cut, c.said);
    if (!c.said) {
      EXPECT_EQ(ScreenRow(1).substr(0, 9), " C:\\work\\");
    }
  }
  state.wrapLines = 0;
}

// The first screen is drawn as soon as its lines are indexed; the rest is
// read while the viewer waits for keys, and a key that needs more waits for
// it: End the whole file, PgDn the next screen, a search the line of its
// find, 'h' back from the hex view the line at its place. Escape right away
// leaves with only the first read indexed. (An Escape typed while a key
// waits for the reading stops the reading, so those scripts end there.)
TEST(LineIndex, TheFirstScreenComesFirstAndKeysWaitForWhatTheyNeed) {
  constexpr int LINES = 300000;  // about 3.4 MB: four reads
  struct WaitCase {
    const char* script;
    bool whole;            // the index holds every line afterwards
    std::int64_t firstLine;
    const char* firstRow;  // the start of the first body row
  };
  const WaitCase cases[] = {
      {"{Esc}", false, 0, "line 0"},
      {"{End}", true, LINES + 1 - 24, "line 299977"},
      {"{PgDn}{PgDn}{Down}{Esc}", false, 47, "line 47"},
      {"zline 299990{Enter}", true, 299990 - 11, "line 299979"},
      {"h{End}h", true, 299970, "line 299970"},
  };
  ViewerRig rig;
  rig.Write("lang.txt", NumberedLines("", LINES));
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.script);
    state.hexView = 0;
    rig.View("lang.txt", c.script);
    EXPECT_EQ(state.hexView, 0);
    EXPECT_EQ(state.firstShownLine, c.firstLine);
    EXPECT_EQ(ViewerRig::Row(0), c.firstRow);
    if (c.whole) {
      EXPECT_EQ(state.lineCount, LINES);
    } else {
      EXPECT_LT(state.lineCount, LINES);
      EXPECT_GT(state.lineCount, c.firstLine + 23);
    }
  }
  // Without keys waiting the rest is read at once.
  rig.View("lang.txt", "");
  EXPECT_EQ(state.lineCount, LINES);
}

// A line longer than the screen shows its first pieces before its end is
// found: the view of a disk image (zeros, no line feed) is drawn after one
// read, and the keys act on it at once.
TEST(LineIndex, ALongFirstLineShowsAtOnce) {
  ViewerRig rig;
  const std::int64_t size = std::int64_t{20} << 30;
  rig.WriteSparse("disk.img", size);
  for (int wrap : {0, 1}) {
    SCOPED_TRACE(wrap ? "wrapped" : "not wrapped");
    state.wrapLines = wrap;
    EXPECT_TRUE(rig.View("disk.img", "{Esc}"));  // the view's key: nothing waited for the reading
    EXPECT_EQ(state.lineCount, 1);
    EXPECT_LE(state.lineStarts[1], std::int64_t{4} << 20);
    EXPECT_EQ(ScreenRow(1).substr(0, 18), " C:\\work\\disk.img ");
    for (int row : {0, 22}) EXPECT_EQ(ViewerRig::Row(row), wrap || row == 0 ? std::string(80, '.') : "") << row;
  }
  state.wrapLines = 0;

  // The rows below such a line show once its end is found, without a key.
  rig.Write("long.txt", NumberedLines("", 10) + std::string(3 << 20, 'y') + "\n" + NumberedLines("after ", 10));
  rig.View("long.txt", "");
  EXPECT_EQ(ViewerRig::Row(10), std::string(80, 'y'));
  EXPECT_EQ(ViewerRig::Row(11), "after line 0");
}

TEST(LineIndex, EscapeStopsTheReadingAndTheViewShowsWhatWasRead) {
  ViewerRig rig;
  const std::int64_t size = std::int64_t{8} << 30;  // a disk image: zeros, no line feed
  rig.WriteSparse("disk.img", size);
  EXPECT_FALSE(rig.View("disk.img", "{End}{Esc}"));  // taken by End's reading, not by the view
  EXPECT_EQ(state.lineCount, 1);
  EXPECT_LT(state.lineStarts[1], size / 1000);
  EXPECT_EQ(ScreenRow(1).substr(0, 18), " C:\\work\\disk.img ");
  EXPECT_EQ(ViewerRig::Row(0), std::string(80, '.'));
  // Keys typed while it read are kept for the view, in order.
  EXPECT_FALSE(rig.View("disk.img", "{End}{Right}{Right}{Esc}"));
  EXPECT_EQ(state.firstShownColumn, 3);
}

// The reading of one line stops where the piece store is full: nothing past
// it could be viewed (the hex view shows the rest).
TEST(LineIndex, ALineLongerThanThePieceStoreEndsWhereThePiecesDo) {
  ViewerRig rig;
  const std::int64_t stored = static_cast<std::int64_t>(MAX_PIECES) * 80;
  rig.WriteSparse("huge.bin", stored + 1000);
  rig.Write("short.txt", "a\nb\n");
  for (const char* name : {"huge.bin", "short.txt", "huge.bin"}) {  // after a short file too
    rig.View(name, "");
  }
  EXPECT_EQ(state.lineCount, 1);
  EXPECT_EQ(state.pieceCount, MAX_PIECES);
  EXPECT_EQ(state.pieceStarts[MAX_PIECES - 1], stored - 80);
  EXPECT_EQ(state.pieceStarts[MAX_PIECES], stored);
  EXPECT_EQ(state.lineStarts[1], stored);
  EXPECT_NE(ScreenRow(1).find("*** Te groot! ***"), std::string::npos);
  EXPECT_EQ(ViewerRig::Row(0), std::string(80, '.'));  // over the view, not over the panel
}

#ifndef _WIN32
// The one-letter state of a process in /proc/PID/stat ('S' while it sleeps).
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : '?';
}
#endif

TEST(LineIndex, WhatIsNoRegularFileIsNeverOpenedAndShowsEmpty) {
#ifdef _WIN32
  GTEST_SKIP() << "FIFOs, links to devices and fork are POSIX's";
#else
  ViewerRig rig;
  rig.box.Folder("c/work/folder");
  ASSERT_EQ(mkfifo(rig.box.Path("c/work/pipe").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(rig.box.Path("c/work/waited").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/null", rig.box.Path("c/work/null").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", rig.box.Path("c/work/zero").c_str()), 0);
  // A writer waits on this FIFO until a reader opens it; viewing it must
  // leave the writer waiting.
  pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    int fd = open(rig.box.Path("c/work/waited").c_str(), O_WRONLY);
    _exit(fd >= 0 ? 0 : 1);
  }
  for (int i = 0; i < 400 && ProcessState(writer) != 'S'; ++i) usleep(5000);
  ASSERT_EQ(ProcessState(writer), 'S');

  for (const char* name : {"missing.txt", "folder", "pipe", "waited", "null", "zero"}) {
    SCOPED_TRACE(name);
    rig.View(name, "");
    EXPECT_EQ(state.viewedFile, nullptr);
    EXPECT_EQ(state.lineCount, 0);
    EXPECT_EQ(ViewerRig::Row(0), "");
  }
  // A released writer ends at once; give it the time to.
  pid_t ended = 0;
  for (int i = 0; i < 40 && ended == 0; ++i) {
    usleep(5000);
    ended = waitpid(writer, nullptr, WNOHANG);
  }
  EXPECT_EQ(ended, 0);  // still waiting
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
#endif
}

}  // namespace
