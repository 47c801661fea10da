// The first frame of a folder of 10,000 entries and the cost of a Down key
// that changes nothing, on the virtual console, built for either system so
// that the Windows build under Wine is timed on the very folder the Linux
// build is (make windows-bench compares them); beside them the floor, a bare
// walk of the folder through the system's own calls.
//
//     build/bench-frame                      # a folder of its own, removed after
//     build/bench-frame --keep /tmp/b        # fills /tmp/b (c\f10000, c\Temp, c\AppData) and keeps it
//     wine bench-frame.exe --use 'Z:\tmp\b'  # times the folder that run left
//
// Each figure is printed as "name milliseconds" on a line of its own; a
// figure of work that did not happen is said, and the program fails.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "app/state.h"
#include "app/tempfiles.h"
#include "app/zavro.h"
#include "panel/listing.h"
#include "panel/mainloop.h"
#include "platform/console/virtual_console.h"
#include "platform/files/files.h"
#include "platform/files/session.h"
#include "platform/interp/command.h"
#include "timing.h"

namespace fs = std::filesystem;

namespace {

const int ENTRIES = 10000;

#ifdef _WIN32
const char SEPARATOR = '\\';
const char* const TEMP_NAME = "TEMP";
const char* const SETTINGS_NAME = "APPDATA";
#else
const char SEPARATOR = '/';
const char* const TEMP_NAME = "TMPDIR";
const char* const SETTINGS_NAME = "XDG_CONFIG_HOME";
#endif

std::string Join(const std::string& folder, const std::string& name) { return folder + SEPARATOR + name; }

bool failed = false;
void Fail(const std::string& what) {
  std::printf("%s: nothing was timed\n", what.c_str());
  failed = true;
}

// entries files and folders (one in ten), names of a realistic length, as
// the panel's benchmark makes them.
void Fill(const std::string& folder) {
  fs::create_directories(fs::u8path(folder));
  for (int i = 0; i < ENTRIES; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "verslag-%06d%s", i, i % 10 ? ".txt" : "");
    std::string path = Join(folder, name);
    if (i % 10 == 0) {
      fs::create_directory(fs::u8path(path));
    } else {
      std::ofstream(fs::u8path(path), std::ios::binary) << std::string(static_cast<std::size_t>(i % 2000), 'x');
    }
  }
}

// The floor: what any listing must do, read the folder and examine each
// entry, through the calls the file services make on this system: on
// Win32 the folder's bulk query (names, sizes, times and ids in 64 KB
// batches), on POSIX readdir and an lstat of each entry. Returns the
// entries seen.
int BareWalk(const std::string& folder) {
  int seen = 0;
#ifdef _WIN32
  int length = MultiByteToWideChar(CP_UTF8, 0, folder.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, folder.c_str(), -1, wide.data(), length);
  HANDLE handle = CreateFileW((L"\\\\?\\" + std::wstring(wide.c_str())).c_str(), FILE_LIST_DIRECTORY,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return 0;
  alignas(8) static unsigned char batch[64 * 1024];
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  while (GetFileInformationByHandleEx(handle, kind, batch, sizeof batch)) {
    kind = FileIdBothDirectoryInfo;
    for (auto* entry = reinterpret_cast<FILE_ID_BOTH_DIR_INFO*>(batch);;
         entry = reinterpret_cast<FILE_ID_BOTH_DIR_INFO*>(reinterpret_cast<unsigned char*>(entry) +
                                                         entry->NextEntryOffset)) {
      ++seen;
      if (entry->NextEntryOffset == 0) break;
    }
  }
  CloseHandle(handle);
#else
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  struct stat info;
  while (dirent* entry = readdir(dir)) {
    if (lstat(Join(folder, entry->d_name).c_str(), &info) == 0) ++seen;
  }
  closedir(dir);
#endif
  return seen;
}

#ifdef _WIN32
std::wstring Wide(const std::string& text) {
  int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), length);
  return L"\\\\?\\" + std::wstring(wide.c_str());
}

// The walk by name search that the folder watch makes of the folder shown
// (for reparse points) and, with a pattern no entry matches, the sweep for
// scratch files left by killed copies; returns the entries seen.
int FindWalk(const std::string& folder, const wchar_t* pattern) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW((Wide(folder) + L"\\" + pattern).c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int seen = 0;
  do {
    ++seen;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return seen;
}

// The system calls of a key that changes nothing: the watch's event reset,
// the clock read twice, and the look at the listing file's stamp.
bool BareKey(const std::string& listingFile, HANDLE event) {
  ResetEvent(event);
  LARGE_INTEGER clock;
  QueryPerformanceCounter(&clock);
  QueryPerformanceCounter(&clock);
  HANDLE file = CreateFileW(Wide(listingFile).c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool got = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  return got;
}

// The C run-time's share of writing a listing: each of the folder's names
// turned to UTF-8 and written as a line, to the raw and the filtered file.
bool WriteLines(const std::string& file) {
  FILE* out = _wfopen(Wide(file).c_str(), L"wb");
  if (!out) return false;
  char line[128];
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < ENTRIES; ++i) {
      wchar_t name[32];
      std::swprintf(name, 32, L"verslag-%06d.txt", i);
      char narrow[64];
      int length = WideCharToMultiByte(CP_UTF8, 0, name, -1, narrow, sizeof narrow, nullptr, nullptr);
      int size = std::snprintf(line, sizeof line, "04-01-2027  22:39             1.234 %.*s\r\n", length - 1, narrow);
      std::fwrite(line, 1, static_cast<std::size_t>(size), out);
    }
  }
  return std::fclose(out) == 0;
}

// The bare Win32 loops beside the figures, so that Wine's own cost shows.
void MeasureBareLoops(const std::string& folder, const std::string& listingFile) {
  int seen = 0;
  double find = Best(5, [&] { seen = FindWalk(folder, L"*"); });
  if (seen != ENTRIES + 2) return Fail("bare-find-walk: the search saw " + std::to_string(seen) + " entries");
  double pattern = Best(5, [&] { seen = FindWalk(folder, L"*.zv~*~*"); });
  if (seen != 0) return Fail("bare-pattern-search: the search found " + std::to_string(seen) + " entries");
  std::string scratch = listingFile + ".bare";
  bool written = true;
  double lines = Best(5, [&] { written = WriteLines(scratch) && written; });
  DeleteFileW(Wide(scratch).c_str());
  if (!written) return Fail("bare-write-lines: " + scratch + " could not be written");
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  bool looked = true;
  double key = Best(5, [&] {
    for (int i = 0; i < 100; ++i) looked = BareKey(listingFile, event) && looked;
  }) / 100;
  CloseHandle(event);
  if (!looked) return Fail("bare-key: the listing file " + listingFile + " could not be looked at");
  std::printf("bare-find-walk %.3f\nbare-pattern-search %.3f\nbare-write-lines %.3f\nbare-key %.4f\n", find * 1e3,
              pattern * 1e3, lines * 1e3, key * 1e3);
}
#endif

void RunKeys(const std::string& script) {
  VirtualQueueKeys(script);
  try {
    MainLoop();
  } catch (const ScriptExhausted&) {
  }
}

// The panel lists the folder whole: its entries and the way up.
bool ListedWhole() { return CountListingLines() == ENTRIES + 1; }

void Measure(const std::string& root) {
  std::string drive = Join(root, "c");
  std::string folder = Join(drive, "f10000");
  setenv("ZAVRO_DRIVES", ("C=" + drive).c_str(), 1);
  setenv("ZAVRO_CODEPAGE", "850", 1);
  setenv(TEMP_NAME, Join(drive, "Temp").c_str(), 1);
  setenv(SETTINGS_NAME, Join(drive, "AppData").c_str(), 1);
  unsetenv("ZAVRO_LANG");
  std::error_code error;
  fs::current_path(fs::u8path(folder), error);
  if (error) return Fail("the folder " + folder);
  ReloadEnvironment();

  bool started = true;
  double first = Best(3, [&] {
    started = StartToFirstPanel() && ListedWhole() && started;
    ReleaseSlot();
  });
  if (!started) return Fail("first-frame: the program ended at start or did not list the folder whole");
  // The last start's state goes on: its listing made, its folder watched.
  // A key that lists the folder again runs dir, which the command count shows.
  std::string downUp;
  for (int i = 0; i < 10; ++i) downUp += "{Down}{Up}";
  std::uint64_t commandsBefore = LastCommandReport().commandNumber;
  double key = Best(5, [&] { RunKeys(downUp); }) / 21;
  bool listedAgain = LastCommandReport().commandNumber != commandsBefore;
  RunKeys("{Down}");
  if (state.cursorRow + state.scrollOffset != 2) return Fail("down-key: Down did not move the cursor");
  std::string slot = state.slotDigit;
  ReleaseSlot();
  int seen = 0;
  double floor = Best(5, [&] { seen = BareWalk(folder); });
  // The walk sees "." and ".." too.
  if (seen != ENTRIES + 2) return Fail("floor: the walk saw " + std::to_string(seen) + " entries");
  std::printf("first-frame %.3f\ndown-key %.4f\nfloor %.3f\n", first * 1e3, key * 1e3, floor * 1e3);
  if (listedAgain) std::printf("note: a key listed the folder again, so the key's figure holds a listing\n");
#ifdef _WIN32
  MeasureBareLoops(folder, Join(Join(drive, "Temp"), "Z" + slot + "105-" + LISTING_TAIL));
#endif
}

}  // namespace

int main(int argc, char** argv) {
  std::string option = argc > 2 ? argv[1] : "";
  std::string root;
  if (option == "--keep" || option == "--use") {
    root = argv[2];
  } else {
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    root = (fs::temp_directory_path() / ("zavro-bench-frame-" + std::to_string(stamp))).string();
    fs::remove_all(root);
  }
  if (option != "--use") {
    Fill(Join(Join(root, "c"), "f10000"));
    fs::create_directories(fs::u8path(Join(Join(root, "c"), "Temp")));
    fs::permissions(fs::u8path(Join(Join(root, "c"), "Temp")), fs::perms::owner_all);
    fs::create_directories(fs::u8path(Join(Join(root, "c"), "AppData")));
  }
  Measure(root);
  std::error_code ignored;
  fs::current_path(fs::temp_directory_path(), ignored);
  if (option.empty()) fs::remove_all(root, ignored);
  return failed ? 1 : 0;
}
