// Programs the interpreter starts on Win32, run under Wine: every argument
// arrives as it was given (the command line is quoted so that both the C
// run-time and CommandLineToArgvW read it back), output is collected and
// input fed through pipes, a bare name is found along PATH with PATHEXT and
// never in the folder shown, a name with a path runs that file only, start
// opens through the file's association, and Ctrl+O's shell is %ComSpec% in
// the folder shown. print-arguments.exe, built beside this program, tells
// what it was given.
#include <gtest/gtest.h>

#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/console/virtual_console.h"
#include "platform/files/paths.h"
#include "platform/interp/command.h"
#include "platform/interp/external.h"
#include "windows/builtin_sandbox.h"

namespace {

// The printer beside this test program.
fs::path PrinterBuilt() {
  wchar_t self[32768];
  DWORD length = GetModuleFileNameW(nullptr, self, 32768);
  return fs::path(std::wstring(self, length)).parent_path() / "print-arguments.exe";
}

// The built-ins' sandbox, with copies of the printer put where a case
// needs them; PATH, PATHEXT and ComSpec as each case sets them, given back
// afterwards.
struct ProgramSandbox : BuiltinSandbox {
  std::vector<std::pair<std::string, std::string>> saved;

  ProgramSandbox() {
    for (const char* name : {"PATH", "PATHEXT", "ComSpec", "ZAVRO_PRINTER_LOG"}) {
      const char* value = std::getenv(name);
      saved.push_back({name, value ? value : ""});
    }
  }
  ~ProgramSandbox() {
    for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
  }

  std::string System(const std::string& relative) const {
    fs::path path = relative.empty() ? root : root / fs::u8path(relative);
    return Utf8(path.make_preferred());
  }
  void Install(const std::string& relative) const {
    fs::create_directories((root / fs::u8path(relative)).parent_path());
    ASSERT_TRUE(CopyFileW(PrinterBuilt().wstring().c_str(), Long(root / fs::u8path(relative)).c_str(), FALSE))
        << relative << ": " << GetLastError();
  }
  void Write(const std::string& relative, const std::string& text) const {
    fs::create_directories((root / fs::u8path(relative)).parent_path());
    BuiltinSandbox::Write(relative, text);
  }
};

// The lines of the printer's report that start with prefix.
std::vector<std::string> Lines(const std::string& report, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with(prefix)) lines.push_back(line.substr(prefix.size()));
  }
  return lines;
}

std::vector<std::string> Bracketed(const std::vector<std::string>& arguments) {
  std::vector<std::string> lines;
  for (const std::string& argument : arguments) {
    std::string line = "[";
    line += Utf8ToCp850(argument);
    lines.push_back(line + "]");
  }
  return lines;
}

// Arguments a program gets exactly as given, whatever they hold: blanks,
// tabs, quotes, backslashes before a quote or at the end, the characters
// the command prompt would read (& | < > % ^ !), nothing at all.
TEST(Win32Programs, EveryArgumentArrivesAsGiven) {
  ProgramSandbox box;
  const std::vector<std::string> cases[] = {
      {"plain"},
      {"two words", "x"},
      {""},
      {"tab\there"},
      {"end\\"},
      {"blank end\\"},
      {"blank ends\\\\"},
      {"\"quoted\""},
      {"in \"the\" middle"},
      {"back\\\"quote"},
      {"a\\\\\"b c"},
      {"\\\\server\\share\\", "C:\\Program Files\\"},
      {"x&y", "a|b", "<in>", "%PATH%", "^", "!x!", "$(touch pwned)", "a\"&\"b"},
      {"\xc3\xab en \xc3\xa9", ""},
  };
  std::string printer = Utf8(PrinterBuilt());
  for (const std::vector<std::string>& arguments : cases) {
    std::vector<std::string> argv = {printer};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::string output;
    EXPECT_EQ(RunProgram(argv, "", &output, "print-arguments"), 0);
    EXPECT_EQ(Lines(output, "arg="), Bracketed(arguments)) << output;
    EXPECT_EQ(Lines(output, "crt="), Bracketed(arguments)) << output;
  }
}

// A line as the program composes it: the program named by a path with a
// blank and & in it, every quoted name the full path of that entry (a name
// ending in a dot in the form that keeps the dot, one that looks like an
// option as a relative path), the output in its redirection, input from a
// pipe, errors on the console, the exit code kept.
TEST(Win32Programs, TheInterpreterHandsOverNamesOutputAndInput) {
  ProgramSandbox box;
  box.Install("gereedschap & co/print-arguments.exe");
  box.Write("a b & c %temp%.txt", "a");
  box.Write("x.", "x");
  box.Write("x", "x");
  EXPECT_EQ(RunCommand("\"D:\\gereedschap & co\\print-arguments.exe\" \"a b & c %temp%.txt\" \"x.\" \"-x\" "
                       "\"D:\\nieuw.txt\" >%temp%\\uit.txt"),
            0)
      << Said();
  std::string report = box.Read("tmp/uit.txt");
  EXPECT_EQ(Lines(report, "exe="), std::vector<std::string>{box.System("gereedschap & co/print-arguments.exe")});
  EXPECT_EQ(Lines(report, "crt="),
            (std::vector<std::string>{"[" + box.System("a b & c %temp%.txt") + "]",
                                      "[\\\\?\\" + box.System("x.") + "]", "[.\\-x]",
                                      "[" + box.System("nieuw.txt") + "]"}))
      << report;
  std::vector<std::string> folder = Lines(report, "cwd=");
  ASSERT_EQ(folder.size(), 1u);
  EXPECT_EQ(folder[0], box.System(""));

  setenv("PATH", box.System("gereedschap & co").c_str(), 1);
  EXPECT_EQ(RunCommand("echo hallo|print-arguments >%temp%\\in.txt"), 0) << Said();
  EXPECT_EQ(Lines(box.Read("tmp/in.txt"), "stdin="), std::vector<std::string>{"[hallo"}) << box.Read("tmp/in.txt");

  EXPECT_EQ(RunCommand("print-arguments --error >nul"), 3);
  EXPECT_EQ(Said(), "first problem");
  EXPECT_NE(VirtualScreenDump().find("second problem"), std::string::npos);

  // A path to no entry the platform can name is never handed over.
  EXPECT_NE(RunCommand("print-arguments \"D:\\nergens\\x.txt\" >%temp%\\niet.txt"), 0);
  EXPECT_EQ(Lines(box.Read("tmp/niet.txt"), "exe="), std::vector<std::string>{});
}

// Which file a program name runs: a bare name along PATH (full entries
// only, quoted ones too) with the extensions of PATHEXT that start a
// program by themselves, never the folder shown; a name with a path that
// file only, with PATHEXT's extensions when it has none.
TEST(Win32Programs, ANameRunsTheFileItNamesOnly) {
  struct Case {
    const char* path;     // PATH, with ROOT for the sandbox's folder
    const char* pathext;  // "" leaves it unset
    const char* line;
    const char* ran;      // the copy that ran, "" for none
  };
  const Case cases[] = {
      {"ROOT\\bin", "", "print-arguments", "bin/print-arguments.exe"},
      {"ROOT\\bin", "", "PRINT-ARGUMENTS.EXE", "bin/print-arguments.exe"},
      {"ROOT\\leeg;\"ROOT\\my bin\"", "", "print-arguments", "my bin/print-arguments.exe"},
      // The batch file goes first in PATHEXT but would be read by the
      // command prompt: the program beside it runs.
      {"ROOT\\bin", ".BAT;.EXE", "print-arguments", "bin/print-arguments.exe"},
      {"ROOT\\bin", "", "print-arguments.bat", ""},
      // The folder shown holds a planted copy: relative entries and the
      // current folder are never looked in.
      {".;bin;D:bin;;", "", "print-arguments", ""},
      {"ROOT\\bin", "", "D:\\bin\\print-arguments", "bin/print-arguments.exe"},
      {"ROOT\\bin", "", "bin\\Print-Arguments.exe", "bin/print-arguments.exe"},
      // A program whose plain path names another ("punt." is not "punt",
      // which holds another copy) is not started at all.
      {"ROOT\\bin", "", "D:\\punt.\\print-arguments.exe", ""},
      {"ROOT\\bin", "", "D:\\weg\\print-arguments.exe", ""},
      {"ROOT\\bin", "", "\\\\server\\share\\print-arguments.exe", ""},
      {"ROOT\\bin", "", "bin", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.path) + " " + test.pathext + " " + test.line);
    ProgramSandbox box;
    box.Install("bin/print-arguments.exe");
    box.Write("bin/print-arguments.bat", "@echo batch\r\n");
    box.Install("my bin/print-arguments.exe");
    box.Install("print-arguments.exe");
    box.Folder("punt.");
    box.Install("punt./print-arguments.exe");
    box.Install("punt/print-arguments.exe");
    std::string path = test.path;
    for (std::size_t at; (at = path.find("ROOT")) != std::string::npos;) path.replace(at, 4, box.System(""));
    setenv("PATH", path.c_str(), 1);
    if (*test.pathext) setenv("PATHEXT", test.pathext, 1);
    int code = RunCommand(std::string(test.line) + " >%temp%\\uit.txt");
    std::vector<std::string> ran = Lines(box.Read("tmp/uit.txt"), "exe=");
    if (*test.ran) {
      EXPECT_EQ(code, 0) << Said();
      // The system spells the program's path as it was asked for.
      ASSERT_EQ(ran.size(), 1u);
      EXPECT_EQ(LowerAscii(ran[0]), LowerAscii(box.System(test.ran)));
    } else {
      EXPECT_EQ(code, NOT_FOUND_STATUS);
      EXPECT_EQ(ran, std::vector<std::string>{});
      EXPECT_EQ(Said(), "'" + std::string(test.line) +
                            "' wordt niet herkend als een interne of externe opdracht, programma of batchbestand.");
    }
  }
}

// A file kind of the test's own, opened by the printer, which appends what
// it got to a log. Windows reads a user's kinds from HKCU\Software\Classes;
// Wine reads only HKEY_CLASSES_ROOT, which the prefix of the run lets it
// write.
struct Association {
  static constexpr const wchar_t* KEYS[] = {L"Software\\Classes\\.zvtest", L"Software\\Classes\\ZavroTest.File"};

  static void Set(HKEY root, const std::wstring& key, const std::wstring& value) {
    HKEY made;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &made, nullptr) != ERROR_SUCCESS) return;
    RegSetValueExW(made, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(made);
  }
  static HKEY Root() { return UnderWine() ? HKEY_CLASSES_ROOT : HKEY_CURRENT_USER; }
  static std::wstring Under(const wchar_t* key) {
    return UnderWine() ? std::wstring(key).substr(std::wstring(L"Software\\Classes\\").size()) : key;
  }

  explicit Association(const std::string& printer) {
    Set(Root(), Under(KEYS[0]), L"ZavroTest.File");
    Set(Root(), Under(KEYS[1]) + L"\\shell\\open\\command", L"\"" + fs::u8path(printer).wstring() + L"\" \"%1\"");
  }
  ~Association() {
    for (const wchar_t* key : KEYS) RegDeleteTreeW(Root(), Under(key).c_str());
  }
};

// start opens a file with the program its kind is associated with, the
// name with its blanks, & and % as one argument; without /wait it does not
// wait for it. A kind no program opens, or no file, is said.
TEST(Win32Programs, StartOpensThroughTheAssociation) {
  ProgramSandbox box;
  box.Install("bin/print-arguments.exe");
  Association association(box.System("bin/print-arguments.exe"));
  setenv("ZAVRO_PRINTER_LOG", box.System("log.txt").c_str(), 1);
  box.Write("brief & 100%.zvtest", "b");
  const std::vector<std::string> opened = {"[" + box.System("brief & 100%.zvtest") + "]"};
  EXPECT_EQ(RunCommand("start /wait \"\" \"brief & 100%.zvtest\""), 0) << Said();
  EXPECT_EQ(Lines(box.Read("log.txt"), "crt="), opened);

  DeleteFileW(Long(box.root / "log.txt").c_str());
  EXPECT_EQ(RunCommand("start \"\" \"brief & 100%.zvtest\""), 0) << Said();
  for (int i = 0; i < 600 && Lines(box.Read("log.txt"), "crt=").empty(); ++i) Sleep(50);
  EXPECT_EQ(Lines(box.Read("log.txt"), "crt="), opened);

  // The shell would take the file in "map." for the one in "map": neither
  // is opened.
  DeleteFileW(Long(box.root / "log.txt").c_str());
  box.Folder("map.");
  box.Write("map./brief.zvtest", "1");
  box.Folder("map");
  box.Write("map/brief.zvtest", "2");
  EXPECT_NE(RunCommand("start /wait \"\" \"map.\\brief.zvtest\""), 0);
  EXPECT_EQ(Said(), "De syntaxis van de bestandsnaam, mapnaam of volumenaam is onjuist.");
  EXPECT_EQ(box.Read("log.txt"), "");

  EXPECT_NE(RunCommand("start \"\" \"weg.zvtest\""), 0);
  EXPECT_EQ(Said(), "Het systeem kan het opgegeven bestand niet vinden.");
  box.Write("ander.zvonbekend", "o");
  EXPECT_NE(RunCommand("start /wait \"\" \"ander.zvonbekend\""), 0);
  EXPECT_EQ(Said(), "Er is geen toepassing gekoppeld aan het opgegeven bestand voor deze bewerking.");
}

// Ctrl+O's shell is %ComSpec%, started in the folder shown.
TEST(Win32Programs, TheShellIsComSpecInTheFolderShown) {
  ProgramSandbox box;
  box.Install("bin/print-arguments.exe");
  fs::create_directories(box.root / "werk map");
  ASSERT_TRUE(ChangeFolder("D:\\werk map"));
  setenv("ComSpec", box.System("bin/print-arguments.exe").c_str(), 1);
  setenv("ZAVRO_PRINTER_LOG", box.System("log.txt").c_str(), 1);
  RunShell();
  std::string log = box.Read("log.txt");
  EXPECT_EQ(Lines(log, "exe="), std::vector<std::string>{box.System("bin/print-arguments.exe")});
  EXPECT_EQ(Lines(log, "cwd="), std::vector<std::string>{box.System("werk map")});
  EXPECT_EQ(Lines(log, "arg="), std::vector<std::string>{});
}

}  // namespace
