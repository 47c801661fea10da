// A command that fails says why on the header row, over the panel listed
// and drawn again, until the next key: nothing of its box stays, and the
// rows show the entries the next key acts on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "app/state.h"
#include "fileops/fileops_rig.h"
#include "panel/mainloop.h"
#include "platform/console/virtual_console.h"

namespace {

const std::string LONG_NAME = std::string(251, 'n') + ".txt";  // 255 bytes: no room for "(Kopie)"

struct MessageCase {
  const char* what;
  std::function<void(const Sandbox&)> setup;  // besides c/work/a.txt
  std::function<std::string(const Sandbox&)> keys;
  const char* message;  // how row 1 begins
  const char* ends;     // how row 1 ends before its blanks, "" for the message alone
};

TEST(CommandMessages, AFailureSaysWhyOnTheHeaderRowOverThePanelDrawnAgain) {
  SKIP_UNDER_WINE(WINE_MOVES_BIRTH);
  const MessageCase cases[] = {
      // The program cannot name a file called nul (the name is the null
      // device): a command on it finds no such entry and does nothing.
      {"d on a file named nul", [](const Sandbox& box) { box.File("c/work/nul", "x"); },
       [](const Sandbox& box) { return KeysTo(box, "nul") + "d"; }, "Het systeem kan het opgegeven bestand niet vinden.", ""},
      {"r on a file named nul", [](const Sandbox& box) { box.File("c/work/nul", "x"); },
       [](const Sandbox& box) { return KeysTo(box, "nul") + "r"; }, "Het systeem kan het opgegeven bestand niet vinden.", ""},
      {"k on a file named NUL", [](const Sandbox& box) { box.File("c/work/NUL", "x"); },
       [](const Sandbox& box) { return KeysTo(box, "NUL") + "k"; }, "Het systeem kan het opgegeven bestand niet vinden.", ""},
      {"v on a file named Nul", [](const Sandbox& box) { box.File("c/work/Nul", "x"); },
       [](const Sandbox& box) { return KeysTo(box, "Nul") + "v"; }, "Het systeem kan het opgegeven bestand niet vinden.", ""},
      {"a folder named nul cannot be entered and says so", [](const Sandbox& box) { box.File("c/work/nul/binnen.txt", "x"); },
       [](const Sandbox& box) { return KeysTo(box, "nul") + "{Enter}"; }, "Het systeem kan het opgegeven bestand niet vinden.", ""},
      {"viewing a file named nul", [](const Sandbox& box) { box.File("c/work/nul", "x"); },
       [](const Sandbox& box) { return KeysTo(box, "nul") + "{Enter}"; }, "Het systeem kan het opgegeven bestand niet vinden.", ""},
      {"v 2 of a folder to a folder that is not there", [](const Sandbox& box) { box.Folder("c/work/beta"); },
       [](const Sandbox& box) { return KeysTo(box, "beta") + "v2nergens\\beta{Enter}"; }, "Het systeem kan het opgegeven pad niet vinden.", ""},
#ifndef _WIN32  // links, which Wine does not make
      {"viewing a link that leads nowhere", [](const Sandbox& box) { symlink("nergens", box.Path("c/work/kapot").c_str()); },
       [](const Sandbox& box) { return KeysTo(box, "kapot") + "{Enter}"; }, "Het systeem kan het opgegeven bestand niet vinden.", ""},
      {"viewing a link that leads into a loop", [](const Sandbox& box) { symlink("lus", box.Path("c/work/lus").c_str()); },
       [](const Sandbox& box) { return KeysTo(box, "lus") + "{Enter}"; }, "Het systeem kan het opgegeven pad niet vinden.", ""},
#endif
      {"r to a name with a forbidden character", [](const Sandbox&) {},
       [](const Sandbox& box) { return KeysTo(box, "a.txt") + "ra*b{Enter}"; },
       "De syntaxis van de bestandsnaam, mapnaam of volumenaam is onjuist.", ""},
      {"r onto an existing name", [](const Sandbox& box) { box.File("c/work/b.txt", "b"); },
       [](const Sandbox& box) { return KeysTo(box, "a.txt") + "rb.txt{Enter}"; },
       "Kan geen bestand maken dat al bestaat.", ""},
      {"k 2 on a 255-byte name keeps the reason", [](const Sandbox& box) { box.File("c/work/" + LONG_NAME, "x"); },
       [](const Sandbox& box) { return KeysTo(box, LONG_NAME) + "k2"; }, "~nnnn",
       "(Kopie).txt - De bestandsnaam of extensie is te lang."},
      {"v 2 of a folder onto a file", [](const Sandbox& box) { box.Folder("c/work/beta"); },
       [](const Sandbox& box) { return KeysTo(box, "beta") + "v2a.txt{Enter}"; }, "Toegang geweigerd.", ""},
      {"the path change to a folder that is not there", [](const Sandbox&) {},
       [](const Sandbox&) { return KeysToFolder("/nonexistent"); }, "Het systeem kan het opgegeven pad niet vinden.", ""},
      {"the path change to ~", [](const Sandbox&) {}, [](const Sandbox&) { return KeysToFolder("~"); },
       "Het systeem kan het opgegeven pad niet vinden.", ""},
      {"the path change to $HOME", [](const Sandbox&) {}, [](const Sandbox&) { return KeysToFolder("$HOME"); },
       "Het systeem kan het opgegeven pad niet vinden.", ""},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.File("c/work/a.txt", "a");
    c.setup(box);
    std::vector<std::string> before = box.List("c/work");
    RunResult run = box.Run({"C:\\work"}, c.keys(box));
    EXPECT_FALSE(run.ended);
    std::string header = ScreenRow(1);
    EXPECT_EQ(header.substr(0, std::string(c.message).size()), c.message) << VirtualScreenDump();
    std::string text = header.substr(0, header.find_last_not_of(' ') + 1);
    EXPECT_TRUE(text.ends_with(*c.ends ? c.ends : c.message)) << text;
    EXPECT_EQ(Background(1, 1), 5);
    // The panel of C:\work, drawn again: ".." first, no box left on any row.
    EXPECT_NE(ScreenRow(2).find(" .. "), std::string::npos) << VirtualScreenDump();
    for (int row = 3; row <= 24; ++row) EXPECT_EQ(Background(row, 40) == 2 || Background(row, 40) == 4, false) << row;
    EXPECT_EQ(box.List("c/work"), before);
    EXPECT_EQ(box.Read("c/work/a.txt"), "a");
  }
}

// A paste one of whose entries is gone meanwhile moves nothing and says so
// over the folder listed again; the next key acts on what is drawn.
TEST(CommandMessages, ARefusedPasteShowsTheFolderAsItIsNow) {
  Sandbox box;
  box.File("c/work/x.txt", "x");
  box.File("c/work/y.txt", "y");
  box.Folder("c/work/doel");
  box.File("c/work/doel/z.txt", "z");
  std::string keys = KeysSelecting(box, {"x.txt", "y.txt"}) + "v1" + "{Home}" + KeysTo(box, "doel") + "{Enter}";
  box.Run({"C:\\work"}, keys);
  ASSERT_EQ(state.currentPath, "C:\\work\\doel\\");
  ASSERT_EQ(unlink(box.Path("c/work/x.txt").c_str()), 0);
  VirtualQueueKeys("p");
  EXPECT_FALSE(RunRoutine(MainLoop));  // the message waits for the next key
  SCOPED_TRACE(VirtualScreenDump());
  EXPECT_EQ(box.List("c/work/doel"), std::vector<std::string>{"z.txt"});
  EXPECT_EQ(box.Read("c/work/y.txt"), "y");
  EXPECT_TRUE(ScreenRow(1).starts_with("Het systeem kan het opgegeven bestand niet vinden.")) << ScreenRow(1);
  EXPECT_NE(ScreenRow(3).find("z.txt"), std::string::npos);

  VirtualQueueKeys("{Down}d");
  EXPECT_FALSE(RunRoutine(MainLoop));
  EXPECT_NE(ScreenRow(8).find("z.txt"), std::string::npos) << ScreenRow(8);  // "z.txt wissen?"
}

}  // namespace
