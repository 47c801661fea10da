#include "support/harness.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/state.h"
#include "app/zavro.h"
#include "platform/console/console.h"
#include "platform/files/files.h"
#include "platform/files/session.h"
#include "platform/console/textcolumns.h"
#include "platform/console/virtual_console.h"

namespace fs = std::filesystem;

namespace {

// The folder sandboxes are made in, taken before the first sandbox points
// TMPDIR into itself.
const std::string& SandboxParent() {
  static const std::string parent = [] {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp");
  }();
  return parent;
}

// Tests run in code page 850 whatever the locale of the shell that started
// them; a sandbox may ask for 65001.
const bool CODE_PAGE_FIXED = [] { return setenv("ZAVRO_CODEPAGE", "850", 1) == 0; }();

}  // namespace

Sandbox::Sandbox(SandboxOptions options) {
  std::string pattern = SandboxParent() + "/zavro-test-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
  root = buffer.data();
  Folder("c/Temp");
  // The program takes TMPDIR itself only when nobody else can write in it,
  // whatever the umask.
  chmod(Path("c/Temp").c_str(), 0700);
  Folder("c/AppData");
  Folder("d");
  setenv("ZAVRO_DRIVES", ("C=" + Path("c") + ";D=" + Path("d")).c_str(), 1);
  setenv("TMPDIR", Path("c/Temp").c_str(), 1);
  setenv("XDG_CONFIG_HOME", Path("c/AppData").c_str(), 1);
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
  if (chdir(Path("c").c_str()) != 0) throw std::runtime_error("chdir failed");
  ReloadEnvironment();
}

Sandbox::~Sandbox() {
  ReleaseSlot();
  unsetenv("ZAVRO_COLUMNS");
  setenv("ZAVRO_CODEPAGE", "850", 1);
  ChooseConsoleCodePage();
  if (chdir(SandboxParent().c_str()) != 0) return;
  std::error_code error;
  chmod(root.c_str(), 0700);
  // Folders a test made unreadable are opened again so that they can go.
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_directory(error) && !it->is_symlink(error)) chmod(it->path().c_str(), 0700);
  }
  fs::remove_all(root, error);
}

std::string Sandbox::Path(const std::string& relative) const {
  return relative.empty() ? root : root + "/" + relative;
}

void Sandbox::Folder(const std::string& relative) const { fs::create_directories(Path(relative)); }

void Sandbox::File(const std::string& relative, const std::string& content) const {
  fs::create_directories(fs::path(Path(relative)).parent_path());
  std::ofstream out(Path(relative), std::ios::binary | std::ios::trunc);
  out << content;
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
  struct timeval times[2];
  times[0].tv_sec = times[1].tv_sec = mktime(&when);
  times[0].tv_usec = times[1].tv_usec = 0;
  lutimes(Path(relative).c_str(), times);
}

std::string Sandbox::Read(const std::string& relative) const {
  std::ifstream in(Path(relative), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Sandbox::Exists(const std::string& relative) const {
  struct stat info;
  return lstat(Path(relative).c_str(), &info) == 0;
}

std::vector<std::string> Sandbox::List(const std::string& relative) const {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(Path(relative), error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

RunResult Sandbox::Run(const std::vector<std::string>& args, const std::string& script, int rows,
                       const std::string& startFolder) const {
  RunResult result;
  // A run before that the script cut short in the viewer left its file open,
  // where the system would have closed it for a copy that was killed.
  if (state.viewedFile) CloseBinary(state.viewedFile);
  state.viewedFile = nullptr;
  if (chdir(Path(startFolder).c_str()) != 0) return result;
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
