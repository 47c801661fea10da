// The file services that answer in the interpreter's words, in a file of
// their own: a program that never asks them (the console's tests) links
// without the interpreter.
#include "platform/files/system_win32.h"

#include <cerrno>
#include <string>

#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/interp/wintexts.h"

// A link whose target is gone or leads round in a loop is told apart from
// a file gone since it was listed, which reads as empty.
std::string ReadRefusal(const std::string& path) {
  std::string system;
  if (IsNulDevice(path)) return FileNotFoundText();
  WIN32_FILE_ATTRIBUTE_DATA facts;
  if (!ResolveExisting(path, system) || !EntryFacts(system, facts) ||
      !(facts.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return "";
  }
  constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE target = CreateFileW(LongPath(system).c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (target != INVALID_HANDLE_VALUE) {
    CloseHandle(target);
    return "";
  }
  return ErrorText(GetLastError() == ERROR_CANT_RESOLVE_FILENAME ? ELOOP : ENOENT);
}

