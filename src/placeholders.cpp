// Temporary weak stand-ins so that every program links while the pieces are
// built in parallel; each real definition replaces its stand-in. This file
// goes away once all of them exist.
#include <cstdio>
#include <cstdlib>

#include "app/state.h"
#include "app/zavro.h"
#include "console/boxes.h"
#include "console/input.h"
#include "panel/mainloop.h"
#include "platform/command.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/interp.h"
#include "platform/paths.h"
#include "platform/virtual_console.h"
#include "viewer/viewer.h"

// Gives console, file, path, interpreter and panel functions bodies that do nothing or answer with
// failure, emptiness or a fixed value. The linker takes a strong definition over a weak one
// function by function, so a program may mix real functions with these. Replacement needs the same
// name and parameter types: in C++ another parameter list is another overload, and the weak body
// would stay in use. The bodies share no state, so what one is told never shows in what another
// answers.
#define WEAK __attribute__((weak))


WEAK void ClearScreen() {}
WEAK void SetColors(int, int) {}
WEAK void SetForeground(int) {}
WEAK void SetBackground(int) {}
WEAK void MoveCursor(int, int) {}
WEAK void SetCursorVisible(bool) {}
WEAK void PutText(const std::string&) {}
WEAK void PutLine(const std::string&) {}
WEAK void NewLine() {}
// 32 is a blank and the 7 below is foreground 7 on background 0 (0 * 16 + 7), so each cell reads
// as an empty one.
WEAK int ReadCellChar(int, int) { return 32; }
WEAK int ReadCellColors(int, int) { return 7; }
WEAK int GetCursorRow() { return 1; }
WEAK int GetCursorColumn() { return 1; }
WEAK void SetConsoleSize(int, int) {}
WEAK KeyCode PollKey() { return ""; }
// An empty key means "none yet" to a caller that polls, but a wait has no such answer; throwing
// ends it instead of blocking or handing back a key nobody typed.
WEAK KeyCode WaitKey() { throw ScriptExhausted{}; }
WEAK void WaitKeyAvailable() { throw ScriptExhausted{}; }
WEAK bool IsShiftDown() { return false; }
WEAK void PauseMilliseconds(int) {}
WEAK void FlushScreen() {}
WEAK void BeginExternalProgram() {}
WEAK void EndExternalProgram() {}
// std::exit flushes the stdio streams and runs static destructors, but does not unwind the
// callers' local objects.
WEAK void EndProgram(int exitCode) { std::exit(exitCode); }

WEAK void VirtualReset(int) {}
WEAK void VirtualQueueKey(const KeyCode&, bool) {}
WEAK void VirtualQueueKeys(const std::string&) {}
WEAK int VirtualPendingKeys() { return 0; }
WEAK int VirtualRows() { return 25; }
// 80 blanks are a full row, so a caller may index columns 0 to 79.
WEAK std::string VirtualRowText(int) { return std::string(80, ' '); }
WEAK std::string VirtualRowUtf8(int) { return ""; }
WEAK std::string VirtualScreenDump() { return ""; }
WEAK bool VirtualCursorVisible() { return false; }

// Null sends callers down their not-opened path; FolderTotals, for one, then neither reads nor
// closes.
WEAK TextFile* OpenTextRead(const std::string&) { return nullptr; }
WEAK TextFile* OpenTextWrite(const std::string&) { return nullptr; }
WEAK TextFile* OpenTextAppend(const std::string&) { return nullptr; }
WEAK bool ReadTextLine(TextFile*, std::string&) { return false; }
WEAK void WriteTextLine(TextFile*, const std::string&) {}
WEAK void CloseText(TextFile*) {}
WEAK BinaryFile* OpenBinaryRead(const std::string&) { return nullptr; }
WEAK std::int64_t BinaryFileSize(BinaryFile*) { return 0; }
WEAK std::size_t ReadBytesAt(BinaryFile*, std::int64_t, void*, std::size_t) { return 0; }
WEAK void CloseBinary(BinaryFile*) {}
WEAK bool FileExists(const std::string&) { return false; }
WEAK bool RemoveFile(const std::string&) { return false; }
WEAK bool RenameFile(const std::string&, const std::string&) { return false; }
WEAK bool ChangeFolder(const std::string&) { return false; }
WEAK std::string CurrentFolder() { return "C:\\"; }
// -1 rather than 0, because 0 is a valid answer for an entry with no attribute set.
WEAK int FindEntryAttributes(const std::string&) { return -1; }
WEAK std::string GetEnv(const std::string&) { return ""; }
WEAK std::string TempPath(const std::string& name) { return "C:\\tmp\\" + name; }
WEAK void ReloadEnvironment() {}

WEAK int RunCommand(const std::string&) { return 1; }

// The output path stays as the caller left it, so the result has to be tested before the path is
// used.
WEAK bool ResolveExisting(const std::string&, std::string&) { return false; }
WEAK bool ResolveForCreate(const std::string&, std::string&) { return false; }
WEAK bool ToWindowsPath(const std::string&, std::string&) { return false; }
WEAK std::string ShownName(const std::string& posixName) { return posixName; }
// Bytes below 128 mean the same in both encodings, so plain ASCII text comes out right unchanged.
WEAK std::string Cp850ToUtf8(const std::string& text) { return text; }
WEAK char DriveOf(const std::string&) { return 'C'; }
// Not empty, so SetVolumeLabel takes every drive letter as mapped.
WEAK std::string DriveRoot(char) { return "/"; }
WEAK int ReadAttributes(const std::string&) { return -1; }
WEAK bool WriteAttributes(const std::string&, int) { return false; }
WEAK std::string VolumeLabel(char) { return ""; }
WEAK bool SetVolumeLabel(char, const std::string&) { return false; }
WEAK std::string VolumeSerial(char) { return "0000-0000"; }
WEAK std::int64_t FreeBytes(char) { return 0; }
WEAK std::int64_t TotalBytes(char) { return 0; }

// The "%s" keeps a percent sign in a message, such as one from a file name, from being read as a
// format.
WEAK void InterpError(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }
WEAK bool EnglishOutput() { return false; }
WEAK Switches ParseSwitches(const std::vector<Word>&) { return {}; }
WEAK bool HasSwitch(const Switches&, const std::string&) { return false; }
// The parameter list has to stay equal to that of the real builtins, such as BuiltinCopy. The
// result 1 reports failure, and the output text is left untouched.
#define PENDING_BUILTIN(name) \
  WEAK int name(const std::vector<Word>&, const std::string&, std::string&) { return 1; }
PENDING_BUILTIN(BuiltinDir)
PENDING_BUILTIN(BuiltinFind)
PENDING_BUILTIN(BuiltinCopy)
PENDING_BUILTIN(BuiltinXcopy)
PENDING_BUILTIN(BuiltinMove)
PENDING_BUILTIN(BuiltinRd)
PENDING_BUILTIN(BuiltinMd)
PENDING_BUILTIN(BuiltinAttrib)
PENDING_BUILTIN(BuiltinLabel)
PENDING_BUILTIN(BuiltinChkdsk)
PENDING_BUILTIN(BuiltinStart)
WEAK int RunExternal(const std::vector<Word>&, const std::string&, std::string*) { return 1; }

WEAK std::string InputLine() { return ""; }
WEAK std::string InputItem() { return ""; }
WEAK void DrawShadow(int, int, int, int, int, int) {}
WEAK void ShowHelp() {}
WEAK void ReadKey() {}
WEAK void MainLoop() {}
WEAK void ViewFile() {}
WEAK void RecordViewedFile() {}
WEAK void ReopenViewedFile() {}
__attribute__((weak)) void RunZavro(const std::vector<std::string>&) {}
// Skips argv[0], the program's name: with argc 3 and "prog", "a", "b" the result is "a", "b"; with
// argc 1 it is empty. argc must be at least 1, or the range would start past its end.
WEAK std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}
