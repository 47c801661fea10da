// The footer's text from dir totals and chkdsk, the display form of a
// listing line with its attribute flags, the header text, and what the
// panel says when a listing cannot be made whole.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/state.h"
#include "panel/draw.h"
#include "panel/listing.h"
#include "panel/mainloop.h"
#include "panel_screen.h"
#include "platform/interp/command.h"
#include "platform/files/files.h"
#include "platform/console/virtual_console.h"
#include "support/harness.h"
#include "support/isolation.h"

namespace {

std::string Pad80(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

struct FooterCase {
  const char* what;
  std::string countLine;
  std::string freeLine;
  std::string footer;  // padded to 80 by the test
};

TEST(Footer, FromDirTotals) {
  const FooterCase cases[] = {
      {"a one-digit folder count keeps its blank",
       "              12 bestand(en)          123.456 bytes",
       "               3 map(pen)  45.678.901.234 bytes vrij",
       "   12 bestand(en)   123.456 bytes   3 map(pen)    45.678.901.234 bytes vrij"},
      {"the English last word becomes vrij and commas become dots",
       "               2 File(s)                        1,239 bytes",
       "               3 Dir(s)                45,678,901,234 bytes free",
       "   2 File(s)     1.239 bytes   3 Dir(s)      45.678.901.234 bytes vrij"},
  };
  for (const FooterCase& c : cases) {
    EXPECT_EQ(FooterFromTotals(c.countLine, c.freeLine), Pad80(c.footer)) << c.what;
  }
  // Lines without the expected words: the searches stop at the line's end.
  const std::pair<const char*, const char*> odd[] = {{"x", ""}, {"", "vrij"}, {"  12", "   3"}};
  for (const auto& [countLine, freeLine] : odd) {
    EXPECT_EQ(FooterFromTotals(countLine, freeLine).size(), 80u) << countLine;
  }
}

TEST(Footer, AWideFooterShrinksItsBlanksAndKeepsTheFreeSpace) {
  std::string footer =
      FooterFromTotals(std::string(10, ' ') + "99999 bestand(en)" + std::string(20, ' ') +
                           "999.999.999.999.999 bytes",
                       std::string(10, ' ') + "9999 map(pen)" + std::string(20, ' ') +
                           "999.999.999.999.999.999 bytes vrij");
  ASSERT_EQ(footer.size(), 80u);
  EXPECT_EQ(footer.substr(80 - 34), "999.999.999.999.999.999 bytes vrij");
  EXPECT_NE(footer.find("bytes  9999 map(pen)  999"), std::string::npos) << footer;
}

TEST(Footer, FreeSpaceFromChkdsk) {
  const std::pair<const char*, const char*> cases[] = {
      {"    123456 kB beschikbaar op schijf.", "126.418.944 bytes vrij    "},
      {"    45678901 KB available on disk.", "46.775.194.624 bytes vrij    "},
      {"  1234567 bytes beschikbaar op schijf", "1.234.567 bytes vrij    "},
      {"  1.234.567 bytes beschikbaar op schijf", "1.234.567 bytes vrij    "},
  };
  for (const auto& [report, text] : cases) EXPECT_EQ(FreeSpaceFromChkdsk(report), text) << report;
}

TEST(DisplayLine, MovesTheColumnsAndShowsWideSizesInThousands) {
  state.nameColumn = 37;
  state.columnShift = 0;
  const std::pair<const char*, const char*> cases[] = {
      {"05-01-2011  14:23    <DIR>          2011",
       "05-01-2011 14:23        <DIR>       2011"},
      {"03-01-2011  10:00           123.456 verslag-dat-er-niet-is.txt",
       "03-01-2011 10:00            123.456 verslag-dat-er-niet-is.txt"},
      {"03-01-2011  10:00   123.456.789.012 groot.bin",
       "03-01-2011 10:00       123.456.789k groot.bin"},
  };
  for (const auto& [line, display] : cases) EXPECT_EQ(BuildDisplayLine(line), display) << line;
}

// Each attribute has its own place: archive, system, hidden, read-only.
TEST(DisplayLine, AttributeFlagsInTheirOrder) {
#ifdef _WIN32
  GTEST_SKIP() << "on Windows the attribute letters are the system's own (a new file has A), not the Linux build's stored ones";
#else
  Sandbox box;
  box.File("c/.werk/.verborgen", "x");
  box.File("c/.werk/systeem", "x");
  box.File("c/.werk/gewoon", "x");
  ASSERT_TRUE(ChangeFolder("C:\\.werk"));
  RunCommand("attrib -a \"C:\\.werk\\.verborgen\"");
  RunCommand("attrib +s \"C:\\.werk\\systeem\"");
  chmod(box.Path("c/.werk/.verborgen").c_str(), 0444);
  const std::pair<const char*, const char*> cases[] = {
      {".verborgen", "  HR"},
      {"systeem", "AS  "},
      {"gewoon", "A   "},
      {"geen-bestand-met-deze-naam", "    "},
      {"", "    "},  // the blank line of a listing with no entries; not the (hidden) folder itself
  };
  for (const auto& [name, flags] : cases) EXPECT_EQ(ReadAttributeFlags(name), flags) << name;
#endif
}

TEST(Header, LongPathsPushOutTheTitle) {
  const std::pair<std::size_t, std::string> cases[] = {
      {70, " Map van "},
      {71, "        C"},
  };
  for (const auto& [length, start] : cases) {
    state.currentPath = "C:\\" + std::string(length - 4, 'a') + "\\";
    std::string header = BuildHeaderLine();
    EXPECT_EQ(header.size(), 80u) << length;
    EXPECT_EQ(header.substr(0, 9), start) << length;
    EXPECT_EQ(header.substr(79), " ") << length;
  }
}

// A listing without entry lines: the interpreter's message shows on the
// header row until the next key, and below a drive's root ".." still leads up.
TEST(ListingReport, AFolderWithoutEntriesSaysWhyAndOffersTheWayUp) {
#ifndef _WIN32  // Windows keeps the folder a process is in from being removed
  {
    SCOPED_TRACE("removed while shown");
    Sandbox box;
    box.Folder("c/work/weg");
    box.Run({"C:\\work\\weg"}, "");
    rmdir(box.Path("c/work/weg").c_str());
    VirtualReset(25);
    RunRoutine(MainLoop);
    EXPECT_EQ(ScreenRow(1), " Bestand niet gevonden" + std::string(58, ' '));
    EXPECT_EQ(Background(1, 1), 5);
    EXPECT_EQ(NameOf(2), "..");
    VirtualQueueKeys("{Down}{Up}");
    RunRoutine(MainLoop);
    EXPECT_EQ(ScreenRow(1).substr(0, 22), " Map van C:\\work\\weg\\ ");
    VirtualQueueKeys("{Enter}");
    RunRoutine(MainLoop);
    EXPECT_EQ(ScreenRow(1).substr(0, 18), " Map van C:\\work\\ ");
  }
#endif
  {
    SCOPED_TRACE("an empty drive root has no way up");
    Sandbox box;
    box.Run({}, "", 25, "d");
    EXPECT_EQ(ScreenRow(1).substr(0, 22), " Bestand niet gevonden");
    EXPECT_EQ(ScreenRow(2).substr(0, 78), std::string(78, ' '));
    EXPECT_EQ(LineNumberOf(2), 1);
  }
#ifndef _WIN32  // folders are made unreadable through POSIX modes
  {
    SCOPED_TRACE("unreadable for its user");
    Sandbox box;
    box.Folder("c/work/dicht");
    chmod(box.Path("c/work/dicht").c_str(), 0);
    ShellOutput("chown -R 65534:65534 '" + box.root + "'");
    int code = RunAsOtherUser([&] {
      box.Run({"C:\\work"}, "{Down}{Enter}");  // entered though it cannot be
      if (ScreenRow(1).substr(0, 19) != " Toegang geweigerd.") return 1;
      if (NameOf(2) != "..") return 2;
      box.Run({"C:\\work"}, "{Down}{Enter}{Enter}");
      return ScreenRow(1).substr(0, 18) == " Map van C:\\work\\ " ? 0 : 3;
    });
    if (code == CHILD_SKIPPED) GTEST_SKIP() << "needs root to act as another user";
    EXPECT_EQ(code, 0);
  }
#endif
}

// The listing file read through its index: any stretch of lines, the
// window's piece read anew or not, lines longer than what is read at once,
// and a last line without its line end, as the file holds them.
TEST(ListingReport, AnyStretchOfLinesIsReadAsTheFileHoldsIt) {
  Sandbox box;
  box.Folder("c/work");
  box.Run({"C:\\work"}, "");
  std::vector<std::string> expected;
  std::string text;
  for (int i = 0; i < 2000; ++i) {
    std::size_t length = i % 97 == 0 ? 5000 : i % 7 == 0 ? 300 : 40 + i % 13;
    expected.push_back(std::string(length, static_cast<char>('a' + i % 26)) + std::to_string(i));
    text += expected.back() + (i + 1 < 2000 ? "\r\n" : "");
  }
#ifdef _WIN32
  // Under Wine a name another handle holds open cannot be replaced, and the
  // panel still reads the listing it made.
  CloseListingFiles();
#endif
  ASSERT_TRUE(ReplaceFile(ListingFilePath(), text));
  ASSERT_TRUE(ReadFileIdentity(ListingFilePath(), state.listing.listingFile));
  state.listing.lineStarts.clear();
  ASSERT_EQ(CountListingLines(), 2000);
  const std::pair<int, int> stretches[] = {{1, 23},    {60, 10},  {64, 1},   {65, 1},    {1990, 23},
                                           {2000, 1},  {128, 64}, {1500, 3}, {97, 2},    {1, 2000},
                                           {1940, 61}, {2, 1}};
  std::vector<std::string> lines;
  for (const auto& [first, count] : stretches) {
    ReadListingLines(first, count, lines);
    std::size_t last = std::min<std::size_t>(first + count - 1, expected.size());
    EXPECT_EQ(lines, std::vector<std::string>(expected.begin() + first - 1, expected.begin() + last))
        << first << " " << count;
  }
}

// A temp folder too full for the listing: the panel says the listing is
// incomplete and shows what the listing file could take. The folder grows
// after the temp folder filled up, so the new listing no longer fits.
TEST(ListingReport, AFullTempFolderSaysTheListingIsIncomplete) {
#ifdef _WIN32
  GTEST_SKIP() << "a full disk is a small tmpfs mounted in a mount namespace of Linux";
#else
  Sandbox box;
  auto addFiles = [&box](int from, int to) {
    for (int i = from; i < to; ++i) box.File("c/work/verslag-" + std::to_string(i) + ".txt", "x");
  };
  addFiles(0, 200);
  int code = RunWithOwnMounts([&] {
    if (!MountTmpfs(box.Path("c/Temp"), "1m")) return CHILD_SKIPPED;
    box.Run({"C:\\work"}, "");
    if (ScreenRow(1).substr(0, 9) != " Map van ") return 1;
    int filler = open(box.Path("c/Temp/vol").c_str(), O_WRONLY | O_CREAT, 0600);
    std::string block(1 << 16, 'v');
    while (write(filler, block.data(), block.size()) > 0) {
    }
    close(filler);
    addFiles(200, 500);
    VirtualReset(25);
    RunRoutine(MainLoop);
    if (ScreenRow(1).substr(0, 36) != "Tijdelijke map vol: lijst onvolledig") return 2;
    if (Foreground(1, 1) != 11 || Background(1, 1) != 5) return 3;
    if (NameOf(2) != ".." || LineNumberOf(24) != 23) return 4;
    return 0;
  });
  if (code == CHILD_SKIPPED) GTEST_SKIP() << "mount namespaces are refused here";
  EXPECT_EQ(code, 0) << "1: first listing, 2: no message, 3: its colours, 4: what the listing had";
#endif
}

}  // namespace
