// The typed paths of '\' and of the destinations of 'k' "3" and 'v' "2":
// "~" is the home folder, Tab completes the folder or name being typed
// (case-blind, one candidate whole, several to what they share) and a
// second Tab lists the candidates on the rows below.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "app/state.h"
#include "panel/panel_screen.h"
#include "platform/console/virtual_console.h"
#include "support/harness.h"

namespace {

// HOME inside the sandbox for the life of a test.
// The home folder is the profile's on Windows.
#ifdef _WIN32
const char* const HOME_VARIABLE = "USERPROFILE";
#else
const char* const HOME_VARIABLE = "HOME";
#endif

struct HomeIn {
  std::string saved;
  explicit HomeIn(const std::string& home) {
    const char* old = std::getenv(HOME_VARIABLE);
    saved = old ? old : "";
    setenv(HOME_VARIABLE, home.c_str(), 1);
  }
  ~HomeIn() { setenv(HOME_VARIABLE, saved.c_str(), 1); }
};

void Folders(const Sandbox& box) {
  for (const char* folder : {"c/work/Documenten", "c/work/Downloads", "c/work/data 2024, def", "c/work/.verborgen",
                             "c/home/Werk"}) {
    box.Folder(folder);
  }
  box.File("c/work/a.txt", "a");
  box.File("c/work/Documenten/brief.txt", "b");
}

TEST(PathField, TabCompletesAndTildeIsTheHomeFolder) {
  struct Case {
    std::string typed;  // after '\'
    std::string header;
  };
  const Case cases[] = {
      {"C:\\work\\Doc{Tab}{Enter}", " Map van C:\\work\\Documenten\\"},
      {"C:\\work\\doc{Tab}{Enter}", " Map van C:\\work\\Documenten\\"},      // either case
      {"C:/work/dat{Tab}{Enter}", " Map van C:\\work\\data 2024, def\\"},   // blanks and a comma
      {"C:\\work\\.v{Tab}{Enter}", " Map van C:\\work\\.verborgen\\"},
      {"C:\\work\\Documenten\\..\\Dow{Tab}{Enter}", " Map van C:\\work\\Downloads\\"},
      {"~{Enter}", " Map van C:\\home\\"},
      {"~\\W{Tab}{Enter}", " Map van C:\\home\\Werk\\"},
      {"~/Werk{Enter}", " Map van C:\\home\\Werk\\"},
  };
  Sandbox box;
  Folders(box);
  HomeIn home(box.Path("c/home"));
  for (const Case& c : cases) {
    box.Run({"C:\\work"}, "\\" + c.typed);
    SCOPED_TRACE(c.typed + "\n" + VirtualScreenDump());
    EXPECT_EQ(ScreenRow(1).substr(0, c.header.size()), c.header);
  }
}

TEST(PathField, ASecondTabListsTheCandidatesBelow) {
  Sandbox box;
  Folders(box);
  // "Do" fits two folders: the first Tab rings and leaves it, the second
  // lists both below the header row; nothing else of the field changes.
  box.Run({"C:\\work"}, "\\C:\\work\\Do{Tab}{Tab}");
  EXPECT_EQ(ScreenRow(1).substr(0, 37), " Voer drive en/of pad in: C:\\work\\Do ");
  EXPECT_NE(ScreenRow(2).find("Documenten\\"), std::string::npos) << VirtualScreenDump();
  EXPECT_NE(ScreenRow(2).find("Downloads\\"), std::string::npos);
  // Hidden names only where the typed part begins with a dot.
  box.Run({"C:\\work"}, "\\C:\\work\\{Tab}{Tab}");
  EXPECT_EQ(ScreenRow(2).find(".verborgen"), std::string::npos) << VirtualScreenDump();
  EXPECT_NE(ScreenRow(2).find("a.txt"), std::string::npos);
}

TEST(PathField, DestinationsCompleteAndTakeTheHomeFolder) {
  Sandbox box;
  Folders(box);
  HomeIn home(box.Path("c/home"));
  box.Run({"C:\\work"}, "{Down}{Down}k3C:\\work\\Dow{Tab}{Enter}");
  EXPECT_EQ(box.Read("c/work/Downloads/a.txt"), "a") << VirtualScreenDump();
  box.Run({"C:\\work"}, "{Down}{Down}v2~\\Werk{Enter}");
  EXPECT_EQ(box.Read("c/home/Werk/a.txt"), "a") << VirtualScreenDump();
  EXPECT_FALSE(box.Exists("c/work/a.txt"));
}

}  // namespace
