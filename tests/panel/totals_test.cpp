// 'g': the files and bytes of a folder's whole tree on the header row, until
// a key that then acts as a panel command.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <string>

#include "app/state.h"
#include "panel/totals.h"
#include "panel_screen.h"
#include "platform/console/console.h"
#include "platform/console/virtual_console.h"
#include "support/harness.h"
#include "support/isolation.h"

namespace {

// C:\work\sub holds four files of 20 bytes in all, a hidden one and one in a
// subfolder among them; one name holds the English count word, which the
// English find keeps after the Dutch total. C:\work adds one byte more.
void TotalsFixture(const Sandbox& box) {
  box.File("c/work/sub/a.txt", "12345");
  box.File("c/work/sub/.verborgen", "123");
  box.File("c/work/sub/diep/b.txt", "1234567890");
  box.File("c/work/sub/diep/File(s).txt", "12");
  box.File("c/work/w.txt", "1");
}

std::string ToFolder(const std::string& name) {
  int row = RowOfName(name);
  return Repeat("{Down}", row - 2);
}

TEST(FolderTotals, ShowsTheTreesTotalOnTheHeaderRow) {
  struct Case {
    const char* start;
    const char* entry;
    const char* total;  // the start of the header row
  };
  const Case cases[] = {
      {"C:\\work", "sub", "4 bestand\\(en\\) +20 bytes"},
      {"C:\\work\\sub", "..", "5 bestand\\(en\\) +21 bytes"},  // the parent folder
  };
  Sandbox box;
  TotalsFixture(box);
  for (const Case& c : cases) {
    box.Run({c.start}, "");
    std::string header = ScreenRow(1);
    box.Run({c.start}, ToFolder(c.entry) + "g");  // the script ends while the line waits
    SCOPED_TRACE(VirtualScreenDump());
    std::string row = ScreenRow(1);
    EXPECT_TRUE(std::regex_search(row, std::regex(std::string("^ +") + c.total + " *"))) << row;
    std::size_t end = row.find("bytes") + 5;
    EXPECT_EQ(row.substr(end), header.substr(end));  // the rest of the header stays
    EXPECT_EQ(Foreground(1, 1), 11);
    EXPECT_EQ(Background(1, 1), 5);
  }
}

TEST(FolderTotals, EnglishTotals) {
  Sandbox box({.english = true});
  TotalsFixture(box);
  box.Run({"C:\\work"}, "");
  box.Run({"C:\\work"}, ToFolder("sub") + "g");
  EXPECT_TRUE(std::regex_search(ScreenRow(1), std::regex("^ +4 File\\(s\\) +20 bytes"))) << ScreenRow(1);
}

// The key that removes the line is the next command; on a file 'g' does nothing.
TEST(FolderTotals, TheDismissingKeyActsAndFilesHaveNoTotals) {
  Sandbox box;
  TotalsFixture(box);
  box.Run({"C:\\work"}, "");
  int sub = RowOfName("sub");
  int file = RowOfName("w.txt");

  box.Run({"C:\\work"}, ToFolder("sub") + "g{Down}");
  EXPECT_EQ(ScreenRow(1).substr(0, 17), " Map van C:\\work\\");
  EXPECT_EQ(CursorRow(), sub + 1);
  // Escape only removes the line; the next one ends the program.
  EXPECT_FALSE(box.Run({"C:\\work"}, ToFolder("sub") + "g{Esc}").ended);
  EXPECT_EQ(ScreenRow(1).substr(0, 17), " Map van C:\\work\\");
  EXPECT_TRUE(box.Run({"C:\\work"}, ToFolder("sub") + "g{Esc}{Esc}").ended);

  box.Run({"C:\\work"}, ToFolder("w.txt") + "g");
  EXPECT_EQ(CursorRow(), file);
  EXPECT_EQ(ScreenRow(1).substr(0, 17), " Map van C:\\work\\");
}

// A folder gone since it was listed gives no totals line: nothing is shown
// for it, and the key is still waited for and left for the main loop.
TEST(FolderTotals, NoTotalsLineShowsNoCountButWaitsForTheKey) {
  Sandbox box;
  TotalsFixture(box);
  box.Run({"C:\\work"}, ToFolder("sub") + "g{Down}");  // an earlier total was shown
  state.currentLine = "05-01-2011 14:23        <DIR>       weg";
  VirtualQueueKeys("{Wait 500}x");
  EXPECT_TRUE(RunRoutine(FolderTotals));
  EXPECT_EQ(ScreenRow(1).find("bestand(en)"), std::string::npos) << ScreenRow(1);
  EXPECT_TRUE(KeyWaiting());
}

// A tree with folders its user cannot read: one line on the header row with
// the count of what could be read and how many folders could not, in the
// interpreter's words; none of its messages lands on the panel.
TEST(FolderTotals, UnreadableFoldersAreSaidOnceWithTheCount) {
#ifdef _WIN32
  GTEST_SKIP() << "needs POSIX owners and modes to make folders their user cannot read";
#else
  Sandbox box;
  TotalsFixture(box);
  box.File("c/work/sub/dicht1/x", "x");
  box.File("c/work/sub/diep/dicht2/y", "y");
  chmod(box.Path("c/work/sub/dicht1").c_str(), 0);
  chmod(box.Path("c/work/sub/diep/dicht2").c_str(), 0);
  ShellOutput("chown -R 65534:65534 '" + box.root + "'");
  int code = RunAsOtherUser([&] {
    box.Run({"C:\\work"}, "");
    box.Run({"C:\\work"}, ToFolder("sub") + "g");
    std::string row = ScreenRow(1);
    if (row != " 4 bestand(en) 20 bytes; 2 mappen niet gelezen: Toegang geweigerd." + std::string(14, ' ')) {
      return 1;
    }
    for (int screenRow = 2; screenRow <= 24; ++screenRow) {
      if (ScreenRow(screenRow).find("Toegang") != std::string::npos) return 2;
    }
    return 0;
  });
  if (code == CHILD_SKIPPED) GTEST_SKIP() << "needs root to act as another user";
  EXPECT_EQ(code, 0) << VirtualScreenDump();
#endif
}

}  // namespace
