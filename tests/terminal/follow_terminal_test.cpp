// The panel follows its folder while the user waits, in a real terminal
// (tmux) with the test as the second process that changes the folder: what
// is made or removed shows without a key, a flood of changes leaves the keys
// working and the screen current, and a folder the watch cannot follow
// (forced with ZAVRO_WATCH=untrusted) is listed again by the timer.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "terminal/zavro_in_tmux.h"

namespace {

class FollowTerminal : public ZavroInTmux {
 protected:
  void SetUp() override {
    ZavroInTmux::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    box_.File("c/work/b.txt", "b\n");
    box_.File("c/work/c.txt", "c\n");
  }

  void Start(const std::string& environment = "") {
    Run(environment + PROGRAM);
    ASSERT_TRUE(WaitFor("bestand(en)")) << Screen();
    ASSERT_TRUE(WaitFor("c.txt")) << Screen();
  }

  // Polls the pane until it shows text twice (in both halves), for at most
  // ten seconds.
  bool WaitForTwice(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      std::string screen = Screen();
      std::size_t first = screen.find(text);
      if (first != std::string::npos && screen.find(text, first + 1) != std::string::npos) return true;
      Idle(20);
    }
    return false;
  }

  // Keeps the pane as it is for a while: no key, nothing expected.
  static void Idle(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
};

TEST_F(FollowTerminal, EntriesMadeAndRemovedOutsideShowWithoutAKey) {
  ASSERT_NO_FATAL_FAILURE(Start());
  box_.File("c/work/aa.txt", "nieuw\n");
  EXPECT_TRUE(WaitFor("aa.txt")) << Screen();
  std::remove(box_.Path("c/work/b.txt").c_str());
  EXPECT_TRUE(WaitFor("b.txt", false)) << Screen();
  // The other half of a split screen follows its folder too.
  Keys("/");
  ASSERT_TRUE(WaitFor("││")) << Screen();
  box_.File("c/work/gesplitst.txt");
  EXPECT_TRUE(WaitForTwice("gesplitst.txt")) << "in both halves:\n" << Screen();
  Keys("Escape");
  EXPECT_TRUE(WaitForEnd(PROGRAM)) << Screen();
}

TEST_F(FollowTerminal, AFloodOfChangesLeavesKeysWorkingAndTheScreenCurrent) {
  ASSERT_NO_FATAL_FAILURE(Start());
  std::atomic<bool> flooding{true};
  std::atomic<int> made{0};
  // A new file every 10 ms, the newest sorting first.
  std::thread flood([&] {
    for (int i = 0; flooding && i < 2000; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "c/work/a%04d.log", 9999 - i);
      std::ofstream(box_.Path(name)) << i << '\n';
      made = i;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  Keys("m");
  bool prompted = WaitFor("Maak map:");
  Type("0nieuw");  // sorts above the flood
  Keys("Enter");
  bool madeFolder = WaitFor("0nieuw");
  Keys("/");
  bool split = WaitFor("││");
  flooding = false;
  flood.join();
  ASSERT_TRUE(prompted) << Screen();
  EXPECT_TRUE(madeFolder) << Screen();
  EXPECT_TRUE(split) << Screen();
  EXPECT_TRUE(box_.Exists("c/work/0nieuw"));
  char newest[32];
  std::snprintf(newest, sizeof newest, "a%04d.log", 9999 - made.load());
  EXPECT_TRUE(WaitFor(newest)) << Screen();
  Keys("Escape");
  EXPECT_TRUE(WaitForEnd(PROGRAM)) << Screen();
}

TEST_F(FollowTerminal, AFolderTheWatchCannotFollowIsListedByTheTimer) {
  ASSERT_NO_FATAL_FAILURE(Start("ZAVRO_WATCH=untrusted ZAVRO_RELIST=1 "));
  box_.File("c/work/aa.txt");
  EXPECT_TRUE(WaitFor("aa.txt")) << Screen();
  Keys("Escape");
  ASSERT_TRUE(WaitForEnd(PROGRAM)) << Screen();

  // With the timer off only a key lists it again.
  ASSERT_NO_FATAL_FAILURE(Start("ZAVRO_WATCH=untrusted ZAVRO_RELIST=0 "));
  box_.File("c/work/ab.txt");
  Idle(2500);
  EXPECT_EQ(Screen().find("ab.txt"), std::string::npos) << Screen();
  Keys("Down");
  EXPECT_TRUE(WaitFor("ab.txt")) << Screen();
  Keys("Escape");
  EXPECT_TRUE(WaitForEnd(PROGRAM)) << Screen();
}

// Marks follow their entries in both halves of a split screen: b.txt and
// c.txt marked, Tab, a file made outside that sorts before them, Tab, "d"
// "j": exactly the two marked files go.
TEST_F(FollowTerminal, MarksFollowTheirEntriesAcrossTab) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Keys("/");
  ASSERT_TRUE(WaitFor("││")) << Screen();
  Keys("Down");
  Keys("Space");
  Keys("Down");
  Keys("Space");
  Keys("Tab");
  Idle(300);
  box_.File("c/work/aa.txt", "nieuw\n");
  ASSERT_TRUE(WaitForTwice("aa.txt")) << Screen();
  Keys("Tab");
  // Well after the change was drawn: no key here comes before a person
  // could have seen it.
  Idle(1500);
  Keys("d");
  Idle(300);
  Keys("j");
  EXPECT_TRUE(WaitFor("c.txt", false)) << Screen();
  EXPECT_TRUE(box_.Exists("c/work/aa.txt"));
  EXPECT_FALSE(box_.Exists("c/work/b.txt"));
  EXPECT_FALSE(box_.Exists("c/work/c.txt"));
  Keys("Escape");
  EXPECT_TRUE(WaitForEnd(PROGRAM)) << Screen();
}

// The cursor on Data when another process removes it: the panel draws data
// in its place, and a 'd' typed at once is no answer to what the user saw;
// the same key a while later acts on what the screen shows by then.
TEST_F(FollowTerminal, AKeyJustAfterAChangeDrawnDoesNotActOnWhatItBrought) {
  box_.File("c/work/Data/report.txt", "r\n");
  box_.File("c/work/data/precious", "p\n");
  ASSERT_NO_FATAL_FAILURE(Start());
  std::string screen = Screen();
  std::size_t at = screen.find("Data ");
  ASSERT_NE(at, std::string::npos) << screen;
  std::size_t lineEnd = screen.find('\n', at);
  int line = std::stoi(screen.substr(screen.find_last_of(' ', lineEnd - 1) + 1));
  for (int i = 1; i < line; ++i) Keys("Down");
  // The sort prompt shows once the keys before it were handled.
  Keys("s");
  ASSERT_TRUE(WaitFor("Sorteren op")) << Screen();
  Keys("Right");
  ASSERT_TRUE(WaitFor("Sorteren op", false)) << Screen();

  std::filesystem::remove_all(box_.Path("c/work/Data"));
  ASSERT_TRUE(WaitFor("Data ", false)) << Screen();
  Idle(10);
  Keys("d");
  EXPECT_TRUE(WaitFor("Map is gewijzigd; kijk opnieuw.")) << Screen();
  Keys("j");
  EXPECT_TRUE(WaitFor("Map is gewijzigd; kijk opnieuw.", false)) << Screen();
  EXPECT_TRUE(box_.Exists("c/work/data/precious"));

  Idle(1500);
  Keys("d");
  ASSERT_TRUE(WaitFor("wissen? (j/n)")) << Screen();
  Keys("j");
  EXPECT_TRUE(WaitFor("data ", false)) << Screen();
  EXPECT_FALSE(box_.Exists("c/work/data"));
  Keys("Escape");
  EXPECT_TRUE(WaitForEnd(PROGRAM)) << Screen();
}

// Keys typed on after a refused command are not played on the panel: the
// message stays, nothing else happens, and Escape only removes the message.
TEST_F(FollowTerminal, KeysTypedAfterARefusalAreDroppedAndEscapeOnlyRemovesTheMessage) {
  box_.File("c/work/a.txt", "a\n");
  ASSERT_NO_FATAL_FAILURE(Start());
  // The cursor on a.txt, the first entry after "..".
  Keys("Down");
  Keys("s");
  ASSERT_TRUE(WaitFor("Sorteren op")) << Screen();
  Keys("Right");
  ASSERT_TRUE(WaitFor("Sorteren op", false)) << Screen();
  std::remove(box_.Path("c/work/a.txt").c_str());
  ASSERT_TRUE(WaitFor("a.txt", false)) << Screen();
  Keys("r p l a n Enter");
  ASSERT_TRUE(WaitFor("Map is gewijzigd; kijk opnieuw.")) << Screen();
  // Whatever the keys would have opened would show by now.
  Idle(500);
  std::string screen = Screen();
  EXPECT_NE(screen.find("Map is gewijzigd; kijk opnieuw."), std::string::npos) << screen;
  EXPECT_EQ(screen.find("plan"), std::string::npos) << screen;
  EXPECT_EQ(box_.List("c/work"), (std::vector<std::string>{"b.txt", "c.txt"}));
  Keys("Escape");
  EXPECT_TRUE(WaitFor(" Map van C:\\work\\")) << Screen();
  EXPECT_TRUE(WaitFor("b.txt")) << Screen();
  Keys("Escape");
  EXPECT_TRUE(WaitForEnd(PROGRAM)) << Screen();
}

}  // namespace
