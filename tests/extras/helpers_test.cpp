// 'i': the five helper programs edited in a box; Enter saves them to the
// settings file, Escape leaves values and file as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/state.h"
#include "extras/extras_rig.h"
#include "platform/console/virtual_console.h"

namespace {

const char* const SETTINGS = "c/AppData/Zavro.ini";
// Written with LF line ends: a file the dialog rewrote would have CR LF.
const char* const OWN_SETTINGS = "7z.exe\nunrar\nvim\nhexedit\nnano\n";

TEST(HelperSettings, TheBoxShowsTheFiveValues) {
  Sandbox box;
  std::string longValue = "C:\\Programma's\\Een\\heel\\lang\\pad\\naar\\de\\editor\\edit.exe xyz";  // 60
  box.File(SETTINGS, "7z.exe\nunrar\n" + longValue + "\nhexedit\nnano\n");
  RunResult run = box.Run({}, "i");
  EXPECT_FALSE(run.ended);
  SCOPED_TRACE(VirtualScreenDump());
  EXPECT_EQ(ScreenRow(6).substr(6, 68),
            "   Er zijn 5 hulpprogramma's (nodig): voor RAR, ZIP, hexedit en     ");
  EXPECT_EQ(ScreenRow(9).substr(6, 60), "   Veranderingen afsluiten met Enter, annuleren met Escape. ");
  const std::pair<int, std::string> fields[] = {
      {11, "   (u)       7z.exe"}, {13, "   (u)       unrar"}, {17, "   (e)       hexedit"}, {19, "   (n)       nano"}};
  for (const auto& [row, text] : fields) EXPECT_EQ(ScreenRow(row).substr(6, text.size()), text);
  EXPECT_EQ(ScreenRow(15).substr(19, 60), longValue);  // past the box's edge at column 74
  EXPECT_EQ(Background(5, 7), 2);
  EXPECT_EQ(Foreground(5, 7), 15);
  EXPECT_EQ(Background(21, 8), 0);  // the shadow
  EXPECT_EQ(Foreground(21, 8), 8);
  EXPECT_EQ(Background(11, 20), 15);  // the cursor on the first field
}

struct DialogCase {
  const char* name;
  std::string keys;   // after 'i'
  std::string saved;  // the settings file afterwards
};

TEST(HelperSettings, FieldsAreWalkedEditedAndSavedOrDropped) {
  const DialogCase cases[] = {
      {"Up on the first field goes to the fifth", "{Up}vi{Enter}",
       "7z.exe\r\nunrar\r\nvim\r\nhexedit\r\nvi\r\n"},
      {"Down on the fifth goes to the first", "{Down}{Down}{Down}{Down}{Down}7za{Enter}",
       "7za\r\nunrar\r\nvim\r\nhexedit\r\nnano\r\n"},
      {"edits in several fields are all saved", "a{Down}b{Down}{Right}{Right}{Right}x{Up}{Up}c{Enter}",
       "c\r\nb\r\nvimx\r\nhexedit\r\nnano\r\n"},
      {"trailing blanks are not saved", "{Down}{Down}vim -f  {Enter}", "7z.exe\r\nunrar\r\nvim -f\r\nhexedit\r\nnano\r\n"},
      {"Escape after edits leaves the file as it was", "a{Down}b{Down}c{Down}d{Down}e{Esc}", OWN_SETTINGS},
      {"Escape after moving only, too", "{Down}{Up}{Esc}", OWN_SETTINGS},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    box.File(SETTINGS, OWN_SETTINGS);
    RunResult run = box.Run({}, "i" + c.keys);
    EXPECT_FALSE(run.ended);  // the Escape that closed the box does not end the program
    EXPECT_EQ(box.Read(SETTINGS), c.saved);
    if (c.saved == OWN_SETTINGS) {
      EXPECT_EQ(state.helpers.zipTool, "7z.exe");
      EXPECT_EQ(state.helpers.rarTool, "unrar");
      EXPECT_EQ(state.helpers.textEditor, "vim");
      EXPECT_EQ(state.helpers.hexEditor, "hexedit");
      EXPECT_EQ(state.helpers.secondTextEditor, "nano");
    }
  }
}

// A value with a path in quotes and a switch is saved as typed and run as
// the program with its arguments, never through a shell.
TEST(HelperSettings, ATypedPathWithSwitchesIsRunAsTyped) {
  Sandbox box;
  StandIns programs(box);
  box.File("c/Program Files/Ed/edit.sh",
           "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done >> '" + box.Path("log") + "'\n");
  chmod(box.Path("c/Program Files/Ed/edit.sh").c_str(), 0755);
  box.File("c/work/notes.txt", "x");
  std::string typed = "\"C:\\Program Files\\Ed\\edit.sh\" -f $HOME;x";
  box.Run({"C:\\work"}, "i{Down}{Down}" + typed + "{Enter}" + KeysTo(box, "C:\\work", "notes.txt") + "t");
  EXPECT_EQ(box.Read(SETTINGS), "7za.exe\r\nUnRAR.exe\r\n" + typed + "\r\nMOB.exe\r\nNotepad.exe\r\n");
  EXPECT_EQ(programs.Log(), "[-f][$HOME;x][" + box.Path("c/work/notes.txt") + "]");
}

// On a UTF-8 console the settings file keeps a path typed in any script,
// and the editor gets the real names of the program and of the file.
TEST(HelperSettings, AUtf8PathIsSavedAndRunOnAUtf8Console) {
  const std::string greek = "\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1";  // Ελλάδα
  const std::string notes = "\xce\xba\xce\xb5\xce\xaf\xce\xbc\xce\xb5\xce\xbd\xce\xbf.txt";  // κείμενο.txt
  Sandbox box(SandboxOptions{false, 65001});
  StandIns programs(box);
  box.File("c/" + greek + "/edit.sh",
           "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done >> '" + box.Path("log") + "'\n");
  chmod(box.Path("c/" + greek + "/edit.sh").c_str(), 0755);
  box.File("c/work/" + notes, "x");
  std::string typed = "C:\\" + greek + "\\edit.sh -f";
  box.Run({"C:\\work"}, "i{Down}{Down}" + typed + "{Enter}{Down}t");  // the only entry after ".."
  EXPECT_EQ(box.Read(SETTINGS), "7za.exe\r\nUnRAR.exe\r\n" + typed + "\r\nMOB.exe\r\nNotepad.exe\r\n");
  EXPECT_EQ(programs.Log(), "[-f][" + box.Path("c/work/" + notes) + "]");
}

}  // namespace

namespace {

// On a console lower than the box the rows it lacks are left out and
// nothing scrolls; Up and Down go round the fields it shows only, so that
// typing never changes a field off the screen.
TEST(HelperSettings, ALowConsoleLeavesOutTheRowsAndFieldsItLacks) {
  Sandbox box;
  box.Folder("c/work");
  box.File(SETTINGS, OWN_SETTINGS);
  RunResult run = box.Run({"C:\\work"}, "i", 15);
  EXPECT_FALSE(run.ended);
  SCOPED_TRACE(VirtualScreenDump());
  EXPECT_EQ(ScreenRow(1).substr(0, 17), " Map van C:\\work\\");  // not scrolled away
  EXPECT_EQ(ScreenRow(6).substr(6, 40), "   Er zijn 5 hulpprogramma's (nodig): vo");
  EXPECT_EQ(ScreenRow(11).substr(6, 19), "   (u)       7z.exe");
  EXPECT_EQ(ScreenRow(13).substr(6, 18), "   (u)       unrar");
  EXPECT_EQ(ScreenRow(15).substr(6, 16), "   (t)       vim");  // the last row the console has
  EXPECT_EQ(Background(11, 20), 15);  // the cursor on the first field

  const DialogCase cases[] = {
      {"Down from the last field shown goes to the first", "{Down}{Down}{Down}7za{Enter}",
       "7za\r\nunrar\r\nvim\r\nhexedit\r\nnano\r\n"},
      {"Up from the first goes to the last shown", "{Up}ed{Enter}", "7z.exe\r\nunrar\r\ned\r\nhexedit\r\nnano\r\n"},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox low;
    low.Folder("c/work");
    low.File(SETTINGS, OWN_SETTINGS);
    low.Run({"C:\\work"}, "i" + c.keys, 15);
    EXPECT_EQ(low.Read(SETTINGS), c.saved);
    EXPECT_EQ(ScreenRow(1).substr(0, 17), " Map van C:\\work\\");
  }
}

}  // namespace
