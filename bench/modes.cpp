// The panel's own orders and totals against their references: 'g' on a tree
// of 100,000 files (two dir /s runs filtered by find) next to `du -sb` of the
// same tree, and one pass of the main loop with the folders-first order (two
// dir runs merged) next to the same pass unsorted, in a folder of 100,000
// entries, with the share of the two dir runs in it. Best of several runs
// each, the contenders taking turns.
//
//     build/bench-modes
#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/state.h"
#include "app/zavro.h"
#include "panel/draw.h"
#include "panel/listing.h"
#include "panel/totals.h"
#include "platform/interp/command.h"
#include "platform/files/files.h"
#include "platform/files/session.h"
#include "platform/console/virtual_console.h"
#include "timing.h"

namespace {

// A file of size bytes (a few sizes, so that the byte total means something).
void WriteFile(const std::string& path, int size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  static const std::string filler(4096, 'z');
  if (size > 0 && write(fd, filler.data(), static_cast<std::size_t>(size)) < 0) std::perror("write");
  close(fd);
}

// count entries in folder, one in ten of them a folder when withFolders.
void FillFolder(const std::string& folder, int count, bool withFolders) {
  mkdir(folder.c_str(), 0755);
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/verslag-%06d", i);
    if (withFolders && i % 10 == 0) {
      mkdir((folder + name).c_str(), 0755);
    } else {
      WriteFile(folder + name + ".txt", i % 97);
    }
  }
}

// The contenders take turns, each keeping its best.
void BestInTurns(int rounds, const std::vector<std::function<void()>>& work, std::vector<double>& best) {
  best.assign(work.size(), 1e9);
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < work.size(); ++i) best[i] = std::min(best[i], Seconds(work[i]));
  }
}

int Remove(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

}  // namespace

int main() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zavro-bench-modes-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) return 1;
  std::string root = buffer.data();
  for (const char* folder : {"/c", "/c/Temp", "/c/AppData"}) mkdir((root + folder).c_str(), 0755);
  setenv("ZAVRO_DRIVES", ("C=" + root + "/c").c_str(), 1);
  setenv("ZAVRO_CODEPAGE", "850", 1);
  setenv("TMPDIR", (root + "/c/Temp").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/c/AppData").c_str(), 1);
  unsetenv("ZAVRO_LANG");

  // 100 folders of 1,000 files under "boom", and a flat folder of 100,000 entries.
  std::string tree = root + "/c/boom";
  mkdir(tree.c_str(), 0755);
  for (int i = 0; i < 100; ++i) FillFolder(tree + "/deel" + std::to_string(i), 1000, false);
  std::string flat = root + "/c/plat";
  FillFolder(flat, 100000, true);

  // Start-up up to the first key fills the program's state.
  if (chdir((root + "/c").c_str()) != 0) return 1;
  ReloadEnvironment();
  if (!StartToFirstPanel()) {
    std::printf("the program ended at start\n");
    return 1;
  }

  // 'g' with the cursor on "boom", which has the identity the panel's
  // listing gives it (without it 'g' refuses the entry and counts nothing);
  // a queued key lets the line go at once. Each count must show the whole
  // tree's total on the header row.
  const std::string boomLine = "05-01-2011 14:23        <DIR>       boom";
  std::string duOut = root + "/du.txt";
  std::vector<double> best;
  bool counted = true, measured = true;
  BestInTurns(3,
              {[&] {
                 state.currentLine = boomLine;
                 ReadFileIdentity(state.currentPath + "boom", state.currentIdentity);
                 VirtualQueueKeys("x");
                 FolderTotals();
                 counted = counted && VirtualRowText(1).find("100.000 bestand(en)") != std::string::npos;
                 VirtualReset(25);
               },
               [&] {
                 Shell("du -sb '" + tree + "' > '" + duOut + "'");
                 struct stat du;
                 measured = measured && stat(duOut.c_str(), &du) == 0 && du.st_size > 0;
               }},
              best);
  if (!counted || !measured) {
    std::printf("'g' on 100,000 files: %s did not count the tree; nothing was timed\n", counted ? "du -sb" : "'g'");
    return 1;
  }
  std::printf("'g' on 100,000 files %9.2f ms   du -sb %9.2f ms   g/du %5.2f (target 2.4)\n", best[0] * 1e3,
              best[1] * 1e3, best[0] / best[1]);

  // One pass of the panel in the flat folder: folders first, then unsorted.
  ChangeFolder("C:\\plat");
  state.currentPath = "C:\\plat\\";
  bool listedBoth = true;
  BestInTurns(3,
              {[&] {
                 state.sortOption = "/og";
                 DrawPanel();
                 listedBoth = listedBoth && CountListingLines() == 100001;  // with ".."
               },
               [&] {
                 state.sortOption = "";
                 DrawPanel();
                 listedBoth = listedBoth && CountListingLines() == 100001;
               }},
              best);
  if (!listedBoth) {
    std::printf("pass of 100,000 entries: a pass did not list the folder whole; nothing was timed\n");
    return 1;
  }
  std::printf("pass of 100,000 entries: folders first %9.2f ms   unsorted %9.2f ms   ratio %5.2f (target 1.3)\n",
              best[0] * 1e3, best[1] * 1e3, best[0] / best[1]);

  // The share of dir in both: the folders' and the files' dir against the one
  // dir of the unsorted pass, each into nul.
  bool ran = true;
  BestInTurns(3,
              {[&] {
                 ran = RunCommand("dir /ad \"C:\\plat\\\" > nul") == 0 && ran;
                 ran = RunCommand("dir /a-d \"C:\\plat\\\" > nul") == 0 && ran;
               },
               [&] { ran = RunCommand("dir /a \"C:\\plat\\\" > nul") == 0 && ran; }},
              best);
  if (!ran) {
    std::printf("  of which dir: a dir failed; nothing was timed\n");
    return 1;
  }
  std::printf("  of which dir: /ad and /a-d %9.2f ms   /a %9.2f ms   ratio %5.2f\n", best[0] * 1e3, best[1] * 1e3,
              best[0] / best[1]);

  ReleaseSlot();
  if (chdir("/") != 0) return 1;
  nftw(root.c_str(), Remove, 16, FTW_DEPTH | FTW_PHYS);
  return 0;
}
