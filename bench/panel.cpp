// The panel's cost per folder size, on the virtual console: a key that
// changes nothing in the folder (Down and Up, the listing kept), a pass
// after the folder changed (listed again through dir, filtered, drawn) next
// to the floor (a bare walk that stats every entry) and `ls -la`; the time
// from start to the first drawn panel in such passes; and, in a fresh
// process each, the resident high-water mark after the first frame and 20
// Down keys in the largest folder, unsorted and sorted by name; and, in a
// folder of that size, CJK names on a UTF-8 console against ASCII names.
//
//     build/bench-panel            # folders of 1,000, 10,000 and 100,000 entries
//     build/bench-panel 5000       # one folder of that size
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "app/state.h"
#include "app/zavro.h"
#include "panel/draw.h"
#include "panel/listing.h"
#include "platform/interp/command.h"
#include "panel/mainloop.h"
#include "platform/files/files.h"
#include "platform/files/session.h"
#include "platform/console/virtual_console.h"
#include "platform/interp/command.h"
#include "timing.h"

namespace {

void MakeFolder(const std::string& path) { mkdir(path.c_str(), 0755); }

std::string FolderName(int entries) {
  std::string name = "f";
  return name + std::to_string(entries);
}

// entries files and folders (one in ten), names of a realistic length.
void Fill(const std::string& folder, int entries) {
  MakeFolder(folder);
  for (int i = 0; i < entries; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "%s/verslag-%06d%s", folder.c_str(), i, i % 10 ? ".txt" : "");
    if (i % 10 == 0) {
      MakeFolder(name);
    } else {
      int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        if (write(fd, name, static_cast<std::size_t>(i % 2000)) < 0) {}
        close(fd);
      }
    }
  }
}

// The floor: what any listing must do, read the folder and stat each entry.
void BareWalk(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  struct stat info;
  while (dirent* entry = readdir(dir)) {
    std::string path = folder + "/" + entry->d_name;
    lstat(path.c_str(), &info);
  }
  closedir(dir);
}

// Runs the main loop over script until it wants another key.
void RunKeys(const std::string& script) {
  VirtualQueueKeys(script);
  try {
    MainLoop();
  } catch (const ScriptExhausted&) {
  }
}

// A figure of work that did not happen is said, and the benchmark fails.
bool failed = false;
void Fail(const std::string& what) {
  std::printf("  %s: nothing was timed\n", what.c_str());
  failed = true;
}

// The panel lists the folder whole: its entries and the way up.
bool ListedWhole(int entries) { return CountListingLines() == static_cast<std::int64_t>(entries) + 1; }

void Measure(const std::string& root, int entries) {
  std::string folder = root + "/c/" + FolderName(entries);
  Fill(folder, entries);
  if (chdir(folder.c_str()) != 0) return;
  ReloadEnvironment();

  bool started = true;
  double firstPanel = Best(3, [&] {
    started = StartToFirstPanel() && ListedWhole(entries) && started;
    ReleaseSlot();
  });
  if (!started) {
    Fail("the program ended at start or did not list the folder of " + std::to_string(entries) + " entries");
    return;
  }
  // The last start's state goes on: its listing made, its folder watched.
  int runs = entries >= 100000 ? 3 : 5;
  const int KEYS = 20;
  std::string downUp;
  for (int i = 0; i < KEYS / 2; ++i) downUp += "{Down}{Up}";
  double keyPass = Best(runs, [&] { RunKeys(downUp); }) / (KEYS + 1);

  // Tab in a split screen, both halves on the folder, neither changed: each
  // half is drawn from its own listing. A Tab that lists again runs dir,
  // which the command count shows; the figure is then void.
  RunKeys("/");
  std::uint64_t commandsBefore = LastCommandReport().commandNumber;
  int halfBefore = state.halfColumnOffset;
  double tab = Best(runs * 2, [] { RunKeys("{Tab}"); });
  bool tabListed = LastCommandReport().commandNumber != commandsBefore;
  if (state.halfColumnOffset == halfBefore) RunKeys("{Tab}");
  bool tabSwitched = state.halfColumnOffset != halfBefore;
  RunKeys("/");
  if (tabListed || !tabSwitched || state.splitScreen != 0) {
    Fail(tabListed ? "Tab in a split screen listed the folder again" : "Tab in a split screen did not switch");
  }

  // Each change renames one entry, to and fro, and the listing is given up
  // as a command that changed the folder gives it up: without the main
  // loop's wait, which takes the watch's news, the pass would draw the
  // listing kept and time nothing.
  std::string renamed[2] = {folder + "/verslag-000001.txt", folder + "/verslag-000001.tmp"};
  int turn = 0;
  bool listedAgain = true;
  double changePass = Best(runs, [&] {
    if (rename(renamed[turn].c_str(), renamed[1 - turn].c_str()) != 0) listedAgain = false;
    turn = 1 - turn;
    state.listing.made = false;
    std::uint64_t before = LastCommandReport().commandNumber;
    DrawPanel();
    listedAgain = listedAgain && LastCommandReport().commandNumber != before && ListedWhole(entries);
  });
  if (!listedAgain) Fail("a pass after a change did not list the folder again");
  // One character typed at the jump prompt: a name found at the listing's
  // end, and a character no name holds (both searches, then the bell).
  int last = open((folder + "/zz-laatste").c_str(), O_WRONLY | O_CREAT, 0644);
  if (last >= 0) close(last);
  RunKeys("");  // listed once more, with the new name
  double prompt = Best(runs, [] { RunKeys("z{Esc}"); });
  double jumpFound = Best(runs, [] { RunKeys("zz{Esc}"); }) - prompt;
  double jumpNone = Best(runs, [] { RunKeys("zq{Esc}"); }) - prompt;
  double floor = Best(runs, [&] { BareWalk(folder); });
  std::string ls = "ls -la '" + folder + "' >/dev/null";
  double lsTime = Best(runs, [&] { if (std::system(ls.c_str()) != 0) {} });
  ReleaseSlot();

  std::printf("%7d entries: Tab in a split screen %7.3f ms (target under 2 ms)\n", entries, tab * 1e3);
  std::printf("%7d entries: key %7.3f ms (target under 1 ms at 100,000)   pass after a change %8.2f ms   "
              "floor %7.2f ms = %4.2f (target 1.5)   ls -la %7.2f ms\n"
              "                 first panel %8.2f ms = %4.2f passes after a change (target 1.2)\n"
              "                 a typed name character: found at the end %6.2f ms, found nowhere %6.2f ms "
              "(target under 20 ms)\n",
              entries, keyPass * 1e3, changePass * 1e3, floor * 1e3, changePass / floor, lsTime * 1e3,
              firstPanel * 1e3, firstPanel / changePass, jumpFound * 1e3, jumpNone * 1e3);
}

// In a fresh process: start in folder (sorted by name when sortByName),
// 20 Down keys, then the resident high-water mark in kB.
int MemoryRun(const std::string& folder, bool sortByName) {
  if (chdir(folder.c_str()) != 0) return 1;
  ReloadEnvironment();
  VirtualReset(25);
  std::string downs;
  for (int i = 0; i < 20; ++i) downs += "{Down}";
  try {
    StartUp({});
    if (sortByName) state.sortOption = "/on";
    RunKeys(downs);
  } catch (const ProgramEnded&) {
    return 1;
  }
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 6, "VmHWM:") == 0) std::printf("%ld\n", std::atol(line.c_str() + 6));
  }
  ReleaseSlot();
  return 0;
}

void MeasureMemory(const char* self, const std::string& root, int entries) {
  std::string folder = root + "/c/" + FolderName(entries);
  for (const char* order : {"unsorted", "by-name"}) {
    std::string command = std::string("'") + self + "' --memory '" + folder + "' " + order;
    FILE* pipe = popen(command.c_str(), "r");
    long kilobytes = 0;
    if (pipe) {
      if (std::fscanf(pipe, "%ld", &kilobytes) != 1) kilobytes = 0;
      pclose(pipe);
    }
    if (kilobytes <= 0) Fail(std::string("memory in ") + std::to_string(entries) + " entries, " + order);
    std::printf("memory after the first frame and 20 Down in %d entries, %-8s: %5.1f MB (target 8)\n", entries,
                order, kilobytes / 1024.0);
  }
}

// Names of CJK characters on a UTF-8 console (code page 65001) against
// ASCII names, entries of each in a folder of their own: the first frame,
// a key, and a pass sorted by name after a change.
void MeasureScripts(const std::string& root, int entries) {
  struct Kind {
    const char* label;
    const char* prefix;
    double first = 0, key = 0, sorted = 0;
  };
  // Prefixes of the same length in bytes (18): six CJK characters take
  // as many bytes as eighteen ASCII letters.
  Kind kinds[] = {{"ASCII", "nihongo-no-bunsho_"}, {"CJK", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe6\x96\x87\xe6\x9b\xb8_"}};
  setenv("ZAVRO_CODEPAGE", "65001", 1);
  for (Kind& kind : kinds) {
    std::string folder = root + "/c/names-" + kind.label;
    MakeFolder(folder);
    for (int i = 0; i < entries; ++i) {
      char name[128];
      std::snprintf(name, sizeof name, "%s/%s%07d.txt", folder.c_str(), kind.prefix, i);
      int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) close(fd);
    }
    if (chdir(folder.c_str()) != 0) continue;
    ReloadEnvironment();
    kind.first = Best(3, [] {
      StartToFirstPanel();
      ReleaseSlot();
    });
    StartToFirstPanel();
    std::string downUp;
    for (int i = 0; i < 10; ++i) downUp += "{Down}{Up}";
    kind.key = Best(3, [&] { RunKeys(downUp); }) / 21;
    std::string renamed[2] = {folder + "/" + kind.prefix + "0000001.txt", folder + "/" + kind.prefix + "0000001.tmp"};
    int turn = 0;
    state.sortOption = "/on";
    kind.sorted = Best(3, [&] {
      if (rename(renamed[turn].c_str(), renamed[1 - turn].c_str()) != 0) Fail("a rename in the names' folder");
      turn = 1 - turn;
      state.listing.made = false;
      std::uint64_t before = LastCommandReport().commandNumber;
      DrawPanel();
      if (LastCommandReport().commandNumber == before) Fail("a sorted pass did not list the folder again");
    });
    ReleaseSlot();
  }
  setenv("ZAVRO_CODEPAGE", "850", 1);
  ReloadEnvironment();
  const Kind& ascii = kinds[0];
  const Kind& cjk = kinds[1];
  std::printf("%7d names in code page 65001, CJK against ASCII: first panel %8.2f ms against %8.2f ms = %4.2f "
              "(target 1.2)\n"
              "                 key %7.3f ms against %7.3f ms = %4.2f (target 1.2)   "
              "pass sorted by name %8.2f ms against %8.2f ms = %4.2f (target 1.3)\n",
              entries, cjk.first * 1e3, ascii.first * 1e3, cjk.first / ascii.first, cjk.key * 1e3, ascii.key * 1e3,
              cjk.key / ascii.key, cjk.sorted * 1e3, ascii.sorted * 1e3, cjk.sorted / ascii.sorted);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--memory") return MemoryRun(argv[2], std::string(argv[3]) == "by-name");
  std::vector<int> sizes = {1000, 10000, 100000};
  if (argc > 1) sizes = {std::atoi(argv[1])};
  char self[4096];
  if (!realpath(argv[0], self)) return 1;

  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zavro-bench-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) return 1;
  std::string root = buffer.data();
  MakeFolder(root + "/c");
  MakeFolder(root + "/c/Temp");
  MakeFolder(root + "/c/AppData");
  setenv("ZAVRO_DRIVES", ("C=" + root + "/c").c_str(), 1);
  setenv("ZAVRO_CODEPAGE", "850", 1);
  setenv("TMPDIR", (root + "/c/Temp").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/c/AppData").c_str(), 1);
  unsetenv("ZAVRO_LANG");

  for (int entries : sizes) Measure(root, entries);
  MeasureMemory(self, root, sizes.back());
  MeasureScripts(root, sizes.back());

  if (chdir("/") == 0) {}
  std::string clean = "rm -rf '" + root + "'";
  return std::system(clean.c_str()) == 0 && !failed ? 0 : 1;
}
