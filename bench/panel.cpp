// The panel's cost per folder size: one pass of the main loop (list the
// folder through dir, filter it, draw the window) on the virtual console,
// next to the floor (a bare walk that stats every entry) and `ls -la` of the
// same folder; the time from start to the first drawn panel; and the peak
// memory with the largest folder.
//
//     build/bench-panel            # folders of 1,000, 10,000 and 100,000 entries
//     build/bench-panel 5000       # one folder of that size
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/state.h"
#include "app/tempfiles.h"
#include "app/zavro.h"
#include "panel/draw.h"
#include "platform/command.h"
#include "platform/files.h"
#include "platform/session.h"
#include "platform/virtual_console.h"
#include "timing.h"

namespace {

void MakeFolder(const std::string& path) { mkdir(path.c_str(), 0755); }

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

void Measure(const std::string& root, int entries) {
  std::string folder = root + "/c/f" + std::to_string(entries);
  Fill(folder, entries);
  if (chdir(folder.c_str()) != 0) return;
  ReloadEnvironment();

  // Start to the first drawn panel: the run stops when it wants the first key.
  bool ended = false;
  double firstPanel = Best(3, [&] {
    VirtualReset(25);
    try {
      RunZavro({});
    } catch (const ScriptExhausted&) {
    } catch (const ProgramEnded&) {
      ended = true;
    }
    ReleaseSlot();
  });
  if (ended) {
    std::printf("  the program ended at start\n");
    return;
  }

  int runs = entries >= 100000 ? 3 : 5;
  double pass = Best(runs, [] { DrawPanel(); });
  // The interpreter's dir alone, as the pass runs it: the part of the pass
  // that is not the panel's own filtering and drawing.
  double dirOnly = Best(runs, [] { RunCommand("cmd /c " + SlotFileInCommand(LISTING_BATCH_TAIL)); });
  double floor = Best(runs, [&] { BareWalk(folder); });
  std::string ls = "ls -la '" + folder + "' >/dev/null";
  double lsTime = Best(runs, [&] { if (std::system(ls.c_str()) != 0) {} });

  std::printf("%7d entries: pass %8.2f ms   floor %7.2f ms   ls -la %7.2f ms   "
              "pass/floor %5.2f (target 1.5)   pass/ls %5.2f\n"
              "                 of the pass, dir %8.2f ms and the panel's own work %7.2f ms;   "
              "first panel %8.2f ms = %4.2f passes (target 2)\n",
              entries, pass * 1e3, floor * 1e3, lsTime * 1e3, pass / floor, pass / lsTime,
              dirOnly * 1e3, (pass - dirOnly) * 1e3, firstPanel * 1e3, firstPanel / pass);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes = {1000, 10000, 100000};
  if (argc > 1) sizes = {std::atoi(argv[1])};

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
  setenv("TMPDIR", (root + "/c/Temp").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/c/AppData").c_str(), 1);
  unsetenv("ZAVRO_LANG");

  for (int entries : sizes) Measure(root, entries);

  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory (largest folder last): %.1f MB\n", usage.ru_maxrss / 1024.0);

  if (chdir("/") == 0) {}
  std::string clean = "rm -rf '" + root + "'";
  return std::system(clean.c_str()) == 0 ? 0 : 1;
}
