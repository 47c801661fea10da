// The harness for program-level tests: a sandbox of folders mapped as
// drives, fixture helpers, a run of the real program on the virtual console
// with a key script, and reading the screen and files afterwards.
//
//     Sandbox box;                                   // fresh sandbox, environment set
//     box.File("c/work/verslag.txt", "hallo\r\n");
//     box.Folder("c/work/2011");
//     box.SetTime("c/work/verslag.txt", 2011, 1, 3, 10, 0);
//     RunResult run = box.Run({"C:\\work"}, "{Down}{Enter}x");
//     EXPECT_TRUE(run.ended);                        // through 'x' (or Escape)
//     EXPECT_EQ(ScreenRow(1).substr(0, 17), " Map van C:\\work\\");
//     EXPECT_EQ(Background(3, 1), 7);                // the cursor row
//     EXPECT_EQ(box.Read("c/Temp/ZV105-0$.bat"), "@echo off\r\nC:\r\ncd C:\\work\\2011\\\r\n");
//
// Layout of the sandbox (a fresh folder of its own): "c" is drive C:, "d" is
// drive D:, "c/Temp" is the temp folder (C:\Temp) and "c/AppData" the appdata
// folder (C:\AppData). The environment (ZAVRO_DRIVES, the temp and settings
// folders' variables, ZAVRO_LANG, ZAVRO_CODEPAGE) is set for the sandbox and
// read again by the platform; the destructor removes the sandbox. One
// sandbox at a time. Every test program runs in code page 850, whatever the
// locale it was started in, unless a sandbox asks for 65001.
//
// A run starts the program in a folder of the sandbox ("c" unless told),
// queues the script (virtual_console.h notation), and returns when the
// program ends or the script is used up. Start-up sets the whole program
// state afresh, so runs may follow each other in one process. A run cut
// short by its script leaves its slot's temporary files behind, as a copy
// that was killed would: the next run in the same sandbox takes the next
// free slot, and its start-up removes them.
#pragma once

#include <string>
#include <vector>

#include "support/wine.h"

struct SandboxOptions {
  bool english = false;  // ZAVRO_LANG=en: the interpreter answers in English
  int codePage = 850;    // ZAVRO_CODEPAGE: 850, or 65001 for names in UTF-8
  bool fullWidth = false;    // ZAVRO_COLUMNS=full: the panel takes the window's width
  int terminalColumns = 80;  // the virtual window's width
};

struct RunResult {
  bool ended = false;  // the program ended itself (EndProgram); false: the script ran out
  int exitCode = -1;   // its exit code when it ended
};

struct Sandbox {
  explicit Sandbox(SandboxOptions options = {});
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  std::string root;  // the system's path of the sandbox
  int terminalColumns = 80;  // the virtual window's width in every run

  // The system's path of a sandbox-relative path ("c/work/a.txt").
  std::string Path(const std::string& relative) const;
  void Folder(const std::string& relative) const;  // with its parents
  void File(const std::string& relative, const std::string& content = "") const;
  void SetTime(const std::string& relative, int year, int month, int day, int hour, int minute) const;
  std::string Read(const std::string& relative) const;  // "" when missing
  bool Exists(const std::string& relative) const;
  // Names in a folder, sorted.
  std::vector<std::string> List(const std::string& relative) const;

  // Runs the program with args on a virtual console of rows rows, started in
  // the sandbox folder startFolder, feeding it script.
  RunResult Run(const std::vector<std::string>& args, const std::string& script, int rows = 25,
                const std::string& startFolder = "c") const;
};

// The variables that point the program at its temp and its settings folder:
// TMPDIR and XDG_CONFIG_HOME on POSIX, TEMP and APPDATA on Windows.
extern const char* const SANDBOX_TEMP_VARIABLE;
extern const char* const SANDBOX_CONFIG_VARIABLE;

// Runs one routine of the program (MainLoop, ViewFile) on the keys already
// queued: true when it returned, false when it wanted a key after the script
// ran out.
bool RunRoutine(void (*routine)());

// Runs a shell command (popen) and returns what it printed; for tests that
// drive the real program in tmux.
std::string ShellOutput(const std::string& command);

// The screen after a run: row text as its 80 code page 850 bytes, as UTF-8
// without trailing blanks, and a cell's colours.
std::string ScreenRow(int row);
std::string ScreenRowUtf8(int row);
int Foreground(int row, int column);
int Background(int row, int column);
