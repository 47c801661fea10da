// A Windows program for the tests of programs the interpreter starts: it
// prints the folder it runs in, its own path, its arguments as CommandLineToArgvW reads
// its command line and as the C run-time gives them to wmain, and what
// comes on its standard input when that is a pipe. The argument "--error"
// also writes two lines to standard error and ends with exit code 3.
// Output goes to standard output in the console's code page, as a console
// program writes; with ZAVRO_PRINTER_LOG set it is also appended to that
// file as UTF-8 (a program started by start has no output to collect).
//
//     print-arguments.exe "a b" x&y   ->  cwd=D:\  exe=...  arg=[a b]  arg=[x&y]  crt=[a b]  crt=[x&y]
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

std::string Encoded(const std::wstring& text, UINT page) {
  int size = static_cast<int>(text.size());
  int length = WideCharToMultiByte(page, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  if (length > 0) WideCharToMultiByte(page, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

void WriteAll(HANDLE handle, const std::string& bytes) {
  DWORD written = 0;
  WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring report;
  wchar_t folder[32768];
  DWORD length = GetCurrentDirectoryW(32768, folder);
  report += L"cwd=" + std::wstring(folder, length) + L"\r\n";
  wchar_t self[32768];
  DWORD selfLength = GetModuleFileNameW(nullptr, self, 32768);
  report += L"exe=" + std::wstring(self, selfLength) + L"\r\n";
  int count = 0;
  wchar_t** parsed = CommandLineToArgvW(GetCommandLineW(), &count);
  bool error = false;
  for (int i = 1; i < count; ++i) {
    report += L"arg=[" + std::wstring(parsed[i]) + L"]\r\n";
    error = error || std::wstring(parsed[i]) == L"--error";
  }
  LocalFree(parsed);
  for (int i = 1; i < argc; ++i) report += L"crt=[" + std::wstring(argv[i]) + L"]\r\n";

  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (GetFileType(input) == FILE_TYPE_PIPE) {
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    report += L"stdin=[" + std::wstring(bytes.begin(), bytes.end()) + L"]\r\n";
  }

  UINT page = GetConsoleOutputCP();
  if (page == 0) page = GetOEMCP();
  WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), Encoded(report, page));
  if (error) WriteAll(GetStdHandle(STD_ERROR_HANDLE), Encoded(L"first problem\r\nsecond problem\r\n", page));

  wchar_t log[32768];
  DWORD logLength = GetEnvironmentVariableW(L"ZAVRO_PRINTER_LOG", log, 32768);
  if (logLength > 0 && logLength < 32768) {
    HANDLE file = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      WriteAll(file, Encoded(report, CP_UTF8));
      CloseHandle(file);
    }
  }
  return error ? 3 : 0;
}
