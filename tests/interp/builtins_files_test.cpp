// copy, xcopy, move, rd and md: the lines the program composes, run through
// the interpreter on a sandbox mapped as C: and D:, with the output file, the
// console messages and both trees afterwards.
#include <gtest/gtest.h>

#include "interp/builtin_check.h"
#include "platform/interp/command.h"
#include "platform/console/console.h"

namespace {

struct LineCase {
  const char* language;
  std::vector<std::string> fixture;
  const char* line;
  const char* output;  // what the line wrote to %temp%\o
  const char* screen;  // the interpreter's messages
  const char* c;       // C:\ afterwards (without the temp folder)
  const char* d;       // D:\ afterwards
};

const LineCase CASES[] = {
    // copy
    {"nl", {"c/W/a.txt=hi"}, R"(copy "W\a.txt" "D:\">%temp%\o)", "        1 bestand(en) gekopieerd.\r\n", "",
     "W/\nW/a.txt=hi\n", "a.txt=hi\n"},
    {"en", {"c/W/a.txt=hi"}, R"(copy "W\a.txt" "W\b.txt">%temp%\o)", "        1 file(s) copied.\r\n", "",
     "W/\nW/a.txt=hi\nW/b.txt=hi\n", ""},
    {"nl", {"c/W/a.txt=hi"}, R"(copy "W\a.txt" "W">%temp%\o)", "        0 bestand(en) gekopieerd.\r\n",
     "Het bestand kan niet op zichzelf worden gekopieerd.\n", "W/\nW/a.txt=hi\n", ""},
    // An existing file is replaced only on an answer; with input redirected
    // or piped the question goes to standard output and the answer comes
    // from the input (see AnswersFromTheKeyboard for the rest).
    {"nl", {"c/W/a.txt=hi", "d/a.txt=old"}, R"(echo j|copy "W\a.txt" "D:\">%temp%\o)",
     "Overschrijven van D:\\a.txt? (Ja/Nee/Alle): \r\n        1 bestand(en) gekopieerd.\r\n", "", "W/\nW/a.txt=hi\n",
     "a.txt=hi\n"},
    {"en", {"c/W/a.txt=hi", "c/nee=n", "d/a.txt=old"}, R"(copy "W\a.txt" "D:\"<nee>%temp%\o)",
     "Overwrite D:\\a.txt? (Yes/No/All): \r\n        0 file(s) copied.\r\n", "", "W/\nW/a.txt=hi\nnee=n\n",
     "a.txt=old\n"},
    {"nl", {"c/W/a.txt=hi", "d/a.txt=old"}, R"(copy /y "W\a.txt" "D:\a.txt">nul)", "", "", "W/\nW/a.txt=hi\n",
     "a.txt=hi\n"},
    {"nl", {"c/W/"}, R"(copy "W\nope.txt" "D:\">%temp%\o)", "        0 bestand(en) gekopieerd.\r\n",
     "Het systeem kan het opgegeven bestand niet vinden.\n", "W/\n", ""},
    {"en", {"c/W/a.txt=hi"}, R"(copy "W\a.txt" "D:\nope\a.txt">nul)", "",
     "The system cannot find the path specified.\n", "W/\nW/a.txt=hi\n", ""},
#ifndef _WIN32  // links, which Wine does not make
    // A link named as the source stands for what it points at.
    {"nl", {"c/W/a.txt=hi", "c/W/l->a.txt"}, R"(copy "W\l" "D:\">nul)", "", "", "W/\nW/a.txt=hi\nW/l->a.txt\n",
     "l=hi\n"},
    {"nl", {"c/W/a.txt=hi", "c/W/l->a.txt"}, R"(copy /y "W\l" "W\a.txt">nul)", "",
     "Het bestand kan niet op zichzelf worden gekopieerd.\n", "W/\nW/a.txt=hi\nW/l->a.txt\n", ""},
#endif
    // A folder as the source: its visible files, not its subfolders.
    {"nl", {"c/W/a.txt=hi", "c/W/.h=x", "c/W/sub/b=1"}, R"(copy "C:\W" "D:\">%temp%\o)",
     "C:\\W\\a.txt\r\n        1 bestand(en) gekopieerd.\r\n", "", "W/\nW/.h=x\nW/a.txt=hi\nW/sub/\nW/sub/b=1\n",
     "a.txt=hi\n"},
    // ... also into a folder inside it: only a tree copied into itself is cyclic.
    {"nl", {"c/W/a.txt=hi", "c/W/sub/"}, R"(copy "W" "W\sub">%temp%\o)",
     "W\\a.txt\r\n        1 bestand(en) gekopieerd.\r\n", "", "W/\nW/a.txt=hi\nW/sub/\nW/sub/a.txt=hi\n", ""},

    // Pasting into another folder names it with its final backslash.
    {"nl", {"c/W/a.txt=hi", "d/X/"}, R"(copy "C:\W\a.txt" "D:\X\">nul)", "", "", "W/\nW/a.txt=hi\n", "X/\nX/a.txt=hi\n"},

    // xcopy, as the program runs it: hidden files, empty folders and links
    // (a loop back to the top) come along, links as links.
#ifndef _WIN32  // a link, which Wine does not make
    {"nl", {"c/W/a=1", "c/W/.h=2", "c/W/leeg/", "c/W/sub/b=3", "c/W/sub/up->.."},
     R"(xcopy "W" "D:\W" /e /i /q /h /r /k /y>%temp%\o)", "        4 bestand(en) gekopieerd.\r\n", "",
     "W/\nW/.h=2\nW/a=1\nW/leeg/\nW/sub/\nW/sub/b=3\nW/sub/up->..\n",
     "W/\nW/.h=2\nW/a=1\nW/leeg/\nW/sub/\nW/sub/b=3\nW/sub/up->..\n"},
#endif
    {"en", {"c/W/a=1", "c/W/.h=2", "c/W/leeg/", "c/W/sub/b=3"}, R"(xcopy "W" "D:\W\" /s>%temp%\o)",
     "W\\a\r\nW\\sub\\b\r\n        2 File(s) copied.\r\n", "", "W/\nW/.h=2\nW/a=1\nW/leeg/\nW/sub/\nW/sub/b=3\n",
     "W/\nW/a=1\nW/sub/\nW/sub/b=3\n"},
    {"nl", {"c/W/F/a=1", "d/X/"}, R"(xcopy "C:\W\F" "D:\X\F\" /e /i /q /h /r /k /y>nul)", "", "", "W/\nW/F/\nW/F/a=1\n",
     "X/\nX/F/\nX/F/a=1\n"},
    {"nl", {"c/W/a=new", "d/W/a=old", "d/W/keep=k"}, R"(xcopy "W" "D:\W" /e /i /q /h /r /k /y>nul)", "", "",
     "W/\nW/a=new\n", "W/\nW/a=new\nW/keep=k\n"},
    {"en", {"c/W/sub/"}, R"(xcopy "W" "W\sub\copy" /e /i /q>%temp%\o)", "        0 File(s) copied.\r\n",
     "Cannot perform a cyclic copy.\n", "W/\nW/sub/\n", ""},
    // Without /i xcopy asks whether a new destination is a folder.
    {"nl", {"c/W/a=1"}, R"(echo m|xcopy "W" "D:\N" /e /q>%temp%\o)",
     "Geeft D:\\N een bestandsnaam\r\nof mapnaam op het doel op\r\n(B = bestand, M = map)? \r\n"
     "        1 bestand(en) gekopieerd.\r\n",
     "", "W/\nW/a=1\n", "N/\nN/a=1\n"},
    {"nl", {}, R"(xcopy "Nope" "D:\Nope" /e /i /q>%temp%\o)", "        0 bestand(en) gekopieerd.\r\n",
     "Bestand niet gevonden - Nope\n", "", ""},

    // move
    {"nl", {"c/W/a.txt=hi"}, R"(move "W\a.txt" "D:\">%temp%\o)", "        1 bestand(en) verplaatst.\r\n", "", "W/\n",
     "a.txt=hi\n"},
    {"en", {"c/W/a.txt=hi"}, R"(move "W\a.txt" "W\b.txt">%temp%\o)", "        1 file(s) moved.\r\n", "",
     "W/\nW/b.txt=hi\n", ""},
    {"nl", {"c/W/a=1", "d/Doel/"}, R"(move "W" "D:\Doel">%temp%\o)", "        1 map(pen) verplaatst.\r\n", "", "",
     "Doel/\nDoel/W/\nDoel/W/a=1\n"},
    {"nl", {"c/W/F/a=1", "d/X/"}, R"(move "C:\W\F" "D:\X\">nul)", "", "", "W/\n", "X/\nX/F/\nX/F/a=1\n"},
    {"en", {"c/W/a=1"}, R"(move "W" "Nieuw">%temp%\o)", "        1 dir(s) moved.\r\n", "", "Nieuw/\nNieuw/a=1\n",
     ""},
    {"nl", {"c/W/a.txt=hi"}, R"(move "W\a.txt" "W\A.TXT">nul)", "", "", "W/\nW/A.TXT=hi\n", ""},
    {"en", {"c/W/sub/"}, R"(move "W" "W\sub">%temp%\o)", "        0 dir(s) moved.\r\n",
     "A folder cannot be moved into itself or one of its subfolders.\n", "W/\nW/sub/\n", ""},
    {"nl", {}, R"(move "nope" "D:\">nul)", "", "Het systeem kan het opgegeven bestand niet vinden.\n", "", ""},

    // rd
    {"nl", {"c/W/a=1", "c/W/sub/b=2", "c/keep=k"}, R"(rd /s /q "W")", "", "", "keep=k\n", ""},
    {"nl", {"c/W/a=1"}, R"(rd "W")", "", "De map is niet leeg.\n", "W/\nW/a=1\n", ""},
    {"nl", {"c/W/leeg/"}, R"(rd "W\leeg")", "", "", "W/\n", ""},
    {"en", {"c/W/a=1"}, R"(rd "W\a")", "", "The directory name is invalid.\n", "W/\nW/a=1\n", ""},
    {"nl", {}, R"(rd /s /q "Nope")", "", "Het systeem kan het opgegeven bestand niet vinden.\n", "", ""},
    {"en", {"c/W/a=1"}, R"(rd /s "W">%temp%\o)", "W, Are you sure (Y/N)? \r\n", "", "W/\nW/a=1\n", ""},
    {"nl", {"c/W/a=1"}, R"(echo j|rd /s "W">%temp%\o)", "W, Weet u het zeker (J/N)? \r\n", "", "", ""},

    // md
    {"nl", {"c/W/"}, R"(md "W\a\b">nul)", "", "", "W/\nW/a/\nW/a/b/\n", ""},
    {"nl", {"c/W/"}, R"(md "W">nul)", "", "Er bestaat al een submap of bestand W.\n", "W/\n", ""},
    {"en", {"c/W/"}, R"(md "W">nul)", "", "A subdirectory or file W already exists.\n", "W/\n", ""},
    {"nl", {"c/W/a.txt=hi"}, R"(md "W\a.txt\x">nul)", "", "Het systeem kan het opgegeven pad niet vinden.\n",
     "W/\nW/a.txt=hi\n", ""},
    {"nl", {}, R"(md "D:\Foto's 2010">nul)", "", "", "", "Foto's 2010/\n"},
    {"nl", {}, R"(md "">nul)", "", "De syntaxis van de opdracht is onjuist.\n", "", ""},
};

TEST(FileBuiltins, LinesAsTheProgramRunsThem) {
  SKIP_UNDER_WINE(WINE_CASES_AFTER);
  for (const LineCase& test : CASES) {
    SCOPED_TRACE(std::string(test.language) + ": " + test.line);
    CommandSandbox box(test.language);
    VirtualReset(25);
    MakeFixture(box, test.fixture);
    RunCommand(test.line);
    EXPECT_EQ(box.Read("c/tmp/o"), test.output);
    EXPECT_EQ(ScreenText(), test.screen);
    EXPECT_EQ(Snapshot(box, "c"), test.c);
    EXPECT_EQ(Snapshot(box, "d"), test.d);
  }
}

// Without input redirected or piped, copy, xcopy and move ask on the console
// at the cursor (standard output goes to nul) and take one key: J, Y or A
// replace (A all that follow), N or Escape keep; any other key (Enter too)
// rings and is not taken, and the keys typed after the answer stay for the
// program.
struct AskCase {
  const char* language;
  std::vector<std::string> fixture;
  const char* keys;
  const char* line;
  const char* screen;  // the questions with the answers taken, and messages
  const char* d;       // D:\ afterwards
  int bells;           // keys that were no answer
  int left;            // keys not taken
};

const AskCase ASK_CASES[] = {
    {"nl", {"c/W/a.txt=hi", "d/a.txt=old"}, "{Enter}{Esc}", R"(copy "W\a.txt" "D:\">nul)",
     "Overschrijven van D:\\a.txt? (Ja/Nee/Alle):\n", "a.txt=old\n", 1, 0},
    // What the user types after the answer never joins it.
    {"nl", {"c/W/a.txt=hi", "d/a.txt=old"}, "jzdel1{Enter}", R"(copy "W\a.txt" "D:\">nul)",
     "Overschrijven van D:\\a.txt? (Ja/Nee/Alle): j\n", "a.txt=hi\n", 0, 6},
    {"en", {"c/W/a.txt=hi", "d/a.txt=old"}, "{Esc}y", R"(copy "W\a.txt" "D:\a.txt">nul)",
     "Overwrite D:\\a.txt? (Yes/No/All):\n", "a.txt=old\n", 0, 1},
    {"en", {"c/W/a.txt=hi", "d/a.txt=old"}, "q{Down}y", R"(copy "W\a.txt" "D:\">nul)",
     "Overwrite D:\\a.txt? (Yes/No/All): y\n", "a.txt=hi\n", 2, 0},
    {"nl", {"c/W/a.txt=hi", "d/a.txt=old"}, "nj", R"(copy "W\a.txt" "D:\">nul)",
     "Overschrijven van D:\\a.txt? (Ja/Nee/Alle): n\n", "a.txt=old\n", 0, 1},
    {"nl", {"c/W/a=1", "c/W/b=2", "d/a=old", "d/b=old"}, "a", R"(copy "C:\W" "D:\">nul)",
     "Overschrijven van D:\\a? (Ja/Nee/Alle): a\n", "a=1\nb=2\n", 0, 0},
    {"nl", {"c/W/a=1", "c/W/b=2", "d/a=old", "d/b=old"}, "nJ", R"(copy "C:\W" "D:\">nul)",
     "Overschrijven van D:\\a? (Ja/Nee/Alle): n\nOverschrijven van D:\\b? (Ja/Nee/Alle): J\n", "a=old\nb=2\n", 0, 0},
    {"nl", {"c/W/a.txt=hi", "d/a.txt=old"}, "N", R"(move "W\a.txt" "D:\">nul)",
     "Overschrijven van D:\\a.txt? (Ja/Nee/Alle): N\n", "a.txt=old\n", 0, 0},
    {"nl", {"c/W/a.txt=hi", "d/a.txt=old"}, "Y", R"(move "W\a.txt" "D:\a.txt">nul)",
     "Overschrijven van D:\\a.txt? (Ja/Nee/Alle): Y\n", "a.txt=hi\n", 0, 0},
    {"nl", {"c/W/a.txt=hi", "d/a.txt=old"}, "", R"(move /y "W\a.txt" "D:\">nul)", "", "a.txt=hi\n", 0, 0},
    {"nl", {"c/W/a=new", "d/W/a=old"}, "{Esc}", R"(xcopy "W" "D:\W" /e /i /q>nul)",
     "Overschrijven van D:\\W\\a? (Ja/Nee/Alle):\n", "W/\nW/a=old\n", 0, 0},
    {"nl", {"c/W/a=new", "d/W/a=old"}, "", R"(xcopy "W" "D:\W" /e /i /q /y>nul)", "", "W/\nW/a=new\n", 0, 0},
    // xcopy's question for a destination that does not exist yet.
    {"en", {"c/W/a=1"}, "{Esc}", R"(xcopy "W" "D:\N" /e /q>nul)",
     "Does D:\\N specify a file name\nor directory name on the target\n(F = file, D = directory)?\n", "", 0, 0},
    {"nl", {"c/W/a=1"}, "jm", R"(xcopy "W" "D:\N" /e /q>nul)",
     "Geeft D:\\N een bestandsnaam\nof mapnaam op het doel op\n(B = bestand, M = map)? m\n", "N/\nN/a=1\n", 1, 0},
};

TEST(FileBuiltins, AnswersFromTheKeyboard) {
  SKIP_UNDER_WINE(WINE_CASES_AFTER);
  for (const AskCase& test : ASK_CASES) {
    SCOPED_TRACE(std::string(test.language) + ": " + test.keys + " " + test.line);
    CommandSandbox box(test.language);
    VirtualReset(25);
    MakeFixture(box, test.fixture);
    VirtualQueueKeys(test.keys);
    RunCommand(test.line);
    EXPECT_EQ(VirtualPendingKeys(), test.left);
    EXPECT_EQ(VirtualBellCount(), test.bells);
    EXPECT_EQ(ScreenText(), test.screen);
    EXPECT_EQ(Snapshot(box, "d"), test.d);
  }
}

// With a place for questions (a dialog of the program), the messages and
// questions of a command stand there, each on a row blanked first: nothing
// of an earlier message stays before a question ("Bestand nOverschrijven"),
// and nothing reaches past the place.
TEST(FileBuiltins, MessagesAndQuestionsStandInTheirPlace) {
  CommandSandbox box;
  VirtualReset(25);
  MakeFixture(box, {"c/W/a.txt=hi", "d/a.txt=old"});
  AskQuestionsIn(17, 10, 40, 2);
  MoveCursor(17, 1);
  RunCommand(R"(copy "W\nergens.txt" "D:\">nul)");
  std::string row = VirtualRowText(17);
  EXPECT_EQ(row.substr(0, 49), std::string(9, ' ') + "Het systeem kan het opgegeven bestand n~");
  EXPECT_EQ(row.find_first_not_of(' ', 49), std::string::npos) << row;
  // The question's rows are blank again after its answer, the message too.
  VirtualQueueKeys("n");
  RunCommand(R"(copy "W\a.txt" "D:\">nul)");
  AskQuestionsIn(0, 0, 0, 0);
  EXPECT_EQ(VirtualRowText(17).find_first_not_of(' '), std::string::npos) << VirtualRowText(17);
  EXPECT_EQ(VirtualRowText(18).find_first_not_of(' '), std::string::npos) << VirtualRowText(18);
  EXPECT_EQ(Snapshot(box, "d"), "a.txt=old\n");
}

// Names code page 850 cannot show keep their real characters when the
// destination is the source's shown name, plain or with the copy mark; a
// new name Windows forbids is refused; a typed name that shows like an
// existing entry is that entry.
struct NameCase {
  const char* line;
  const char* screen;
  const char* c;  // C:\src afterwards
  const char* d;  // D:\ afterwards
};

const NameCase NAME_CASES[] = {
    {R"(copy "C:\src\??.txt" "D:\??.txt">nul)", "", "文件.txt=x\n日本/\n日本/in=y\n", "x*y/\n文件.txt=x\n"},
    {R"-(copy "C:\src\??.txt" "C:\src\??(Kopie).txt">nul)-", "",
     "文件(Kopie).txt=x\n文件.txt=x\n日本/\n日本/in=y\n", "x*y/\n"},
    {R"(xcopy "C:\src\??" "D:\??" /e /i /q /h /r /k /y>nul)", "", "文件.txt=x\n日本/\n日本/in=y\n",
     "x*y/\n日本/\n日本/in=y\n"},
    {R"-(xcopy "C:\src\??" "C:\src\??(Kopie)" /e /i /q /h /r /k /y>nul)-", "",
     "文件.txt=x\n日本(Kopie)/\n日本(Kopie)/in=y\n日本/\n日本/in=y\n", "x*y/\n"},
    {R"(move "C:\src\??.txt" "D:\??.txt">nul)", "", "日本/\n日本/in=y\n", "x*y/\n文件.txt=x\n"},
    {R"(move "C:\src\??" "D:\??">nul)", "", "文件.txt=x\n", "x*y/\n日本/\n日本/in=y\n"},
    {R"(move "C:\src\??.txt" "C:\src\??.txt">nul)", "", "文件.txt=x\n日本/\n日本/in=y\n", "x*y/\n"},
    // Not the source's shown name: a '?' is then no character a new name takes.
    {R"(copy "C:\src\??.txt" "D:\?x.txt">nul)", "De syntaxis van de bestandsnaam, mapnaam of volumenaam is onjuist.\n",
     "文件.txt=x\n日本/\n日本/in=y\n", "x*y/\n"},
    {R"(copy "C:\src\??.txt" "D:\x?y">nul)", "", "文件.txt=x\n日本/\n日本/in=y\n", "x*y/\nx*y/文件.txt=x\n"},
    {R"(copy "C:\src\??.txt" "D:\a|b">nul)", "De syntaxis van de bestandsnaam, mapnaam of volumenaam is onjuist.\n",
     "文件.txt=x\n日本/\n日本/in=y\n", "x*y/\n"},
    {R"(move "C:\src\??.txt" "D:\a<b">nul)", "De syntaxis van de bestandsnaam, mapnaam of volumenaam is onjuist.\n",
     "文件.txt=x\n日本/\n日本/in=y\n", "x*y/\n"},
    {R"(xcopy "C:\src\??" "D:\n\a>b" /e /i /q>nul)", "De syntaxis van de bestandsnaam, mapnaam of volumenaam is onjuist.\n",
     "文件.txt=x\n日本/\n日本/in=y\n", "x*y/\n"},
    {R"(md "D:\a*b">nul)", "De syntaxis van de bestandsnaam, mapnaam of volumenaam is onjuist.\n",
     "文件.txt=x\n日本/\n日本/in=y\n", "x*y/\n"},
    {R"(md "D:\nieuw\ab:c">nul)", "De syntaxis van de bestandsnaam, mapnaam of volumenaam is onjuist.\n",
     "文件.txt=x\n日本/\n日本/in=y\n", "x*y/\n"},
    {R"(md "D:\x?y">nul)", "Er bestaat al een submap of bestand D:\\x?y.\n", "文件.txt=x\n日本/\n日本/in=y\n",
     "x*y/\n"},
    {R"(md "D:\x?y\sub">nul)", "", "文件.txt=x\n日本/\n日本/in=y\n", "x*y/\nx*y/sub/\n"},
};

TEST(FileBuiltins, NamesKeepTheirCharactersAndForbiddenOnesAreRefused) {
#ifdef _WIN32
  GTEST_SKIP() << "its fixture holds a name with '*', which Windows cannot store";
#else
  for (const NameCase& test : NAME_CASES) {
    SCOPED_TRACE(test.line);
    CommandSandbox box;
    VirtualReset(25);
    MakeFixture(box, {"c/src/文件.txt=x", "c/src/日本/in=y", "d/x*y/"});
    RunCommand(test.line);
    EXPECT_EQ(ScreenText(), test.screen);
    EXPECT_EQ(Snapshot(box, "c/src"), test.c);
    EXPECT_EQ(Snapshot(box, "d"), test.d);
  }
#endif
}

}  // namespace
