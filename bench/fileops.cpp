// The file commands against their references on a folder of 10,000 small
// files: 'k' "2" (xcopy of the whole tree through the interpreter) next to
// `cp -a` of the same folder, 'd' of the copy (rd /s /q) next to `rm -rf`,
// and 'g' next to `du -sb`; then 'k' "2" of a 256 MiB file next to `cp -a`
// and of a 2 GiB sparse file next to `cp` (the copy must stay sparse).
// Best of several rounds, the contenders taking turns.
//
//     build/bench-fileops
#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/state.h"
#include "app/zavro.h"
#include "fileops/fileops.h"
#include "panel/totals.h"
#include "platform/files/files.h"
#include "platform/files/session.h"
#include "platform/console/virtual_console.h"
#include "timing.h"

namespace {

constexpr int FILES = 10000;

void WriteFile(const std::string& path, int size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  static const std::string filler(4096, 'z');
  if (size > 0 && write(fd, filler.data(), static_cast<std::size_t>(size)) < 0) std::perror("write");
  close(fd);
}

// 10,000 files of a few hundred bytes, in a hundred subfolders.
void FillTree(const std::string& folder) {
  mkdir(folder.c_str(), 0755);
  for (int i = 0; i < FILES; ++i) {
    std::string sub = folder + "/deel" + std::to_string(i / 100);
    if (i % 100 == 0) mkdir(sub.c_str(), 0755);
    char name[32];
    std::snprintf(name, sizeof name, "/verslag-%05d.txt", i);
    WriteFile(sub + name, 100 + i % 400);
  }
}

// A panel line for a folder or a file, its name at column 37.
std::string FolderLine(const std::string& name) { return "05-01-2011 14:23        <DIR>       " + name; }
std::string FileLine(const std::string& name) { return "05-01-2011 14:23" + std::string(20, ' ') + name; }

// One command routine with the answer key it reads.
void RunWithKey(void (*routine)(), const std::string& entry, const char* key, bool folder = true) {
  state.currentLine = folder ? FolderLine(entry) : FileLine(entry);
  // The entry as the panel would have listed it: a command acts only on the
  // entry it saw.
  ReadFileIdentity(state.currentPath + entry, state.currentIdentity);
  VirtualReset(25);
  VirtualQueueKeys(key);
  routine();
}

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

int Remove(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

off_t Allocated(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 ? info.st_blocks * 512 : -1;
}

// 'k' "2" of one file next to the shell's command on it; the copies are
// removed after each run.
void CompareFileCopy(const std::string& bank, const std::string& name, const std::string& copyName,
                     const char* reference, const char* label, double target) {
  double ours = 1e9, theirs = 1e9;
  off_t ourBlocks = 0, theirBlocks = 0;
  for (int round = 0; round < 3; ++round) {
    ours = std::min(ours, Seconds([&] { RunWithKey(CopyCommand, name, "2", false); }));
    ourBlocks = Allocated(bank + "/" + copyName);
    std::remove((bank + "/" + copyName).c_str());
    theirs = std::min(theirs, Seconds([&] { Shell(std::string(reference) + " '" + bank + "/" + name + "' '" + bank + "/ref'"); }));
    theirBlocks = Allocated(bank + "/ref");
    std::remove((bank + "/ref").c_str());
  }
  std::printf("'k' \"2\" of %-12s %9.2f ms   %-6s %9.2f ms   ratio %5.2f (target %.2f)   blocks %lld MiB vs %lld MiB\n",
              label, ours * 1e3, reference, theirs * 1e3, ours / theirs, target,
              static_cast<long long>(ourBlocks >> 20), static_cast<long long>(theirBlocks >> 20));
}

}  // namespace

int main() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zavro-bench-fileops-XXXXXX";
  std::string root = pattern;
  if (!mkdtemp(root.data())) return 1;
  for (const char* folder : {"/c", "/c/Temp", "/c/AppData", "/c/bank"}) mkdir((root + folder).c_str(), 0755);
  setenv("ZAVRO_DRIVES", ("C=" + root + "/c").c_str(), 1);
  setenv("ZAVRO_CODEPAGE", "850", 1);
  setenv("TMPDIR", (root + "/c/Temp").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/c/AppData").c_str(), 1);
  unsetenv("ZAVRO_LANG");
  std::string bank = root + "/c/bank";
  FillTree(bank + "/veel");

  if (chdir(bank.c_str()) != 0) return 1;
  ReloadEnvironment();
  if (!StartToFirstPanel()) {
    std::printf("the program ended at start\n");
    return 1;
  }
  ChangeFolder("C:\\bank");
  state.currentPath = "C:\\bank\\";

  double copy = 1e9, cp = 1e9, remove = 1e9, rm = 1e9;
  for (int round = 0; round < 3; ++round) {
    copy = std::min(copy, Seconds([] { RunWithKey(CopyCommand, "veel", "2"); }));
    if (!Exists(bank + "/veel(Kopie)/deel99/verslag-09999.txt")) std::printf("the copy is not whole\n");
    remove = std::min(remove, Seconds([] { RunWithKey(DeleteCommand, "veel(Kopie)", "j"); }));
    if (Exists(bank + "/veel(Kopie)")) std::printf("the copy is still there\n");
    cp = std::min(cp, Seconds([&] { Shell("cp -a '" + bank + "/veel' '" + bank + "/kopie'"); }));
    rm = std::min(rm, Seconds([&] { Shell("rm -rf '" + bank + "/kopie'"); }));
  }
  std::printf("'k' \"2\" of 10,000 files %9.2f ms   cp -a %9.2f ms   k/cp %5.2f (target 1.3)\n", copy * 1e3,
              cp * 1e3, copy / cp);
  std::printf("'d' of 10,000 files      %9.2f ms   rm -rf %8.2f ms   d/rm %5.2f (target 1.3)\n", remove * 1e3,
              rm * 1e3, remove / rm);

  double totals = 1e9, du = 1e9;
  for (int round = 0; round < 3; ++round) {
    totals = std::min(totals, Seconds([] { RunWithKey(FolderTotals, "veel", "x"); }));
    du = std::min(du, Seconds([&] { Shell("du -sb '" + bank + "/veel' >/dev/null"); }));
  }
  std::printf("'g' of 10,000 files      %9.2f ms   du -sb %8.2f ms   g/du %5.2f (target 1.5)\n", totals * 1e3,
              du * 1e3, totals / du);

  WriteFile(bank + "/groot.bin", 0);
  Shell("head -c 268435456 /dev/urandom > '" + bank + "/groot.bin'");
  CompareFileCopy(bank, "groot.bin", "groot(Kopie).bin", "cp -a", "256 MiB", 1.05);
  std::remove((bank + "/groot.bin").c_str());
  Shell("truncate -s 2G '" + bank + "/schijf.img' && printf begin | dd of='" + bank +
        "/schijf.img' conv=notrunc status=none && printf eind | dd of='" + bank +
        "/schijf.img' bs=1 seek=2147483000 conv=notrunc status=none");
  CompareFileCopy(bank, "schijf.img", "schijf(Kopie).img", "cp", "2 GiB sparse", 2.0);
  std::remove((bank + "/schijf.img").c_str());

  ReleaseSlot();
  if (chdir("/") != 0) return 1;
  nftw(root.c_str(), Remove, 16, FTW_DEPTH | FTW_PHYS);
  return 0;
}
