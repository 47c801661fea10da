// 't', 'n' and 'e' hand the file under the cursor to an editor; 'u' lists a
// ZIP or RAR archive in the viewer through the real listers, or starts the
// entry with the opener.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/state.h"
#include "extras/extras.h"
#include "extras/extras_rig.h"
#include "panel/panel_screen.h"
#include "platform/console/console.h"
#include "platform/console/virtual_console.h"

namespace {

// C:\work with a file, a folder and a file with a blank in its name.
void WorkFolder(const Sandbox& box) {
  box.File("c/work/notes.txt", "hallo\r\n");
  box.File("c/work/my file.txt", "inhoud");
  box.Folder("c/work/sub");
}

TEST(Editors, TheEditorsGetTheFullPathOfAFile) {
  const std::pair<const char*, const char*> cases[] = {{"t", "editor"}, {"n", "editor"}, {"e", "hexeditor"}};
  for (const auto& [key, program] : cases) {
    SCOPED_TRACE(key);
    Sandbox box;
    StandIns programs(box);
    WorkFolder(box);
    for (const char* name : {"notes.txt", "my file.txt"}) {
      box.Run({"C:\\work"}, KeysTo(box, "C:\\work", name) + key);
    }
    EXPECT_EQ(programs.Log(), std::string(program) + " [" + box.Path("c/work/notes.txt") + "]\n" + program + " [" +
                                  box.Path("c/work/my file.txt") + "]\n");
  }
}

TEST(Editors, FoldersTheParentAndNoEntryAreNotEdited) {
  Sandbox box;
  StandIns programs(box);
  WorkFolder(box);
  box.Run({"C:\\work"}, KeysTo(box, "C:\\work", "sub") + "tne");
  box.Run({"C:\\work"}, "tneu");  // the cursor on ".."... 'u' starts it, the editors do not
  EXPECT_TRUE(programs.WaitForLog("opener [" + box.Path("c") + "]\n")) << programs.Log();

  // Right after entering a folder the cursor has not yet stood on an entry.
  box.Run({"C:\\work"}, KeysTo(box, "C:\\work", "notes.txt"));
  state.currentLine = "";
  VirtualQueueKeys("{Enter}");
  for (void (*command)() : {TextEditorCommand, SecondTextEditorCommand, HexEditorCommand, ArchiveCommand,
                            ChangeAttributes}) {
    EXPECT_TRUE(RunRoutine(command));
  }
  EXPECT_EQ(VirtualPendingKeys(), 1);  // no routine waited for a key
  EXPECT_EQ(programs.Log(), "opener [" + box.Path("c") + "]\n");
}

TEST(Editors, AfterTheHexEditorTheConsoleHasItsSizeBack) {
  Sandbox box;
  StandIns programs(box);
  WorkFolder(box);
  box.Run({"C:\\work"}, KeysTo(box, "C:\\work", "notes.txt"));
  SetConsoleSize(80, 40);  // as a hex editor might leave it
  HexEditorCommand();
  EXPECT_EQ(GetConsoleRows(), 25);
  EXPECT_EQ(programs.Log(), "hexeditor [" + box.Path("c/work/notes.txt") + "]\n");
}

// A helper that cannot be found says so on the header row until the next
// key, which the panel then handles; a redraw would cover it at once.
TEST(Editors, AHelperThatIsNotFoundSaysSoUntilTheNextKey) {
  Sandbox box;
  StandIns programs(box);
  WorkFolder(box);
  box.Run({"C:\\work"}, KeysTo(box, "C:\\work", "notes.txt"));
  state.helpers.textEditor = "Ontbreekt.exe";
  VirtualQueueKeys("{Wait 500}{Down}");
  TextEditorCommand();
  EXPECT_EQ(ScreenRow(1).substr(0, 45), "'Ontbreekt.exe' wordt niet herkend als een in");
  EXPECT_EQ(Background(1, 1), 5);
  EXPECT_TRUE(KeyWaiting());  // the key is left for the main loop
  // Once: the listing is drawn again below it, not the message a second time.
  for (int row = 2; row <= 25; ++row) {
    EXPECT_EQ(ScreenRow(row).find("herkend"), std::string::npos) << row << ": " << ScreenRow(row);
  }
  EXPECT_NE(ScreenRow(4).find("notes.txt"), std::string::npos) << VirtualScreenDump();
}

// A configured editor named with a path is that file only: when it is
// gone, the key says so and nothing of the same name on PATH starts.
TEST(Editors, AMissingEditorPathStartsNothingFromPath) {
  Sandbox box;
  StandIns programs(box);
  WorkFolder(box);
  std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", box.Path("bin").c_str(), 1);
  box.Run({"C:\\work"}, KeysTo(box, "C:\\work", "notes.txt"));
  state.helpers.textEditor = "C:\\no\\such\\editor.exe -x";
  VirtualQueueKeys("{Wait 500}{Down}");
  TextEditorCommand();
  setenv("PATH", savedPath.c_str(), 1);
  EXPECT_EQ(ScreenRow(1).substr(0, 48), "'C:\\no\\such\\editor.exe' wordt niet herkend als e");
  EXPECT_EQ(programs.Log(), "");
}

// A helper line is a program and its arguments: a pipe, a redirection or a
// second command in it reaches the program as text, and the file is one
// more argument; double quotes group a word.
TEST(Editors, AHelperLineIsAProgramAndItsArguments) {
  struct Case {
    const char* helper;
    const char* arguments;  // what the editor got before the file; null: it never ran
  };
  const Case cases[] = {
      {"Notepad.exe | rd /s /q C:\\work\\sub", " [|] [rd] [/s] [/q] [C:\\work\\sub]"},
      {"Notepad.exe >C:\\work\\keep.txt", " [>C:\\work\\keep.txt]"},
      {"Notepad.exe & del keep.txt && x<y ^z", " [&] [del] [keep.txt] [&&] [x<y] [^z]"},
      {"\"Notepad.exe\" -a", " [-a]"},
      {"rd /s /q sub", nullptr},  // a built-in's name is a program like any other: none is found
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.helper);
    Sandbox box;
    StandIns programs(box);
    WorkFolder(box);
    box.File("c/work/keep.txt", "bewaard");
    box.Run({"C:\\work"}, KeysTo(box, "C:\\work", "notes.txt"));
    state.helpers.textEditor = c.helper;
    VirtualQueueKeys("{Wait 500}{Down}");  // a key typed after the message, if there is one
    TextEditorCommand();
    std::string expected =
        c.arguments ? std::string("editor") + c.arguments + " [" + box.Path("c/work/notes.txt") + "]\n" : "";
    EXPECT_EQ(programs.Log(), expected);
    EXPECT_EQ(box.Read("c/work/keep.txt"), "bewaard");
    EXPECT_TRUE(box.Exists("c/work/sub"));
  }
}

}  // namespace
