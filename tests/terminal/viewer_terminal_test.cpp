// The viewer in a real terminal (tmux): open a file from the panel, search
// it, switch to the hex view and back, and leave.
#include <filesystem>

#include "terminal/zavro_in_tmux.h"

namespace {

class ViewerTerminal : public ZavroInTmux {};

TEST_F(ViewerTerminal, SearchHexAndBack) {
  box_.File("c/work/notes.txt", "eerste regel\r\ntweede regel met de naald\r\nderde regel\r\n");
  Type(PROGRAM);
  Keys("Enter");
  ASSERT_TRUE(WaitFor(" Map van C:\\work\\")) << Screen();
  Keys("Down Enter");
  ASSERT_TRUE(WaitFor(" C:\\work\\notes.txt")) << Screen();
  EXPECT_TRUE(WaitFor("tweede regel met de naald")) << Screen();

  Keys("z");
  ASSERT_TRUE(WaitFor("Kies voor hexadecimale input F2")) << Screen();
  Type("naald");
  Keys("Enter");
  // The find is shown with the prompt still in row 1; F3 looks for the next.
  ASSERT_TRUE(WaitFor(" Zoeken: naald")) << Screen();
  Keys("F3");
  ASSERT_TRUE(WaitFor(" Niet (meer) gevonden...")) << Screen();
  Keys("Escape");
  ASSERT_TRUE(WaitFor("Kies voor hexadecimale", false)) << Screen();
  EXPECT_TRUE(WaitFor(" C:\\work\\notes.txt")) << Screen();

  Keys("h");
  ASSERT_TRUE(WaitFor("0000000000  65 65 72 73 74 65 20 72")) << Screen();
  Keys("h");
  ASSERT_TRUE(WaitFor("0000000000", false)) << Screen();
  EXPECT_TRUE(WaitFor("eerste regel")) << Screen();

  Keys("Escape");
  ASSERT_TRUE(WaitFor(" Map van C:\\work\\")) << Screen();
  Keys("Escape");
  ASSERT_TRUE(WaitFor("Map van", false)) << Screen();
  EXPECT_TRUE(WaitForEnd(PROGRAM)) << Screen();
}

// A UTF-8 file shows its characters, wide ones in two columns; typed
// characters reach the search as they are.
TEST_F(ViewerTerminal, Utf8TextShowsItsCharacters) {
  box_.File("c/work/pl.txt", "\xC5\x82\xC3\xB3" "d\xC5\xBA\n\xE6\x96\x87\xE4\xBB\xB6|en \xC3\xA9\xC3\xA9n|\n");
  Run(PROGRAM);
  ASSERT_TRUE(WaitFor(" Map van C:\\work\\")) << Screen();
  Keys("Down Enter");
  ASSERT_TRUE(WaitFor("UTF-8  F1 = help")) << Screen();
  EXPECT_TRUE(WaitFor("\n\xC5\x82\xC3\xB3" "d\xC5\xBA\n")) << Screen();
  EXPECT_TRUE(WaitFor("\n\xE6\x96\x87\xE4\xBB\xB6|en \xC3\xA9\xC3\xA9n|\n")) << Screen();

  Keys("z");
  ASSERT_TRUE(WaitFor("Kies voor hexadecimale input F2")) << Screen();
  Type("\xC3\x89\xC3\x89N");  // ÉÉN: z matches één
  Keys("Enter");
  EXPECT_TRUE(WaitFor(" Zoeken: \xC3\x89\xC3\x89N ")) << Screen();
  Keys("Escape");
  ASSERT_TRUE(WaitFor(" Zoeken:", false)) << Screen();

  Keys("h");
  EXPECT_TRUE(WaitFor("0000000000  C5 82 C3 B3 64 C5 BA 0A")) << Screen();
  Keys("h Escape");
  ASSERT_TRUE(WaitFor(" Map van C:\\work\\")) << Screen();
  Keys("Escape");
  EXPECT_TRUE(WaitFor("Map van", false)) << Screen();
}

// A file of one line of 20 GiB (a disk image: zeros, no line feed) shows
// its first screen at once, before the reading goes on; the reading stops
// where the pieces end and says so over the view, and Escape leaves.
TEST_F(ViewerTerminal, AOneLineDiskImageShowsAtOnce) {
  box_.File("c/work/disk.img", "");
  std::filesystem::resize_file(box_.Path("c/work/disk.img"), std::uintmax_t{20} << 30);
  const std::string zeros(80, '.');
  Run(PROGRAM);
  ASSERT_TRUE(WaitFor(" Map van C:\\work\\")) << Screen();
  Keys("Down Enter");
  // The notice takes the title's row, and may do so before a screen with
  // the title was seen: the next key draws the title again.
  ASSERT_TRUE(WaitFor("\n" + zeros + "\n")) << Screen();
  ASSERT_TRUE(WaitFor("*** Te groot! ***")) << Screen();
  EXPECT_TRUE(WaitFor("\n" + zeros + "\n")) << Screen();
  Keys("Home");
  ASSERT_TRUE(WaitFor(" C:\\work\\disk.img")) << Screen();
  EXPECT_TRUE(WaitFor("\n" + zeros + "\n")) << Screen();
  Keys("Escape");
  ASSERT_TRUE(WaitFor(" Map van C:\\work\\")) << Screen();
  Keys("Escape");
  EXPECT_TRUE(WaitFor("Map van", false)) << Screen();
}

}  // namespace
