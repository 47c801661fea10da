#include <gtest/gtest.h>

#include <unistd.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#endif

#include <fstream>
#include <string>

#include "app/state.h"
#include "platform/console/textcolumns.h"
#include "platform/console/virtual_console.h"
#include "viewer/common.h"
#include "viewer/hexview.h"
#include "viewer/lineindex.h"
#include "viewer/search.h"
#include "panel/mainloop.h"
#include "panel/panel_screen.h"
#include "viewer/viewer_rig.h"

namespace {

const std::string NOT_FOUND = " Niet (meer) gevonden..." + std::string(56, ' ');

struct SearchCase {
  const char* name;
  std::string content;
  std::string script;      // typed in the text view
  std::int64_t found;      // offset of the find shown, -1 for the message
};

TEST(Search, WhatIsFound) {
  const std::string hundred = "0123456789abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$&()*+,-./:;<=>?";
  const SearchCase cases[] = {
      {"z matches either case", "xxABCxx", "zabc{Enter}", 2},
      {"z matches mixed case", "xxaBcxx", "zabc{Enter}", 2},
      {"z matches bit-5 pairs that are not letters", "..{\x11..", "z[1{Enter}", 2},
      {"z matches blank and byte 0", std::string("a\0b", 3), "za b{Enter}", 0},
      {"Z matches exact bytes only", "ABC abc", "Zabc{Enter}", 4},
      {"Z misses the other case", "ABC", "Zabc{Enter}", -1},
      {"hex pairs", "xxAB", "Z{F2}4142{Enter}", 2},
      {"hex pairs under z", "xxab", "z{F2}4142{Enter}", 2},
      {"hex pairs under Z", "xxab", "Z{F2}4142{Enter}", -1},
      {"an odd last digit is a byte of its own", "xx\a", "Z{F2}7{Enter}", 2},
      {"other keys are not digits", "xxA", "Z{F2}4g{Left}1{Enter}", 2},
      {"a match ending on the last byte", "xxxabc", "Zabc{Enter}", 3},
      {"a match would need bytes past the end", "xxxab", "Zabc{Enter}", -1},
      {"across a window boundary", std::string(51672, 'x') + hundred + "tail", "Z" + hundred + "{Enter}", 51672},
      {"an empty text matches at once", "abc", "z{Enter}", 0},
      {"exact, the rarest byte everywhere", Repeat("ab", 5000) + "aab", "Zaab{Enter}", 10000},
      {"exact, the rarest byte before the window", "Qx" + std::string(10, '.') + "xQ", "ZxQ{Enter}", 12},
      {"scrolling does not move the start", "abc\nabc\nabc\nabc\n", "{Down}{Down}zabc{Enter}", 0},
      {"keys that type nothing do not start a text", "xxabc", "z{Down}{F3}abc{Enter}", 2},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerRig rig;
    rig.Write("s.bin", c.content);
    EXPECT_FALSE(rig.View("s.bin", c.script));  // waiting with the find or the message shown
    if (c.found < 0) {
      EXPECT_EQ(ScreenRow(1), NOT_FOUND);
    } else {
      EXPECT_NE(ScreenRow(1), NOT_FOUND);
      EXPECT_EQ(state.foundOffset, c.found);
      EXPECT_EQ(state.searchOffset, c.found + 1);
    }
  }
}

// On a UTF-8 console a text typed for a view of code page 850 bytes is
// looked for as those bytes.
TEST(Search, AUtf8ConsoleLooksForCodePage850Bytes) {
  const SearchCase cases[] = {
      {"an accented letter typed first", "xx\x82t\x82", "Z\xc3\xa9t\xc3\xa9{Enter}", 2},
      {"and after others", "xxcaf\x82", "zCAF\xc3\xa9{Enter}", 2},
      {"a character the code page lacks is '?'", "ab?c", "Zb\xce\xbb{Enter}", 1},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerRig rig;
    setenv("ZAVRO_CODEPAGE", "65001", 1);
    ChooseConsoleCodePage();
    rig.Write("s.bin", c.content);
    EXPECT_FALSE(rig.View("s.bin", c.script));
    EXPECT_EQ(state.foundOffset, c.found);
  }
}

TEST(Search, PromptAndHexInput) {
  ViewerRig rig;
  rig.Write("s.bin", "xxab");
  state.lastSearchText = "AB";
  rig.View("s.bin", "z");
  EXPECT_EQ(ScreenRow(1), " Zoeken: AB" + std::string(37, ' ') + "Kies voor hexadecimale input F2 ");
  EXPECT_EQ(Foreground(1, 10), 7);
  EXPECT_TRUE(VirtualCursorVisible());

  // The old text as hex pairs, overwritten pair by pair.
  rig.View("s.bin", "z{F2}6");
  EXPECT_EQ(ScreenRow(1).substr(0, 16), " Zoeken: 61 42  ");
  rig.View("s.bin", "z{F2}616{Enter}");
  EXPECT_EQ(state.lastSearchText, std::string("a\x06", 2));
  EXPECT_EQ(state.searchText, state.lastSearchText);
  EXPECT_FALSE(VirtualCursorVisible());

  // Longer texts are cut to 128 bytes, whichever way they come.
  std::string text(200, 'q');
  rig.View("s.bin", "Z" + text + "{Enter}");
  EXPECT_EQ(state.searchText, text.substr(0, 128));
}

std::string NumberedLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + (i % 2 ? "\n" : "\r\n");
  return text;
}

TEST(Search, TextViewShowsTheFindOnTheTwelfthRow) {
  struct PlaceCase {
    const char* name;
    std::string content;
    std::string script;
    std::int64_t firstShownLine;
    std::int64_t firstShownColumn;
    int row;           // screen row of the find
    int firstColumn;   // screen columns highlighted
    int lastColumn;
  };
  const PlaceCase cases[] = {
      {"after a CR LF line", NumberedLines(40), "Zline 31{Enter}", 20, 1, 13, 1, 7},
      {"after an LF line", NumberedLines(40), "Zline 30{Enter}", 19, 1, 13, 1, 7},
      {"near the top", NumberedLines(40), "Zline 3{Enter}", 0, 1, 5, 1, 6},
      {"at offset 0", NumberedLines(40), "Zline{Enter}", 0, 1, 2, 1, 4},
      {"column 100", std::string(99, 'x') + "match" + std::string(100, 'x'), "Zmatch{Enter}", 0, 26, 2, 75, 79},
      {"ending in column 79", std::string(74, 'x') + "match", "Zmatch{Enter}", 0, 1, 2, 75, 79},
      {"ending in column 80", std::string(75, 'x') + "match", "Zmatch{Enter}", 0, 2, 2, 75, 79},
      {"over a tab", "\tab\tcd\n", "Z{F2}620963{Enter}", 0, 1, 2, 10, 17},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerRig rig;
    rig.Write("t.txt", c.content);
    rig.View("t.txt", c.script);
    EXPECT_EQ(state.firstShownLine, c.firstShownLine);
    EXPECT_EQ(state.firstShownColumn, c.firstShownColumn);
    for (int column = 1; column <= 80; ++column) {
      bool marked = column >= c.firstColumn && column <= c.lastColumn;
      EXPECT_EQ(Foreground(c.row, column), marked ? 11 : 7) << "column " << column;
    }
  }
}

TEST(Search, HexViewPlacesTheFindInItsBlock) {
  struct BlockCase {
    std::int64_t found;
    std::int64_t block;
    int row;     // screen row of the find
    int k;       // its byte in the row
  };
  // On 25 rows a find 368 to 384 bytes into its block would stand below the
  // body; the block moves on by whole rows, putting it in the middle.
  for (BlockCase c : {BlockCase{100, 0, 8, 4}, BlockCase{600, 256, 23, 8}, BlockCase{1000, 768, 16, 8},
                      BlockCase{1394, 1216, 13, 2}}) {
    SCOPED_TRACE(c.found);
    ViewerRig rig;
    state.hexView = 1;
    std::string content(2000, '.');
    content.replace(static_cast<std::size_t>(c.found), 3, "abc");
    rig.Write("h.bin", content);
    rig.View("h.bin", "Zabc{Enter}");
    EXPECT_EQ(state.scanStart, c.block);
    EXPECT_EQ(ScreenRow(2).substr(0, 10), OffsetText(c.block));
    for (int n = -1; n <= 3; ++n) {
      bool marked = n >= 0 && n < 3;
      int k = c.k + n;
      EXPECT_EQ(Foreground(c.row, 13 + 3 * k), marked ? 12 : 7) << n;
      EXPECT_EQ(Foreground(c.row, 14 + 3 * k), marked ? 12 : 7) << n;
      EXPECT_EQ(Foreground(c.row, 62 + k), marked ? 11 : 7) << n;
    }
    EXPECT_EQ(ScreenRow(c.row).substr(static_cast<std::size_t>(61 + c.k), 3), "abc");
  }
}

}  // namespace

namespace {

// The scan looks at the keyboard once per window it reads; a key nobody
// uses stands for the keyboard being idle then, as it is for a user who
// waits for the find before typing on.
const std::string IDLE = "{F12}";

struct SequenceCase {
  const char* name;
  std::string script;
  std::int64_t found;         // the find shown last, -1 for the message
  std::int64_t hexPosition;   // when the search has ended (script ends in the viewer)
};

TEST(Search, GoingOnAndEnding) {
  // Matches at 10, 30 and 60000 (past the first window).
  std::string content(60100, '.');
  for (std::size_t at : {10u, 30u, 60000u}) content.replace(at, 3, "abc");
  const SequenceCase cases[] = {
      {"F3 goes on to the next", "zabc{Enter}" + IDLE + "{F3}", 30, -1},
      {"so does Enter, over two windows", "zabc{Enter}" + IDLE + "{Enter}" + IDLE + "{Enter}", 60000, -1},
      {"and then there are no more", "zabc{Enter}" + IDLE + "{F3}" + IDLE + "{F3}" + IDLE + IDLE + "{F3}", -1, -1},
      {"another key ends after the find", "zabc{Enter}" + IDLE + "x", 10, 11},
      {"and the next search starts after it", "zabc{Enter}" + IDLE + "xz{Enter}", 30, -1},
      {"Esc goes back to where the scan began", "zabc{Enter}" + IDLE + "{Esc}", 10, 0},
      {"so that Enter at the prompt finds it again", "zabc{Enter}" + IDLE + "{Esc}z{Enter}", 10, -1},
      {"nothing found ends where the last scan began",
       "zabc{Enter}" + IDLE + "{F3}" + IDLE + "{F3}" + IDLE + IDLE + "{F3}" + IDLE + "x", -1, 60001},
      // F3 typed while the scan runs: the next z goes on without a prompt.
      {"typed ahead", "zabc{Enter}{F3}xz", 30, -1},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerRig rig;
    rig.Write("s.bin", content);
    EXPECT_FALSE(rig.View("s.bin", c.script));
    if (c.hexPosition >= 0) {
      EXPECT_EQ(ScreenRow(1).substr(0, 15), " C:\\work\\s.bin ");  // the title is back
      EXPECT_EQ(state.hexPosition, c.hexPosition);
    } else if (c.found < 0) {
      EXPECT_EQ(ScreenRow(1), NOT_FOUND);
    } else {
      EXPECT_EQ(state.foundOffset, c.found);
    }
  }
}

TEST(Search, EscDuringTheScan) {
  ViewerRig rig;
  std::string far(60100, '.');
  far.replace(60000, 3, "abc");
  rig.Write("far.bin", far);
  rig.Write("near.bin", std::string(100, '.') + "abc" + std::string(60000, '.'));

  // No match in the window read before the Esc: the message, and going on
  // resumes at the end of that window.
  rig.View("far.bin", "zabc{Enter}{Esc}");
  EXPECT_EQ(ScreenRow(1), NOT_FOUND);
  EXPECT_EQ(state.searchOffset, 51712);
  rig.View("far.bin", "zabc{Enter}{Esc}{F3}");
  EXPECT_EQ(state.foundOffset, 60000);

  // A match in that window is not shown; F3 finds it again.
  rig.View("near.bin", "zabc{Enter}{Esc}");
  EXPECT_EQ(ScreenRow(1).substr(0, 12), " Zoeken: abc");
  EXPECT_EQ(state.searchOffset, 0);
  EXPECT_EQ(Foreground(2, 77), 7);
  rig.View("near.bin", "zabc{Enter}{Esc}{Enter}");
  EXPECT_EQ(state.foundOffset, 100);
  EXPECT_EQ(state.firstShownColumn, 25);  // columns 101 to 103 of the line in 76 to 78
  EXPECT_EQ(Foreground(2, 77), 11);
  // Ended there, the search leaves the text view after the match.
  rig.View("near.bin", "zabc{Enter}{Esc}x");
  EXPECT_EQ(state.hexPosition, 101);
}

TEST(Search, WhereGoingOnResumesAfterNothingWasFound) {
  struct ResumeCase {
    std::size_t size;
    std::int64_t searchOffset;
  };
  // The last 1,023 bytes at most are scanned again; a file shorter than a
  // block has nothing left and resumes at its end, never before its start.
  for (ResumeCase c : {ResumeCase{1000, 0}, ResumeCase{2000, 1024}, ResumeCase{300, 300}, ResumeCase{0, 0}}) {
    SCOPED_TRACE(c.size);
    ViewerRig rig;
    rig.Write("s.bin", std::string(c.size, '.'));
    rig.View("s.bin", "zabc{Enter}");
    EXPECT_EQ(ScreenRow(1), NOT_FOUND);
    EXPECT_EQ(state.searchOffset, c.searchOffset);
  }
}

TEST(Search, HexViewGreysWhatLiesPastTheEnd) {
  ViewerRig rig(34);
  state.hexView = 1;
  std::string content(1000, '.');
  content.replace(700, 3, "abc");
  rig.Write("h.bin", content);
  rig.View("h.bin", "zabc{Enter}");
  EXPECT_EQ(state.scanStart, 512);
  // Row 32 holds 992 to 1007: eight bytes, then eight past the end.
  EXPECT_EQ(ScreenRow(32), "00000003E0  2E 2E 2E 2E 2E 2E 2E 2E" + std::string(26, ' ') + "........" +
                               std::string(11, ' '));
  EXPECT_EQ(Foreground(32, 13 + 3 * 7), 7);
  EXPECT_EQ(Foreground(32, 13 + 3 * 8), 8);
  EXPECT_EQ(Foreground(32, 14 + 3 * 15), 8);
  EXPECT_EQ(Foreground(32, 62 + 7), 7);
  EXPECT_EQ(Foreground(32, 62 + 8), 8);
  EXPECT_EQ(Foreground(33, 13), 8);
  EXPECT_EQ(ScreenRow(33).substr(0, 10), "00000003F0");
}

TEST(Search, AFindPastTheIndexedLinesIsShownInTheHexView) {
  ViewerRig rig;
  const std::int64_t found = 2 * std::int64_t{MAX_INDEXED_LINES};  // the line after the last one indexed
  rig.Write("big.txt", Repeat("x\n", MAX_INDEXED_LINES) + "needle\n");
  for (int wrap : {0, 1}) {
    SCOPED_TRACE(wrap ? "wrapped" : "not wrapped");
    state.hexView = 0;
    state.wrapLines = wrap;
    rig.View("big.txt", "Zneedle{Enter}");  // Z is also the key that "*** Te groot! ***" waits for
    EXPECT_EQ(state.foundOffset, found);
    EXPECT_EQ(state.hexView, 1);
    EXPECT_EQ(state.scanStart, found - 256);
    EXPECT_EQ(ScreenRow(18).substr(0, 10), OffsetText(found));
    EXPECT_EQ(Foreground(18, 13), 12);
    EXPECT_EQ(ScreenRow(18).substr(61, 6), "needle");
  }
  // A line too long for the piece store ends, wrapped, in one long last
  // piece: a find further into it than a row shows goes to the hex view too.
  const std::int64_t size = std::int64_t{MAX_PIECES} * 80 + 1000;
  rig.WriteSparse("huge.bin", size);
  {
    std::fstream file(rig.box.Path("c/work/huge.bin"), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(size - 100);
    file << "needle";
  }
  state.hexView = 0;
  state.wrapLines = 1;
  rig.View("huge.bin", "Zneedle{Enter}" + Repeat(IDLE, 3700) + "{Esc}");
  EXPECT_EQ(state.foundOffset, size - 100);
  EXPECT_EQ(state.hexView, 1);
}

[[maybe_unused]] long AddressSpaceKib() {  // unused where the sanitizer skips its test
  std::ifstream status("/proc/self/status");
  std::string word;
  long kib = -1;
  while (status >> word && word != "VmSize:") {
  }
  status >> kib;
  return kib;
}

TEST(Search, AFindFarIntoAVeryLongLineIsShownWithoutHoldingTheLine) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reserves more address space than the limit leaves";
#elif defined(_WIN32)
  GTEST_SKIP() << "the address space is limited in a forked child (setrlimit), which Windows has not";
#else
  ViewerRig rig;
  const std::int64_t size = std::int64_t{150} << 20;  // one line of 150 MB, the needle near its end
  const std::int64_t at = size - 1000;
  rig.WriteSparse("one.bin", size);
  {
    std::fstream file(rig.box.Path("c/work/one.bin"), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(at);
    file << "needle";
  }
  EnsureLineStore();
  // Far less than the line: the view and the find must work from the column shown.
  const long limitKib = AddressSpaceKib() + (100 << 10);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct rlimit limit = {static_cast<rlim_t>(limitKib) << 10, static_cast<rlim_t>(limitKib) << 10};
    setrlimit(RLIMIT_AS, &limit);
    // The scan looks at the keyboard after each of its 3,072 windows; the
    // idle keys left over end the search and redraw the view, as the
    // arrows do.
    try {
      rig.View("one.bin", "Zneedle{Enter}" + Repeat(IDLE, 6400) + "{Left}{Right}{Right}");
    } catch (...) {
      _exit(2);  // out of memory
    }
    bool placed = state.firstShownColumn == at + 6 - 78 + 1 &&
                  ScreenRow(2) == std::string(72, '.') + "needle" + std::string(2, '.');
    _exit(placed ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

TEST(Search, F4SearchesTheNextEntry) {
  ViewerRig rig;
  rig.Write("a.txt", std::string(100, '.') + "needle" + std::string(100, '.'));
  rig.Write("b.txt", "..NEEDLE" + std::string(20, '.') + "needle" + std::string(600, '.') + "needle");
  state.lastSearchText = "needle";

  // From the text view: the next visit takes the queued z and searches from
  // its first byte, letters in either case.
  EXPECT_TRUE(rig.View("a.txt", "Zneedle{Enter}" + IDLE + "x{F4}"));
  EXPECT_TRUE(state.repeatLastSearch);
  QueueKeys({"z"});  // what the panel leaves after its Down and Enter
  rig.View("b.txt", "");
  EXPECT_EQ(state.foundOffset, 2);
  EXPECT_EQ(state.caseMask, 0xDF);
  EXPECT_FALSE(state.repeatLastSearch);

  // From the hex view ("2 x F4": the first only ends the search): the next
  // visit's F3 searches it from its start too, as the search went (exact).
  state.hexView = 1;
  EXPECT_TRUE(rig.View("a.txt", "Zneedle{Enter}" + IDLE + "{F4}{F4}"));
  QueueKeys({KEY_F3});
  rig.View("b.txt", "");
  EXPECT_EQ(state.foundOffset, 28);
  EXPECT_EQ(state.hexView, 1);
}

TEST(Search, AnF4WhoseZNeverReachedAViewerLeavesThePromptAlone) {
  // The split screen drops the queued keys for its Tabs; a folder as the
  // next entry leaves the z to the panel, which ignores it.
  for (int split : {1, 0}) {
    SCOPED_TRACE(split ? "split screen" : "z taken by the panel");
    ViewerRig rig;
    rig.Write("a.txt", "needle\n");
    state.lastSearchText = "needle";
    state.splitScreen = split;
    EXPECT_TRUE(rig.View("a.txt", "{F4}"));
    state.splitScreen = 0;
    while (state.queuedKeyCount > 0) ReadKey();
    EXPECT_FALSE(rig.View("a.txt", "z"));
    EXPECT_EQ(ScreenRow(1).substr(48), "Kies voor hexadecimale input F2 ");
  }
}

}  // namespace
