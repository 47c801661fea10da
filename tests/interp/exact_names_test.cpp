// A name never stands in for another entry when a command removes,
// replaces, renames, moves or changes one: the last name of such a path is
// taken exactly, while folders on the way and commands that only read or
// make still find a name in another case when it is the only one.
#include <gtest/gtest.h>

#include "interp/builtin_check.h"
#include "platform/interp/command.h"
#include "platform/files/files.h"

namespace {

struct ExactCase {
  std::vector<std::string> fixture;
  const char* line;
  const char* screen;  // the interpreter's messages
  const char* c;       // C:\ afterwards (without the temp folder)
  const char* d;       // D:\ afterwards
};

const char* NOT_FOUND = "Het systeem kan het opgegeven bestand niet vinden.\n";

// One line run in a fresh sandbox holding the fixture: what it said, and
// C:\ and D:\ afterwards.
void ExpectLine(const std::vector<std::string>& fixture, const std::string& line, const std::string& screen,
                const std::string& c, const std::string& d) {
  SCOPED_TRACE(line);
  CommandSandbox box;
  VirtualReset(25);
  MakeFixture(box, fixture);
  RunCommand(line);
  EXPECT_EQ(ScreenText(), screen);
  EXPECT_EQ(Snapshot(box, "c"), c);
  EXPECT_EQ(Snapshot(box, "d"), d);
}

const ExactCase CASES[] = {
    // The entry named is gone; one of another case is left alone.
    {{"c/W/data/precious=p"}, R"(rd /s /q "W\Data")", NOT_FOUND, "W/\nW/data/\nW/data/precious=p\n", ""},
    {{"c/W/a.txt=a"}, R"(move "W\A.txt" "D:\">nul)", NOT_FOUND, "W/\nW/a.txt=a\n", ""},
    {{"c/W/x=1"}, R"(attrib +r +h "W\X")", "Bestand niet gevonden - W\\X\n", "W/\nW/x=1\n", ""},
    // Both cases there: exactly the one named goes.
    {{"c/W/X/", "c/W/x/"}, R"(rd /s /q "W\x")", "", "W/\nW/X/\n", ""},
    // A destination that would be replaced is taken exactly: the typed
    // name is a new entry beside the one of another case.
    {{"c/W/data/report.txt=new", "c/W/Data(Kopie)/report.txt=old"},
     R"-(xcopy "W\data" "W\data(Kopie)" /e /i /q /h /r /k /y>nul)-", "",
     "W/\nW/Data(Kopie)/\nW/Data(Kopie)/report.txt=old\nW/data(Kopie)/\nW/data(Kopie)/report.txt=new\n"
     "W/data/\nW/data/report.txt=new\n",
     ""},
    {{"c/W/a.txt=new", "c/W/b.txt=old"}, R"(copy "W\a.txt" "W\B.TXT" /y>nul)", "",
     "W/\nW/B.TXT=new\nW/a.txt=new\nW/b.txt=old\n", ""},
    {{"c/W/a.txt=new", "c/W/b.txt=old"}, R"(move "W\a.txt" "W\B.TXT">nul)", "", "W/\nW/B.TXT=new\nW/b.txt=old\n",
     ""},
    {{"c/W/a/f=new", "d/A/f=old"}, R"(copy "W\a" "D:\a" /y>nul)", "Het systeem kan het opgegeven pad niet vinden.\n",
     "W/\nW/a/\nW/a/f=new\n", "A/\nA/f=old\n"},
    // A folder that only takes the source in is still found case-blind,
    // and a name of another case still changes the case of the entry itself.
    {{"c/W/a.txt=a", "d/Werk/"}, R"(move "W\a.txt" "D:\WERK">nul)", "", "W/\n", "Werk/\nWerk/a.txt=a\n"},
    {{"c/W/a.txt=a", "d/Werk/"}, R"(copy "W\a.txt" "D:\WERK">nul)", "", "W/\nW/a.txt=a\n", "Werk/\nWerk/a.txt=a\n"},
    {{"c/W/Werk/"}, R"(move "W\Werk" "W\WERK">nul)", "", "W/\nW/WERK/\n", ""},
    // Reading and making keep the unique case-blind match, on the way too.
    {{"c/W/Data/a.txt=a"}, R"(copy "w\data\A.TXT" "D:\">nul)", "", "W/\nW/Data/\nW/Data/a.txt=a\n", "a.txt=a\n"},
    {{"c/W/Data/a.txt=a"}, R"(rd /s /q "w\Data")", "", "W/\n", ""},
    // Two folders on the way that differ only in case: neither is guessed.
    {{"c/W/Data/a.txt=1", "c/W/data/a.txt=2"}, R"(move "W\DATA\a.txt" "D:\">nul)", NOT_FOUND,
     "W/\nW/Data/\nW/Data/a.txt=1\nW/data/\nW/data/a.txt=2\n", ""},
};

TEST(ExactNames, CommandsThatChangeAnEntryTakeItsNameExactly) {
#ifdef _WIN32
  GTEST_SKIP() << "its table holds names that differ in case alone, which Windows cannot hold side by side (the Windows build's exact names are tested by its own suite)";
#else
  for (const ExactCase& test : CASES) ExpectLine(test.fixture, test.line, test.screen, test.c, test.d);
#endif
}

// The program's own file services: removing, renaming and an entry's
// identity go by the exact name; a rename to a name that exists in another
// case is still refused, as it never replaces.
TEST(ExactNames, FileServicesTakeTheNameExactly) {
  CommandSandbox box;
  MakeFixture(box, {"c/W/x=1", "c/W/b.txt=b", "c/W/c.txt=c"});
  FileIdentity identity;
  EXPECT_FALSE(RemoveFile("W\\X"));
  EXPECT_FALSE(RenameFile("W\\X", "W\\y"));
  EXPECT_FALSE(ReadFileIdentity("W\\X", identity));
  EXPECT_TRUE(FileExists("W\\X"));  // reading still finds it
  EXPECT_FALSE(RenameFile("W\\c.txt", "W\\B.TXT"));
  EXPECT_TRUE(RenameFile("W\\x", "W\\X"));
  EXPECT_EQ(Snapshot(box, "c"), "W/\nW/X=1\nW/b.txt=b\nW/c.txt=c\n");
}

// A '?' or '*' in a name a command removes, moves, makes or changes is
// never a pattern, in either code page: the name stands for the one entry
// shown so (in 850 "??" is how a name of two other letters shows), or for
// nothing. A folder an entry is moved into is no pattern either.
TEST(ExactNames, AWildcardInANameItChangesIsNoPattern) {
  const char* BAD_NAME = "De syntaxis van de bestandsnaam, mapnaam of volumenaam is onjuist.\n";
  const std::string FIXTURE = "W/\nW/ab.txt=a\nW/\xe6\x96\x87\xe4\xbb\xb6.txt=f\nW/\xe6\x97\xa5\xe6\x9c\xac/\n";  // 文件.txt, 日本
  struct Case {
    const char* codePage;
    const char* line;
    const char* screen;
    std::string c;  // C:\W afterwards
    std::string d;  // D:\ afterwards
  };
  const Case cases[] = {
      {"65001", R"(move "W\??.txt" "D:\">nul)", NOT_FOUND, FIXTURE, ""},
      {"850", R"(move "W\??.txt" "D:\">nul)", "", "W/\nW/ab.txt=a\nW/\xe6\x97\xa5\xe6\x9c\xac/\n", "\xe6\x96\x87\xe4\xbb\xb6.txt=f\n"},
      {"65001", R"(move "W\a?.txt" "D:\">nul)", NOT_FOUND, FIXTURE, ""},
      {"850", R"(move "W\*.txt" "D:\">nul)", NOT_FOUND, FIXTURE, ""},
      {"65001", R"(move "W\ab.txt" "W\??">nul)", BAD_NAME, FIXTURE, ""},
      {"65001", R"(rd /s /q "W\??")", NOT_FOUND, FIXTURE, ""},
      {"850", R"(rd /s /q "W\??")", "", "W/\nW/ab.txt=a\nW/\xe6\x96\x87\xe4\xbb\xb6.txt=f\n", ""},
      {"850", R"(rd /s /q "W\*")", NOT_FOUND, FIXTURE, ""},
      {"65001", R"(attrib +r "W\a?.txt")", "Bestand niet gevonden - W\\a?.txt\n", FIXTURE, ""},
      {"850", R"(attrib +h "W\*.txt")", "Bestand niet gevonden - W\\*.txt\n", FIXTURE, ""},
      {"65001", R"(md "W\a?b")", BAD_NAME, FIXTURE, ""},
      {"850", R"(md "W\a*")", BAD_NAME, FIXTURE, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.codePage);
    setenv("ZAVRO_CODEPAGE", test.codePage, 1);
    ExpectLine({"c/W/ab.txt=a", "c/W/\xe6\x96\x87\xe4\xbb\xb6.txt=f", "c/W/\xe6\x97\xa5\xe6\x9c\xac/"}, test.line,
               test.screen, test.c, test.d);
  }
  // The file services the panel removes and renames by do the same.
  setenv("ZAVRO_CODEPAGE", "65001", 1);
  {
    CommandSandbox box;
    MakeFixture(box, {"c/W/ab.txt=a", "c/W/\xe6\x96\x87\xe4\xbb\xb6.txt=f"});
    FileIdentity identity;
    EXPECT_FALSE(RemoveFile("W\\??.txt"));
    EXPECT_FALSE(RenameFile("W\\a?.txt", "W\\c.txt"));
    EXPECT_FALSE(RenameFile("W\\*.txt", "W\\c.txt"));
    EXPECT_FALSE(ReadFileIdentity("W\\??.txt", identity));
    EXPECT_EQ(Snapshot(box, "c"), "W/\nW/ab.txt=a\nW/\xe6\x96\x87\xe4\xbb\xb6.txt=f\n");
  }
  setenv("ZAVRO_CODEPAGE", "850", 1);
  ReloadEnvironment();
}

}  // namespace
