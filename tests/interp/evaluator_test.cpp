// The evaluator: quoting, expansion, redirections, pipes, batch files and
// "if exist", checked through the files the lines write.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "interp/sandbox.h"
#include "platform/interp/command.h"
#include "platform/console/console.h"
#include "platform/files/files.h"
#include "platform/interp/interp.h"
#include "platform/console/virtual_console.h"

namespace {

// Runs command lines in a throwaway folder tree and compares what they leave behind. The sandbox's
// "c" folder stands for C:\, so a path written as C:\tmp\out.txt in a line is read back as
// "c/tmp/out.txt". Lines that need only a look at that one file sit in tables handed to a shared
// runner. Tests that build on an earlier line's result, or look at the console or at captured
// text, run their lines one by one. The switch parser is checked directly, without a sandbox.
struct Row {
  const char* line;
  const char* output;  // what tmp/out.txt holds afterwards ("-" for no file)
};

// Deletes the output file before each line, so a line that writes nothing yields "-" and can't
// pass on the previous row's text. An empty file yields "" instead. Everything else in the sandbox
// carries over from row to row.
void RunRows(const CommandSandbox& box, const Row* rows, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    unlink(box.Path("c/tmp/out.txt").c_str());
    RunCommand(rows[i].line);
    std::string got = box.Exists("c/tmp/out.txt") ? box.Read("c/tmp/out.txt") : "-";
    EXPECT_EQ(got, rows[i].output) << rows[i].line;
  }
}

}  // namespace

TEST(Evaluator, QuotesExpansionAndEscapes) {
  CommandSandbox box;
  // The quoted redirection in the table isn't expanded, so it needs a real folder with the literal
  // name %temp% to write into.
  box.Folder("c/%temp%");
  box.Write("c/a.txt", "");
  const Row rows[] = {
      {"echo hello>%temp%\\out.txt", "hello\r\n"},
      {"@echo hello >%TEMP%\\out.txt", "hello\r\n"},
      {"echo.>%temp%\\out.txt", "\r\n"},
      {"echo.text>%temp%\\out.txt", "text\r\n"},
      {"echo %Temp%>%temp%\\out.txt", "C:\\tmp\r\n"},
      {"echo \"%temp%\" \"a|b>c\">%temp%\\out.txt", "\"%temp%\" \"a|b>c\"\r\n"},
      {"echo a ^> b ^| c ^& d ^^>%temp%\\out.txt", "a > b | c & d ^\r\n"},
      {"echo %no_such_variable% 100% x%>%temp%\\out.txt", "%no_such_variable% 100% x%\r\n"},
      {"echo \"C:\\Data\\\">%temp%\\out.txt", "\"C:\\Data\\\"\r\n"},
      {"echo x>\"%temp%\\out.txt\"", "-"},  // quoted: the folder named %temp%
      {"echo x>nul", "-"},
      {"echo x>NuL", "-"},
      {"echo x>", "-"},
      {"echo x|>%temp%\\out.txt", "-"},
  };
  RunRows(box, rows, std::size(rows));
  EXPECT_EQ(box.Read("c/%temp%/out.txt"), "x\r\n");
  // The full tree shows that the rows sent to nul, in either case, made no file of that name. tmp
  // is empty because the last row's output file was deleted and not made again.
  EXPECT_EQ(box.Tree("c"), "%temp%/\n%temp%/out.txt\na.txt\ntmp/\n");
}

TEST(Evaluator, RedirectionsAppendFeedInputAndPipe) {
  CommandSandbox box;
  // The line ends are mixed on purpose: "beta" ends in a bare \n and the last line in nothing, yet
  // find writes \r\n after each line it passes on. ALPHA shows that the search minds case: only /v
  // lets it through.
  box.Write("c/in.txt", "alpha\r\nbeta\nALPHA\r\ngamma alpha");
  box.Write("c/Werk/apple", "");
  box.Write("c/Werk/pear", "");
  // These two run outside the table, since the runner would delete the file between them and leave
  // >> nothing to append to.
  RunCommand("echo one>%temp%\\out.txt");
  RunCommand("echo two>>%temp%\\out.txt");
  EXPECT_EQ(box.Read("c/tmp/out.txt"), "one\r\ntwo\r\n");
  const Row rows[] = {
      {"find \"alpha\"<in.txt>%temp%\\out.txt", "alpha\r\ngamma alpha\r\n"},
      {"find \"alpha\" in.txt>%temp%\\out.txt", "\r\n---------- in.txt\r\nalpha\r\ngamma alpha\r\n"},
      {"find /v \"alpha\" < in.txt > %temp%\\out.txt", "beta\r\nALPHA\r\n"},
      {"find \"x\"<nul>%temp%\\out.txt", ""},
      {"dir /b Werk|find \"pp\">%temp%\\out.txt", "apple\r\n"},
      {"dir /b Werk | find \"p\" | find \"ea\" >%temp%\\out.txt", "pear\r\n"},
      {"echo.|find \"\">%temp%\\out.txt", "\r\n"},
      {"find \"x\"<missing.txt>%temp%\\out.txt", "-"},  // the input is looked at first
      {"echo x>%temp%\\nope\\out.txt", "-"},
  };
  RunRows(box, rows, std::size(rows));
}

// A file redirected into is empty while the command runs (dir lists it with
// no bytes) and keeps nothing of what it held: in the temp folder, where the
// scratch files live, as anywhere else.
TEST(Evaluator, ARedirectEmptiesItsFileBeforeTheCommandRuns) {
  CommandSandbox box;
  for (const char* folder : {"tmp", "Werk"}) {
    std::string file = std::string("c/") + folder + "/list.txt";
    std::string windows = std::string("C:\\") + folder;
    // The old content is long and made of a character the listing doesn't use, so any '#' found
    // later is a leftover.
    box.Write(file, std::string(5000, '#'));
    RunCommand("dir /a " + windows + " > " + windows + "\\list.txt");
    std::string listing = box.Read(file);
    EXPECT_NE(listing.find("  0 list.txt\r\n"), std::string::npos) << listing;
    EXPECT_EQ(listing.find('#'), std::string::npos) << folder;
    // Six bytes written over the longer listing: without emptying the file first, the listing's
    // tail would follow "kort".
    RunCommand("echo kort>" + windows + "\\list.txt");
    EXPECT_EQ(box.Read(file), "kort\r\n") << folder;
  }
}

TEST(Evaluator, IfExistRunsOnlyOnATrueConditionAndNeverCreatesTheTarget) {
  CommandSandbox box;
  box.Folder("c/Dest");
  box.Folder("c/%temp%");
  // Lies in the real temp folder, not in the one named %temp%. The quoted "%temp%\in-temp.txt"
  // must therefore be missing; if quotes allowed expansion, that row would print Jaja.
  box.Write("c/tmp/in-temp.txt", "");
  const Row rows[] = {
      {"if exist \"Dest\" echo Jaja>%temp%\\out.txt", "Jaja\r\n"},
      {"if exist \"dest\" echo Jaja>%temp%\\out.txt", "Jaja\r\n"},
      {"if exist \"C:\\Dest\\\" echo Jaja>%temp%\\out.txt", "Jaja\r\n"},
      {"if exist \"Missing\" echo Jaja>%temp%\\out.txt", "-"},
      {"if exist \"%temp%\" echo Jaja>%temp%\\out.txt", "Jaja\r\n"},  // the folder named %temp%
      {"if exist \"%temp%\\in-temp.txt\" echo Jaja>%temp%\\out.txt", "-"},
      {"if not exist \"Missing\" echo Nee>%temp%\\out.txt", "Nee\r\n"},
  };
  RunRows(box, rows, std::size(rows));
}

TEST(Evaluator, BatchFilesRunLineByLine) {
  CommandSandbox box;
  box.Write("c/Werk/x.txt", "");
  // An undefined variable stays as typed in a batch too. The rem line carries a redirection that
  // must not take effect, or out.txt would gain a third line.
  box.Write("c/tmp/list.bat",
            "@echo off\r\n"
            "dir /b \"C:\\Werk\\\" > %temp%\\out.txt\r\n"
            "echo %undefined_here%>> %temp%\\out.txt\r\n"
            "rem echo not run>>%temp%\\out.txt\r\n");
  RunCommand("cmd /c %temp%\\list.bat");
  EXPECT_EQ(box.Read("c/tmp/out.txt"), "x.txt\r\n%undefined_here%\r\n");

  // Without "@echo off" each line is shown after the prompt, on the batch's
  // own output.
  box.Write("c/tmp/loud.bat", "echo hi\r\n");
  // The name is given without .bat and still finds the batch. The redirection belongs to cmd, so
  // the prompt and the shown line land in the file before the "hi" they produce.
  RunCommand("cmd /C %temp%\\loud>%temp%\\out.txt");
  EXPECT_EQ(box.Read("c/tmp/out.txt"), "\r\nC:\\>echo hi\r\nhi\r\n");

  // A batch that calls itself without end; the test passes simply by RunCommand returning.
  box.Write("c/tmp/self.bat", "@cmd /c %temp%\\self.bat\r\n");
  RunCommand("cmd /c %temp%\\self.bat");  // ends
}

TEST(Evaluator, ATempFolderWithABlankStillTakesTheRedirections) {
  CommandSandbox box("nl", "my temp");
  box.Write("c/Werk/x.txt", "");
  // The target is unquoted and expands to a path with a blank in it, which must stay one word
  // instead of ending at "my".
  RunCommand("dir /b Werk>%temp%\\out.txt");
  EXPECT_EQ(box.Read("c/my temp/out.txt"), "x.txt\r\n");
  box.Write("c/my temp/b.bat", "@echo off\r\ndir/b Werk >> %temp%\\out.txt\r\n");
  RunCommand("cmd /c %temp%\\b.bat");
  EXPECT_EQ(box.Read("c/my temp/out.txt"), "x.txt\r\nx.txt\r\n");
}

TEST(Evaluator, OutputAndErrorsReachTheConsoleAtTheCursor) {
  CommandSandbox box;
  VirtualReset(25);
  MoveCursor(3, 1);
  RunCommand("echo hello");
  EXPECT_EQ(VirtualRowUtf8(3), "hello");
  EXPECT_EQ(GetCursorRow(), 4);
  // Only normal output is redirected: the heading goes to the file while the message goes to the
  // console, on row 4, where the echo left the cursor.
  RunCommand("dir missing>%temp%\\out.txt");
  EXPECT_EQ(VirtualRowUtf8(4), "Bestand niet gevonden");
  EXPECT_NE(box.Read("c/tmp/out.txt").find(" Map van C:\\"), std::string::npos);
  RunCommand("echo x>");
  EXPECT_EQ(VirtualRowUtf8(5), "De syntaxis van de opdracht is onjuist.");
}

// A captured line hands back what it would write on the console, through
// pipes and batch files; a redirection in it still writes its file, and
// messages still reach the console.
TEST(Evaluator, ACapturedLineHandsBackItsConsoleOutput) {
  CommandSandbox box;
  box.Write("c/Werk/x.txt", "");
  box.Write("c/tmp/b.bat", "@echo off\r\necho uit de batch\r\n");
  const struct {
    const char* line;
    const char* captured;
    const char* file;  // what tmp/out.txt holds afterwards ("-" for no file)
  } rows[] = {
      {"echo hello", "hello\r\n", "-"},
      {"dir/b Werk|find \"x\"", "x.txt\r\n", "-"},
      {"cmd /c %temp%\\b.bat", "uit de batch\r\n", "-"},
      {"echo hello>%temp%\\out.txt", "", "hello\r\n"},
  };
  VirtualReset(25);
  MoveCursor(3, 1);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    unlink(box.Path("c/tmp/out.txt").c_str());
    // Starts out filled, so the capture has to replace the string, not add to it. The redirected
    // row proves it, as it must end up empty.
    std::string captured = "left from before";
    RunCommandCapturing(row.line, captured);
    EXPECT_EQ(captured, row.captured);
    EXPECT_EQ(box.Exists("c/tmp/out.txt") ? box.Read("c/tmp/out.txt") : "-", row.file);
  }
  EXPECT_EQ(VirtualRowUtf8(3), "") << "nothing reached the console";
  std::string captured;
  RunCommandCapturing("dir missing", captured);
  // The message lands on row 3, which also shows that none of the captured lines moved the cursor.
  EXPECT_EQ(VirtualRowUtf8(3), "Bestand niet gevonden");
  EXPECT_NE(captured.find(" Map van C:\\"), std::string::npos);
}

TEST(Evaluator, SwitchesAreSplitButQuotedWordsAreNames) {
  // The flag marks a quoted word. "/b/O-d" splits at the second slash and is lowered to "b" and
  // "o-d", "/o:n" loses its colon and becomes "on", and the quoted "/s" is kept as a name, so it
  // doesn't count as a switch.
  std::vector<Word> args = {{"/b/O-d", false}, {"/s", true}, {"name", false}, {"/o:n", false}};
  Switches parsed = ParseSwitches(args);
  EXPECT_EQ(parsed.switches, (std::vector<std::string>{"b", "o-d", "on"}));
  EXPECT_EQ(parsed.names, (std::vector<std::string>{"/s", "name"}));
  EXPECT_TRUE(HasSwitch(parsed, "o-d"));
  EXPECT_FALSE(HasSwitch(parsed, "s"));
}
