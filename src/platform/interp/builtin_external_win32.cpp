// start and external programs on Win32. A program is started with
// CreateProcessW by its full path, from a command line built of its
// arguments by the quoting rules the C run-time and CommandLineToArgvW
// undo, so every argument arrives as it was given; no command interpreter
// reads that line. The helpers of the settings file (Notepad.exe, 7za.exe,
// UnRAR.exe) are real programs here, found on PATH as any other name.
#include "platform/files/system_win32.h"

#include <shellapi.h>
#include <objbase.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <thread>

#include "platform/console/console.h"
#include "platform/console/textcolumns.h"
#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/interp/builtin_support.h"
#include "platform/interp/external.h"
#include "platform/interp/interp.h"

namespace {

bool EndsWithCaseBlind(const std::string& text, const char* ending) {
  return LowerAscii(text).ends_with(ending);
}

// The extensions CreateProcessW starts by itself. PATHEXT may name more
// (.BAT, .CMD, .VBS), but those are run by an interpreter that reads its
// arguments again, so a name holding & or % would do more than it says.
bool StartsByItself(const std::string& name) {
  return EndsWithCaseBlind(name, ".exe") || EndsWithCaseBlind(name, ".com");
}

// The extensions of PATHEXT that start a program, in its order; without
// PATHEXT the system's own order (.COM before .EXE).
std::vector<std::string> ProgramExtensions() {
  std::vector<std::string> extensions;
  std::string pathext = SystemVariable("PATHEXT");
  for (const std::string& extension : SplitWords(pathext.empty() ? ".COM;.EXE" : pathext, ';')) {
    if (extension.size() == 4 && StartsByItself(extension)) extensions.push_back(extension);
  }
  return extensions;
}

// A PATH entry as a folder: a full path only, taken as the system reads a
// plain path ("C:\bin\" and "C:\a\..\bin" are C:\bin). An empty or relative
// entry (".", "bin", "C:bin") would stand for the folder being browsed,
// where a planted file must never run; for the same reason the current
// folder is never looked in first, as the command prompt would.
bool FullFolder(std::string& entry) {
  if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"') entry = entry.substr(1, entry.size() - 2);
  if (!FullSystemPath(entry)) return false;
  wchar_t full[32768];
  DWORD length = GetFullPathNameW(ToWide(entry).c_str(), 32768, full, nullptr);
  if (length == 0 || length >= 32768) return false;
  entry = FromWide(full, static_cast<int>(length));
  return true;
}

// A bare name along PATH: as written when it ends in an extension that
// starts a program, else with each such extension of PATHEXT.
std::string FindOnPath(const std::string& name) {
  std::vector<std::string> endings = StartsByItself(name) ? std::vector<std::string>{""} : ProgramExtensions();
  for (std::string folder : SplitWords(SystemVariable("PATH"), ';')) {
    if (!FullFolder(folder)) continue;
    for (const std::string& ending : endings) {
      std::string candidate = JoinSystemPath(folder, name + ending);
      if (IsRunnableFile(candidate)) return candidate;
    }
  }
  return "";
}

// The names of DOS devices, which the system's plain form takes for the
// device in any folder and with any extension.
bool IsDeviceName(std::string name) {
  name = LowerAscii(name.substr(0, name.find('.')));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  static const char* const DEVICES[] = {"con", "prn", "aux", "nul"};
  for (const char* device : DEVICES)
    if (name == device) return true;
  return name.size() == 4 && (name.starts_with("com") || name.starts_with("lpt")) && name[3] >= '1' && name[3] <= '9';
}

// One argument as the C run-time and CommandLineToArgvW read it back: as it
// stands when it holds no blank, tab or double quote; otherwise between
// double quotes, each quote in it after a backslash and each run of
// backslashes before a quote (or the closing one) doubled. &, %, ^ and the
// like mean nothing to these rules and stay as they are.
std::wstring QuotedArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  for (std::size_t i = 0;; ++i) {
    std::size_t backslashes = 0;
    while (i < argument.size() && argument[i] == L'\\') {
      ++i;
      ++backslashes;
    }
    if (i == argument.size()) {
      quoted.append(backslashes * 2, L'\\');
      break;
    }
    if (argument[i] == L'"') {
      quoted.append(backslashes * 2 + 1, L'\\');
    } else {
      quoted.append(backslashes, L'\\');
    }
    quoted += argument[i];
  }
  return quoted + L"\"";
}

// The program's own name is read up to its closing quote without any
// escape, and a path holds no double quote: it is always quoted whole.
std::wstring CommandLine(const std::wstring& program, const std::vector<std::string>& argv) {
  std::wstring line = L"\"" + program + L"\"";
  for (std::size_t i = 1; i < argv.size(); ++i) line += L" " + QuotedArgument(ToWide(argv[i]));
  return line;
}

// What a program writes to a pipe is in the console's output code page
// (the console backend sets it to the program's own); it becomes the
// program's code page.
std::string FromConsoleCodePage(const std::string& bytes) {
  UINT page = GetConsoleOutputCP();
  if (page == 0) page = GetOEMCP();
  if (page == static_cast<UINT>(Utf8Console() ? CP_UTF8 : 850) || bytes.empty()) return bytes;
  int length = MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (length > 0) MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), length);
  return Utf8ToCp850(FromWide(wide.c_str(), length));
}

// While a program has the console, Ctrl+C and Ctrl+Break are its keys:
// this one waits through them, as the command prompt does for its
// program. Closing the window still ends both.
BOOL WINAPI LeaveControlKeysToProgram(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

void HandConsoleOver() {
  BeginExternalProgram();
  SetConsoleCtrlHandler(LeaveControlKeysToProgram, TRUE);
}

void TakeConsoleBack() {
  SetConsoleCtrlHandler(LeaveControlKeysToProgram, FALSE);
  EndExternalProgram();
}

void CloseIfOpen(HANDLE& handle) {
  if (handle != INVALID_HANDLE_VALUE && handle != nullptr) CloseHandle(handle);
  handle = INVALID_HANDLE_VALUE;
}

// A pipe whose one end the program inherits; false when none can be made.
bool InheritedPipe(HANDLE& programEnd, HANDLE& ownEnd, bool programReads) {
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  HANDLE readEnd, writeEnd;
  if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) return false;
  programEnd = programReads ? readEnd : writeEnd;
  ownEnd = programReads ? writeEnd : readEnd;
  SetHandleInformation(ownEnd, HANDLE_FLAG_INHERIT, 0);
  return true;
}

// One of this program's own standard handles for the program to inherit.
HANDLE InheritedCopy(DWORD which) {
  HANDLE own = GetStdHandle(which), copy = INVALID_HANDLE_VALUE;
  if (own == INVALID_HANDLE_VALUE || own == nullptr ||
      !DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
    return INVALID_HANDLE_VALUE;
  }
  return copy;
}

// The null device as standard input: a collected run must not read the
// console the screen is drawn on.
HANDLE InheritedNul() {
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  return CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
}

void Feed(HANDLE pipe, const std::string& input) {
  std::size_t written = 0;
  while (written < input.size()) {
    DWORD sent = 0;
    DWORD piece = static_cast<DWORD>(std::min<std::size_t>(input.size() - written, 65536));
    // A program that stops reading closes the pipe: the rest is dropped.
    if (!WriteFile(pipe, input.data() + written, piece, &sent, nullptr) || sent == 0) break;
    written += sent;
  }
  CloseHandle(pipe);
}

void Collect(HANDLE pipe, std::string& output) {
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) output.append(buffer, got);
  CloseHandle(pipe);
}

// Error lines go to the console as they come, on this thread: the console
// is not shared with the threads that feed and collect.
void ShowErrors(HANDLE pipe) {
  std::string errors;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    errors.append(buffer, got);
    for (std::size_t end; (end = errors.find('\n')) != std::string::npos;) {
      std::string line = errors.substr(0, end);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      InterpError(FromConsoleCodePage(line));
      errors.erase(0, end + 1);
    }
  }
  if (!errors.empty()) InterpError(FromConsoleCodePage(errors));
  CloseHandle(pipe);
}

// The folder a program starts in: the current one, in a form the system
// takes as a process's folder; "" leaves it the program's own current
// folder, which ChangeFolder keeps the same.
std::wstring StartFolder() {
  std::string folder;
  if (!ResolveExisting(CurrentFolder(), folder)) return L"";
  std::string form = ProgramPathForm(folder);
  return form == folder ? ToWide(folder) : L"";
}

}  // namespace

std::vector<std::string> ProgramCandidates(const std::string& written) {
  if (StartsByItself(written)) return {written};
  std::vector<std::string> candidates;
  for (const std::string& extension : ProgramExtensions()) candidates.push_back(written + extension);
  return candidates;
}

// A program is started by its plain path, and only where that names it:
// in "D:\tools.\ed.exe" the plain form stands for D:\tools\ed.exe, another
// program, and the "\\?\" form is not honoured by every system that
// starts programs (Wine starts the other one).
bool IsRunnableFile(const std::string& systemPath) {
  WIN32_FILE_ATTRIBUTE_DATA facts;
  return StartsByItself(systemPath) && ProgramPathForm(systemPath) == systemPath &&
         EntryFacts(systemPath, facts) && !(facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> ProgramCommand(const std::string& written, std::vector<Word>&) {
  std::string found = HasFolderPart(written) ? ProgramAtPath(written) : FindOnPath(Cp850ToUtf8(written));
  if (found.empty()) return {};
  return {found};
}

// The plain form drops a name's trailing dots and blanks, takes CON or
// NUL.txt for a device and is cut at 260 characters: a path where any of
// that would change what it names goes in the "\\?\" form, which names it
// exactly.
std::string ProgramPathForm(const std::string& systemPath) {
  bool plain = systemPath.size() < MAX_PATH && systemPath.compare(0, 4, "\\\\?\\") != 0;
  std::size_t start = 0;
  while (plain && start < systemPath.size()) {
    std::size_t end = systemPath.find('\\', start);
    if (end == std::string::npos) end = systemPath.size();
    std::string name = systemPath.substr(start, end - start);
    bool driveOrShare = start == 0 && (name.empty() || name.back() == ':');
    if (!driveOrShare && !name.empty()) plain = name.back() != '.' && name.back() != ' ' && !IsDeviceName(name);
    start = end + 1;
  }
  if (plain) return systemPath;
  return FromWide(LongPath(systemPath).c_str());
}

int RunProgram(const std::vector<std::string>& argv, const std::string& input, std::string* captured,
               const std::string& shownName) {
  HANDLE programIn = INVALID_HANDLE_VALUE, programOut = INVALID_HANDLE_VALUE, programErr = INVALID_HANDLE_VALUE;
  HANDLE feedIn = INVALID_HANDLE_VALUE, collectOut = INVALID_HANDLE_VALUE, readErr = INVALID_HANDLE_VALUE;
  bool ownHandles = captured || !input.empty();
  bool piped = true;
  if (ownHandles) {
    if (!input.empty()) {
      piped = InheritedPipe(programIn, feedIn, true);
    } else {
      programIn = InheritedNul();
    }
    if (captured) {
      piped = piped && InheritedPipe(programOut, collectOut, false) && InheritedPipe(programErr, readErr, false);
    } else {
      programOut = InheritedCopy(STD_OUTPUT_HANDLE);
      programErr = InheritedCopy(STD_ERROR_HANDLE);
    }
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  if (ownHandles) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = programIn;
    startup.hStdOutput = programOut;
    startup.hStdError = programErr;
  }
  std::wstring application = ToWide(argv[0]);
  std::wstring line = CommandLine(application, argv);
  std::wstring folder = StartFolder();
  if (!captured) HandConsoleOver();
  PROCESS_INFORMATION process = {};
  // The program's own name as the application: the system looks nowhere
  // else for it.
  bool started = piped && CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, ownHandles ? TRUE : FALSE,
                                         0, nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &process);
  DWORD failure = started ? 0 : GetLastError();
  CloseIfOpen(programIn);
  CloseIfOpen(programOut);
  CloseIfOpen(programErr);
  std::string output;
  DWORD code = 0;
  if (started) {
    CloseHandle(process.hThread);
    std::thread feeder, collector;
    if (feedIn != INVALID_HANDLE_VALUE) feeder = std::thread(Feed, feedIn, std::cref(input));
    if (collectOut != INVALID_HANDLE_VALUE) collector = std::thread(Collect, collectOut, std::ref(output));
    if (readErr != INVALID_HANDLE_VALUE) ShowErrors(readErr);
    if (feeder.joinable()) feeder.join();
    if (collector.joinable()) collector.join();
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
  } else {
    CloseIfOpen(feedIn);
    CloseIfOpen(collectOut);
    CloseIfOpen(readErr);
  }
  if (!captured) TakeConsoleBack();
  if (!started) {
    if (failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND || failure == ERROR_BAD_EXE_FORMAT) {
      NotRecognised(shownName);
      return NOT_FOUND_STATUS;
    }
    InterpError(ErrorText(failure ? ErrnoFromWin32(failure) : EIO));
    return 1;
  }
  if (captured) *captured += FromConsoleCodePage(output);
  return static_cast<int>(code);
}

// %ComSpec% when it names a program, else the system's own cmd.exe.
void RunInteractiveShell() {
  std::string shell = SystemVariable("ComSpec");
  if (!FullSystemPath(shell) || !IsRunnableFile(shell)) {
    wchar_t system[MAX_PATH];
    UINT length = GetSystemDirectoryW(system, MAX_PATH);
    std::string folder =
        length > 0 && length < MAX_PATH ? FromWide(system, static_cast<int>(length)) : "C:\\Windows\\System32";
    shell = JoinSystemPath(folder, "cmd.exe");
  }
  RunProgram({shell}, "", nullptr, Utf8ToCp850(shell));
}

// The system opens the entry with the program its kind is associated with
// ("open"), as Explorer does; with wait, the console is handed to it when
// it is a console program, and its end waited for.
int OpenEntry(const std::string& systemPath, bool wait) {
  // The shell takes a path in its plain form only, even from "\\?\":
  // "x." would open x, another file. Such an entry is not opened.
  if (ProgramPathForm(systemPath) != systemPath) {
    InterpError(BadNameText());
    return 1;
  }
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  std::wstring file = ToWide(systemPath);
  std::wstring folder = StartFolder();
  SHELLEXECUTEINFOW open = {};
  open.cbSize = sizeof open;
  open.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI | (wait ? SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NO_CONSOLE : 0);
  open.lpVerb = L"open";
  open.lpFile = file.c_str();
  open.lpDirectory = folder.empty() ? nullptr : folder.c_str();
  open.nShow = SW_SHOWNORMAL;
  if (wait) HandConsoleOver();
  bool opened = ShellExecuteExW(&open);
  DWORD failure = opened ? 0 : GetLastError();
  DWORD code = 0;
  if (opened && open.hProcess) {
    WaitForSingleObject(open.hProcess, INFINITE);
    GetExitCodeProcess(open.hProcess, &code);
    CloseHandle(open.hProcess);
  }
  if (wait) TakeConsoleBack();
  if (SUCCEEDED(com)) CoUninitialize();
  if (opened) return static_cast<int>(code);
  // The kind of failure shows in hInstApp too, where the error code may be
  // another (Wine gives ERROR_BAD_EXE_FORMAT for a kind nothing opens).
  INT_PTR kind = reinterpret_cast<INT_PTR>(open.hInstApp);
  if (failure == ERROR_NO_ASSOCIATION || kind == SE_ERR_NOASSOC) {
    InterpError(Say("Er is geen toepassing gekoppeld aan het opgegeven bestand voor deze bewerking.",
                    "No application is associated with the specified file for this operation."));
  } else if (failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND || kind == SE_ERR_FNF ||
             kind == SE_ERR_PNF) {
    InterpError(FileNotFoundText());
  } else {
    InterpError(ErrorText(failure ? ErrnoFromWin32(failure) : EIO));
  }
  return 1;
}
