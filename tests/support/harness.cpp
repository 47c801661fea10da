#include "support/harness.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "app/state.h"
#include "app/zavro.h"
#include "panel/listing.h"
#include "platform/console/console.h"
#include "platform/files/files.h"
#include "platform/files/session.h"
#include "platform/console/textcolumns.h"
#include "platform/console/virtual_console.h"
#include "support/harness_system.h"

namespace {

// Tests run in code page 850 whatever the locale of the shell that started
// them; a sandbox may ask for 65001.
const bool CODE_PAGE_FIXED = [] { return setenv("ZAVRO_CODEPAGE", "850", 1) == 0; }();

}  // namespace

Sandbox::Sandbox(SandboxOptions options) {
  root = NewSandboxRoot();
  Folder("c/Temp");
  MakeFolderPrivate(Path("c/Temp"));
  Folder("c/AppData");
  Folder("d");
  setenv("ZAVRO_DRIVES", ("C=" + Path("c") + ";D=" + Path("d")).c_str(), 1);
  setenv(SANDBOX_TEMP_VARIABLE, Path("c/Temp").c_str(), 1);
  setenv(SANDBOX_CONFIG_VARIABLE, Path("c/AppData").c_str(), 1);
  setenv("ZAVRO_CODEPAGE", options.codePage == 65001 ? "65001" : "850", 1);
  terminalColumns = options.terminalColumns;
  if (options.fullWidth) {
    setenv("ZAVRO_COLUMNS", "full", 1);
  } else {
    unsetenv("ZAVRO_COLUMNS");
  }
  if (options.english) {
    setenv("ZAVRO_LANG", "en", 1);
  } else {
    unsetenv("ZAVRO_LANG");
  }
  if (!EnterSandboxFolder(Path("c"))) throw std::runtime_error("chdir failed");
  ReloadEnvironment();
}

Sandbox::~Sandbox() {
  ReleaseSlot();
  unsetenv("ZAVRO_COLUMNS");
  setenv("ZAVRO_CODEPAGE", "850", 1);
  ChooseConsoleCodePage();
  RemoveSandbox(root);
}

void Sandbox::SetTime(const std::string& relative, int year, int month, int day, int hour,
                      int minute) const {
  struct tm when = {};
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_hour = hour;
  when.tm_min = minute;
  when.tm_isdst = -1;
  SetEntryTime(Path(relative), mktime(&when));
}

RunResult Sandbox::Run(const std::vector<std::string>& args, const std::string& script, int rows,
                       const std::string& startFolder) const {
  RunResult result;
  // A run before that the script cut short in the viewer left its file open,
  // and the panel its listing files, where the system would have closed them
  // for a copy that was killed.
  if (state.viewedFile) CloseBinary(state.viewedFile);
  state.viewedFile = nullptr;
  CloseListingFiles();
  if (!EnterSandboxFolder(Path(startFolder))) return result;
  ReloadEnvironment();
  VirtualReset(rows);
  VirtualSetTerminalColumns(terminalColumns);
  VirtualQueueKeys(script);
  try {
    RunZavro(args);
  } catch (const ScriptExhausted&) {
  } catch (const ProgramEnded& end) {
    result.ended = true;
    result.exitCode = end.exitCode;
  }
  // A run cut short by the script still holds its slot; the next run must not see it held.
  ReleaseSlot();
  // The listing files close with the process that ends; on Windows the names
  // it removed at its end stay taken while the files are open.
  if (result.ended) CloseListingFiles();
  return result;
}

bool RunRoutine(void (*routine)()) {
  try {
    routine();
  } catch (const ScriptExhausted&) {
    return false;
  }
  return true;
}

std::string ShellOutput(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  std::size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
  pclose(pipe);
  return output;
}

std::string ScreenRow(int row) { return VirtualRowText(row); }
std::string ScreenRowUtf8(int row) { return VirtualRowUtf8(row); }
int Foreground(int row, int column) { return ReadCellColors(row, column) % 16; }
int Background(int row, int column) { return ReadCellColors(row, column) / 16; }
