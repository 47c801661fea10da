// dir against its floor: generated folders of 1,000, 10,000 and 100,000
// entries, each listed by `dir /a "FOLDER" > file` through RunCommand, by
// `ls -la`, and by a bare walk that stats every entry; then `dir /s/a` of a
// 100,000-file tree against `du -sb`. Best of several runs each. The same
// dir into nul shows the listing apart from writing its file, which on ext4
// includes the flush that follows truncating a file and writing it again.
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/interp/command.h"
#include "platform/files/files.h"
#include "timing.h"

namespace {

// The machine is shared: the contenders take turns, and each keeps its best.
void BestOfRounds(int rounds, const std::function<void()>* work, double* best, int count) {
  for (int i = 0; i < count; ++i) best[i] = 1e9;
  for (int round = 0; round < rounds; ++round) {
    for (int i = 0; i < count; ++i) best[i] = std::min(best[i], Seconds(work[i]));
  }
}

void MakeFiles(const std::string& folder, int count) {
  mkdir(folder.c_str(), 0777);
  for (int i = 0; i < count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "/file-%06d.dat", i);
    int fd = open((folder + name).c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd >= 0) {
      if (i % 7 == 0 && write(fd, name, 10) < 0) std::perror("write");
      close(fd);
    }
  }
}

// The floor: one readdir pass and one fstatat per entry.
void StatWalk(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  int fd = dirfd(dir);
  long long total = 0;
  while (dirent* entry = readdir(dir)) {
    struct stat st;
    if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) total += st.st_size;
  }
  closedir(dir);
  if (total < 0) std::puts("");
}

int Remove(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

}  // namespace

int main() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/zavro-bench-dir-XXXXXX";
  std::string root = mkdtemp(pattern.data());
  setenv("ZAVRO_DRIVES", "C=/", 1);
  setenv("ZAVRO_CODEPAGE", "850", 1);
  ReloadEnvironment();
  std::string windowsRoot = "C:" + root;
  for (char& c : windowsRoot) c = c == '/' ? '\\' : c;
  std::string listing = windowsRoot + "\\listing.txt";
  std::string lsOut = root + "/ls.txt";

  std::printf("%-16s %11s %11s %11s %11s %9s %9s %9s\n", "folder", "dir>file", "dir>nul", "ls -la", "stat walk",
              "file/walk", "nul/walk", "dir/ls");
  for (int count : {1000, 10000, 100000}) {
    std::string folder = root + "/f" + std::to_string(count);
    MakeFiles(folder, count);
    int runs = count >= 100000 ? 7 : 15;
    std::string windowsFolder = windowsRoot + "\\f" + std::to_string(count);
    const std::function<void()> work[4] = {
        [&] { RunCommand("dir /a \"" + windowsFolder + "\" > \"" + listing + "\""); },
        [&] { RunCommand("dir /a \"" + windowsFolder + "\" > nul"); },
        [&] { Shell("ls -la '" + folder + "' > '" + lsOut + "'"); },
        [&] { StatWalk(folder); },
    };
    double best[4];
    BestOfRounds(runs, work, best, 4);
    double dir = best[0], toNul = best[1], ls = best[2], walk = best[3];
    std::printf("%-16s %9.2fms %9.2fms %9.2fms %9.2fms %9.2f %9.2f %9.2f\n", (std::to_string(count) + " entries").c_str(),
                dir * 1e3, toNul * 1e3, ls * 1e3, walk * 1e3, dir / walk, toNul / walk, dir / ls);
  }

  // A tree of 100 folders with 1,000 files each.
  std::string tree = root + "/tree";
  mkdir(tree.c_str(), 0777);
  for (int i = 0; i < 100; ++i) MakeFiles(tree + "/sub" + std::to_string(i), 1000);
  const std::function<void()> work[2] = {
      [&] { RunCommand("dir /s/a \"" + windowsRoot + "\\tree\" > \"" + listing + "\""); },
      [&] { Shell("du -sb '" + tree + "' > '" + lsOut + "'"); },
  };
  double best[2];
  BestOfRounds(5, work, best, 2);
  double dirS = best[0], du = best[1];
  std::printf("dir /s/a of 100,000 files %9.2fms, du -sb %9.2fms, dir/du %.2f\n", dirS * 1e3, du * 1e3, dirS / du);
  std::printf("targets: dir/walk <= 1.3 and dir/ls < 1; dir /s / du <= 1.2\n");

  nftw(root.c_str(), Remove, 16, FTW_DEPTH | FTW_PHYS);
  return 0;
}
