// External programs and start: which program a Windows helper name runs,
// what arguments it gets, where its output goes. Stand-in programs in the
// sandbox write their name, arguments and folder to a log.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "interp/builtin_check.h"
#include "platform/interp/command.h"
#include "platform/files/files.h"

namespace {

#ifdef _WIN32
const char* const WINDOWS_SKIP = "the stand-in programs are shell scripts; programs on Windows are real Windows programs, which the Win32 programs' own tests start";

TEST(ExternalPrograms, HelperNamesMapToThePrograms) { GTEST_SKIP() << WINDOWS_SKIP; }
TEST(ExternalPrograms, ListersGetTheListCommandInTheirForm) { GTEST_SKIP() << WINDOWS_SKIP; }
TEST(ExternalPrograms, ListerOutputLandsInTheFileAndErrorsOnTheConsole) { GTEST_SKIP() << WINDOWS_SKIP; }
TEST(ExternalPrograms, AProgramNotFoundIsNotRecognised) { GTEST_SKIP() << WINDOWS_SKIP; }
TEST(ExternalPrograms, APlantedProgramInTheFolderShownNeverRuns) { GTEST_SKIP() << WINDOWS_SKIP; }
TEST(ExternalPrograms, ANameWithAFolderPartRunsThatFileOnly) { GTEST_SKIP() << WINDOWS_SKIP; }
TEST(StartBuiltin, OpensWithTheOpenerAndWaitsOnlyWhenAsked) { GTEST_SKIP() << WINDOWS_SKIP; }
TEST(ExternalPrograms, NoStartedProgramGetsTheCdFile) { GTEST_SKIP() << WINDOWS_SKIP; }
TEST(StartBuiltin, AFirstQuotedWordBeforeTheNameIsTheTitle) { GTEST_SKIP() << WINDOWS_SKIP; }
TEST(StartBuiltin, MissingFileOrOpenerIsSaid) { GTEST_SKIP() << WINDOWS_SKIP; }
#else

// A sandbox whose PATH holds only the stand-ins named.
struct ProgramBox {
  CommandSandbox box;
  std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";

  explicit ProgramBox(const char* language, std::vector<std::string> installed) : box(language) {
    box.Folder("bin");
    for (const std::string& name : installed) {
      std::string script = "#!/bin/sh\n{ echo " + name + "; for a in \"$@\"; do echo \"[$a]\"; done; pwd; } >> '" +
                           box.Path("log") +
                           "'\n"
                           "if [ \"$1\" = stdin ]; then /bin/cat >> '" +
                           box.Path("log") +
                           "'; fi\n"
                           "if [ \"$1\" = l ]; then echo listing; echo waarschuwing >&2; fi\n";
      box.Write("bin/" + name, script);
      chmod(box.Path("bin/" + name).c_str(), 0755);
    }
    setenv("PATH", box.Path("bin").c_str(), 1);
    for (const char* name : {"VISUAL", "EDITOR", "HEXEDITOR", "ZAVRO_OPENER"}) unsetenv(name);
    VirtualReset(25);
  }
  ~ProgramBox() { setenv("PATH", savedPath.c_str(), 1); }

  std::string Log() const { return box.Read("log"); }
};

struct ProgramCase {
  std::vector<std::string> installed;
  const char* variables;  // "NAME=value" to set, or ""
  const char* line;
  const char* log;        // with ROOT for the sandbox
};

const ProgramCase PROGRAM_CASES[] = {
    {{"7za"}, "", R"(7za.exe l "C:\W\a b.zip">ZV1$T105.$0$)", "7za\n[l]\n[ROOT/c/W/a b.zip]\nROOT/c\n"},
    {{"7z"}, "", R"(7za.exe l "W\a b.zip">nul)", "7z\n[l]\n[ROOT/c/W/a b.zip]\nROOT/c\n"},
    {{"unrar", "rar"}, "", R"(UnRAR.exe l "W\a b.zip">nul)", "unrar\n[l]\n[ROOT/c/W/a b.zip]\nROOT/c\n"},
    {{"vis", "ed", "nano"}, "VISUAL=vis -f", R"(Notepad.exe "C:\W\a b.zip")", "vis\n[-f]\n[ROOT/c/W/a b.zip]\nROOT/c\n"},
    // Double quotes group a word of the variable, as in a helper line.
    {{"vis", "ed", "nano"}, "VISUAL=\"vis\" \"-t a|b\"", R"(Notepad.exe "C:\W\a b.zip")",
     "vis\n[-t a|b]\n[ROOT/c/W/a b.zip]\nROOT/c\n"},
    {{"vis", "ed", "nano"}, "EDITOR=ed", R"(Notepad.exe "C:\W\a b.zip")", "ed\n[ROOT/c/W/a b.zip]\nROOT/c\n"},
    {{"nano", "vi"}, "", R"(notepad "C:\W\a b.zip")", "nano\n[ROOT/c/W/a b.zip]\nROOT/c\n"},
    {{"hexedit"}, "", R"(MOB.exe "C:\W\a b.zip")", "hexedit\n[ROOT/c/W/a b.zip]\nROOT/c\n"},
    {{"hx", "hexedit"}, "HEXEDITOR=hx", R"(MOB.exe "C:\W\a b.zip")", "hx\n[ROOT/c/W/a b.zip]\nROOT/c\n"},
    {{"tool"}, "", R"(TOOL.EXE x)", "tool\n[x]\nROOT/c\n"},
    // Quoted words are names: never an option, never split, never run.
    {{"tool"}, "", R"(tool -v "-rf" "W\-x" "a;b $(touch pwned) & echo" "C:\W\nieuw.txt">nul)",
     "tool\n[-v]\n[./-rf]\n[ROOT/c/W/-x]\n[a;b $(touch pwned) & echo]\n[ROOT/c/W/nieuw.txt]\nROOT/c\n"},
    {{"tool"}, "", R"(echo hallo|tool stdin>nul)", "tool\n[stdin]\nROOT/c\nhallo\r\n"},
    // A path to no entry the platform can name (a missing folder, a name
    // that shows like two) is never handed over as written.
    {{"tool"}, "", R"(tool "C:\W\dubbel?.txt")", ""},
    {{"tool"}, "", R"(tool "C:\nergens\x.txt")", ""},
};

std::string WithRoot(std::string text, const std::string& root) {
  for (std::size_t at; (at = text.find("ROOT")) != std::string::npos;) text.replace(at, 4, root);
  return text;
}

TEST(ExternalPrograms, HelperNamesMapToThePrograms) {
  for (const ProgramCase& test : PROGRAM_CASES) {
    SCOPED_TRACE(std::string(test.variables) + " " + test.line);
    ProgramBox programs("nl", test.installed);
    MakeFixture(programs.box, {"c/W/a b.zip=zip", "c/W/-x=x", "c/W/dubbel\xe2\x84\xa2.txt=1", "c/W/dubbel\xe2\x88\x9e.txt=2"});
    std::string variable = test.variables;
    if (!variable.empty()) {
      std::size_t equals = variable.find('=');
      setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
    }
    RunCommand(test.line);
    EXPECT_EQ(programs.Log(), WithRoot(test.log, programs.box.root));
    EXPECT_FALSE(programs.box.Exists("c/pwned"));
  }
}

// Each lister gets the listing command in the form it takes: unrar-free
// (also installed as "unrar") lists with -t; where the lister named is
// missing, bsdtar -tvf lists both kinds, and only the listing.
TEST(ExternalPrograms, ListersGetTheListCommandInTheirForm) {
  struct ListerCase {
    std::vector<std::string> installed;
    bool unrarLink;  // "unrar" is a link to "unrar-free", as Debian installs it
    const char* line;
    const char* log;
  };
  const ListerCase cases[] = {
      {{"unrar-free"}, true, R"(UnRAR.exe l "W\a b.zip">nul)", "unrar-free\n[-t]\n[ROOT/c/W/a b.zip]\nROOT/c\n"},
      {{"unrar-free"}, false, R"(UnRAR.exe l "W\a b.zip">nul)", "unrar-free\n[-t]\n[ROOT/c/W/a b.zip]\nROOT/c\n"},
      {{"unrar-free"}, true, R"(unrar L "W\a b.zip">nul)", "unrar-free\n[-t]\n[ROOT/c/W/a b.zip]\nROOT/c\n"},
      {{"bsdtar"}, false, R"(UnRAR.exe l "W\a b.zip">nul)", "bsdtar\n[-tvf]\n[ROOT/c/W/a b.zip]\nROOT/c\n"},
      {{"bsdtar"}, false, R"(7za.exe l "W\a b.zip">nul)", "bsdtar\n[-tvf]\n[ROOT/c/W/a b.zip]\nROOT/c\n"},
      {{"bsdtar"}, false, R"(7za.exe x "W\a b.zip">nul)", ""},
      {{"bsdtar"}, false, R"(7za.exe "l" "W\a b.zip">nul)", ""},
  };
  for (const ListerCase& test : cases) {
    SCOPED_TRACE(test.line);
    ProgramBox programs("nl", test.installed);
    if (test.unrarLink) symlink("unrar-free", programs.box.Path("bin/unrar").c_str());
    MakeFixture(programs.box, {"c/W/a b.zip=zip"});
    RunCommand(test.line);
    EXPECT_EQ(programs.Log(), WithRoot(test.log, programs.box.root));
    if (test.log[0] == '\0') {
      EXPECT_NE(ScreenText().find("7za.exe' wordt niet herkend"), std::string::npos);
    }
  }
}

TEST(ExternalPrograms, ListerOutputLandsInTheFileAndErrorsOnTheConsole) {
  ProgramBox programs("nl", {"7za"});
  MakeFixture(programs.box, {"c/W/x.zip=zip"});
  ASSERT_TRUE(ChangeFolder("C:\\W"));
  RunCommand(R"(7za.exe l "C:\W\x.zip">ZV1$T105.$0$)");
  EXPECT_EQ(programs.box.Read("c/W/ZV1$T105.$0$"), "listing\n");
  EXPECT_EQ(ScreenText(), "waarschuwing\n");
  EXPECT_EQ(programs.Log(), WithRoot("7za\n[l]\n[ROOT/c/W/x.zip]\nROOT/c/W\n", programs.box.root));
}

TEST(ExternalPrograms, AProgramNotFoundIsNotRecognised) {
  for (const char* language : {"nl", "en"}) {
    ProgramBox programs(language, {});
    RunCommand(R"(Missing.exe "C:\x.txt")");
    std::string screen = VirtualRowText(1) + VirtualRowUtf8(2);  // the message wraps at 80 columns
    EXPECT_EQ(screen, language[0] == 'n' ? "'Missing.exe' wordt niet herkend als een interne of externe opdracht, "
                                           "programma of batchbestand."
                                         : "'Missing.exe' is not recognized as an internal or external command, "
                                           "operable program or batch file.");
  }
}

// An empty or relative PATH entry would be the folder being browsed: a
// program planted there is never run.
TEST(ExternalPrograms, APlantedProgramInTheFolderShownNeverRuns) {
  ProgramBox programs("nl", {});
  programs.box.Write("c/tool", "#!/bin/sh\necho ran > '" + programs.box.Path("ran") + "'\n");
  chmod(programs.box.Path("c/tool").c_str(), 0755);
  for (const std::string& path : {programs.box.Path("bin") + "::.", std::string(".:bin/..")}) {
    setenv("PATH", path.c_str(), 1);
    RunCommand("tool x");
    EXPECT_FALSE(programs.box.Exists("ran")) << path;
  }
}

// A name with a folder part is that file only: found through the drives
// (any letter case, with or without ".exe") it runs; missing, it is not
// recognised even when its bare name is on PATH. A share on another machine
// never runs, even where the same path exists on the current drive.
TEST(ExternalPrograms, ANameWithAFolderPartRunsThatFileOnly) {
  struct PathCase {
    const char* folder;  // the current folder
    const char* line;
    const char* log;     // "" when nothing may run
  };
  const PathCase cases[] = {
      {"C:\\", R"(C:\tools\tool a "b c">nul)", "tools\n[a]\n[b c]\nROOT/c\n"},
      {"C:\\", R"(C:\TOOLS\Tool.EXE a>nul)", "tools\n[a]\nROOT/c\n"},
      {"C:\\", R"(C:\tools\other a>nul)", "other.exe\n[a]\nROOT/c\n"},
      {"C:\\", R"("C:\tools\other.exe" a>nul)", "other.exe\n[a]\nROOT/c\n"},
      {"C:\\", R"(\tools\tool a>nul)", "tools\n[a]\nROOT/c\n"},
      {"C:\\", R"(tools\tool a>nul)", "tools\n[a]\nROOT/c\n"},
      {"C:\\", R"(C:tools/tool a>nul)", "tools\n[a]\nROOT/c\n"},
      {"C:\\W", R"(..\tools\tool a>nul)", "tools\n[a]\nROOT/c/W\n"},
      {"C:\\", R"(D:\tool a>nul)", "d\n[a]\nROOT/c\n"},
      {"C:\\", R"(tool a>nul)", "tool\n[a]\nROOT/c\n"},
      {"C:\\", R"(C:\no\such\tool.exe a>nul)", ""},
      {"C:\\", R"(C:\no\such\tool a>nul)", ""},
      {"C:\\", R"(D:\x\tool a>nul)", ""},
      {"C:\\", R"(E:\tool a>nul)", ""},
      {"C:\\", R"(C:\tools\plain a>nul)", ""},
      {"C:\\", R"(C:\tools a>nul)", ""},
      {"C:\\", R"(\\srv\share\tool a>nul)", ""},
      {"C:\\", R"(//srv/share/tool a>nul)", ""},
      {"C:\\", R"(\\?\C:\tools\tool a>nul)", ""},
  };
  for (const PathCase& test : cases) {
    SCOPED_TRACE(test.line);
    ProgramBox programs("nl", {"tool"});
    MakeFixture(programs.box, {"c/W/", "c/tools/plain=#!/bin/sh\n"});
    for (const char* place : {"c/tools/tool=tools", "c/tools/other.exe=other.exe", "d/tool=d",
                              "c/srv/share/tool=share"}) {
      std::string entry = place;
      std::size_t equals = entry.find('=');
      std::string file = entry.substr(0, equals);
      programs.box.Write(file, "#!/bin/sh\n{ echo " + entry.substr(equals + 1) +
                                   "; for a in \"$@\"; do echo \"[$a]\"; done; pwd; } >> '" + programs.box.Path("log") +
                                   "'\n");
      chmod(programs.box.Path(file).c_str(), 0755);
    }
    ASSERT_TRUE(ChangeFolder(test.folder));
    RunCommand(test.line);
    EXPECT_EQ(programs.Log(), WithRoot(test.log, programs.box.root));
    std::string shown = VirtualRowUtf8(1);
    if (test.log[0] == '\0') {
      EXPECT_NE(shown.find("wordt niet herkend"), std::string::npos) << shown;
    } else {
      EXPECT_EQ(shown, "");
    }
  }
}

TEST(StartBuiltin, OpensWithTheOpenerAndWaitsOnlyWhenAsked) {
  ProgramBox programs("nl", {"opener"});
  setenv("ZAVRO_OPENER", programs.box.Path("bin/opener").c_str(), 1);
  MakeFixture(programs.box, {"c/W/8173_my_file.txt=x", "c/W/report.doc=y"});
  ASSERT_TRUE(ChangeFolder("C:\\W"));
  RunCommand("start /wait 8173_my_file.txt");
  EXPECT_EQ(programs.Log(), WithRoot("opener\n[ROOT/c/W/8173_my_file.txt]\nROOT/c/W\n", programs.box.root));

  // Without /wait the opener runs on its own; wait for its log, with a bound.
  unlink(programs.box.Path("log").c_str());
  RunCommand("start report.doc");
  std::string expected = WithRoot("opener\n[ROOT/c/W/report.doc]\nROOT/c/W\n", programs.box.root);
  for (int tries = 0; tries < 500 && programs.Log() != expected; ++tries) usleep(10000);
  EXPECT_EQ(programs.Log(), expected);
  EXPECT_EQ(ScreenText(), "");
}

// ZAVRO_CD_FILE is the outer shell's: no started program sees it, neither
// one run to its end nor one started on its own, so that a second copy run
// from there never moves that shell.
TEST(ExternalPrograms, NoStartedProgramGetsTheCdFile) {
  ProgramBox programs("nl", {});
  programs.box.Write("bin/env", "#!/bin/sh\n/usr/bin/env > \"$1\"\n");
  chmod(programs.box.Path("bin/env").c_str(), 0755);
  setenv("ZAVRO_OPENER", programs.box.Path("bin/env").c_str(), 1);
  setenv("ZAVRO_CD_FILE", "/tmp/zavro-cd", 1);
  setenv("ZAVRO_KEPT", "blijft", 1);
  MakeFixture(programs.box, {"c/W/a=x", "c/W/b=x"});
  ASSERT_TRUE(ChangeFolder("C:\\W"));
  RunCommand(R"(env "C:\W\a")");
  RunCommand("start b");
  for (int tries = 0; tries < 500 && programs.box.Read("c/W/b").find("ZAVRO_KEPT") == std::string::npos; ++tries) {
    usleep(10000);
  }
  for (const char* file : {"c/W/a", "c/W/b"}) {
    std::string seen = programs.box.Read(file);
    EXPECT_NE(seen.find("ZAVRO_KEPT=blijft"), std::string::npos) << file << ": " << seen;
    EXPECT_EQ(seen.find("ZAVRO_CD_FILE"), std::string::npos) << file;
  }
  unsetenv("ZAVRO_CD_FILE");
  unsetenv("ZAVRO_KEPT");
  unsetenv("ZAVRO_OPENER");
}

// The program quotes every name it starts, so a title goes first, as the
// command prompt's start takes it.
TEST(StartBuiltin, AFirstQuotedWordBeforeTheNameIsTheTitle) {
  ProgramBox programs("nl", {"opener"});
  setenv("ZAVRO_OPENER", programs.box.Path("bin/opener").c_str(), 1);
  MakeFixture(programs.box, {"c/W/8173_a+b.doc=x", "c/W/a^b.txt=y", "c/W/ab.txt=z"});
  ASSERT_TRUE(ChangeFolder("C:\\W"));
  RunCommand(R"(start /wait "" "8173_a+b.doc")");
  RunCommand(R"(start /wait "titel" "a^b.txt")");
  EXPECT_EQ(programs.Log(), WithRoot("opener\n[ROOT/c/W/8173_a+b.doc]\nROOT/c/W\nopener\n[ROOT/c/W/a^b.txt]\nROOT/c/W\n",
                                     programs.box.root));
  EXPECT_EQ(ScreenText(), "");
}

TEST(StartBuiltin, MissingFileOrOpenerIsSaid) {
  ProgramBox programs("en", {});
  MakeFixture(programs.box, {"c/a.txt=x"});
  RunCommand("start nope.txt");
  EXPECT_EQ(ScreenText(), "The system cannot find the file specified.\n");
  VirtualReset(25);
  RunCommand("start a.txt");
  EXPECT_EQ(VirtualRowText(1) + VirtualRowUtf8(2),
            "'xdg-open' is not recognized as an internal or external command, operable program or batch file.");
}

#endif

}  // namespace
