// What a copy keeps of a file: every byte, on each way the data can go
// (in the kernel, read and written, onto and from another file system), the
// holes of a sparse file, blocks shared with the source where the file
// system can clone, and, run as root, the owner and group; and what a move
// does with a file that grows while it is copied.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#endif

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "interp/builtin_check.h"
#include "platform/interp/command.h"
#include "platform/interp/progress.h"

namespace {

#ifdef _WIN32
const char* const WINDOWS_SKIP = "the data copy's ways and what they keep (holes, clones, owners, mounts) are Linux's; the Windows copy is tested by its own suite";

TEST(FileData, ASparseFileStaysSparse) { GTEST_SKIP() << WINDOWS_SKIP; }
TEST(FileData, EveryFileOfATreeArrivesWholeOnEveryWay) { GTEST_SKIP() << WINDOWS_SKIP; }
TEST(FileData, AFileThatGrowsWhileItIsMovedStays) { GTEST_SKIP() << WINDOWS_SKIP; }
TEST(FileData, RootsCopiesKeepTheOwner) { GTEST_SKIP() << WINDOWS_SKIP; }
TEST(FileData, ACloneWhereTheFileSystemCanShareBlocks) { GTEST_SKIP() << WINDOWS_SKIP; }
#else

constexpr off_t SPARSE_SIZE = off_t{64} << 20;

// A 64 MiB file with three short runs of data and holes between them.
bool MakeSparse(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool made = ftruncate(fd, SPARSE_SIZE) == 0 && pwrite(fd, "begin", 5, 0) == 5 &&
              pwrite(fd, "midden", 6, SPARSE_SIZE / 2) == 6 && pwrite(fd, "eind", 4, SPARSE_SIZE - 4) == 4;
  close(fd);
  return made;
}

std::string At(const std::string& path, off_t offset, std::size_t length) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::string text(length, '\0');
  ssize_t got = fd < 0 ? -1 : pread(fd, text.data(), length, offset);
  if (fd >= 0) close(fd);
  return got < 0 ? "" : text.substr(0, static_cast<std::size_t>(got));
}

off_t Allocated(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_blocks * 512 : -1;
}

// A sparse file copied, on one file system and onto another, keeps its
// holes: the copy takes about the blocks the source takes, not its length.
TEST(FileData, ASparseFileStaysSparse) {
  CommandSandbox box;
  VirtualReset(25);
  ASSERT_TRUE(MakeSparse(box.Path("c/schijf.img")));
  if (Allocated(box.Path("c/schijf.img")) >= SPARSE_SIZE / 2) GTEST_SKIP() << "this file system makes no holes";
  auto expectSparseCopy = [&](const std::string& copy) {
    EXPECT_EQ(At(copy, 0, 5), "begin");
    EXPECT_EQ(At(copy, SPARSE_SIZE / 2, 6), "midden");
    EXPECT_EQ(At(copy, SPARSE_SIZE - 4, 10), "eind");
    EXPECT_EQ(At(copy, 4096, 8), std::string(8, '\0'));
    EXPECT_LE(Allocated(copy), Allocated(box.Path("c/schijf.img")) + (off_t{1} << 20)) << copy;
  };
  RunCommand(R"(copy "schijf.img" "kopie.img">nul)");
  expectSparseCopy(box.Path("c/kopie.img"));
  std::string report = Reported(RunWithOwnMounts, [&] {
    if (!MountTmpfs(box.Path("d"), "16m")) return Report("no tmpfs\n");
    RunCommand(R"(copy "schijf.img" "D:\">nul)");
    Report(At(box.Path("d/schijf.img"), SPARSE_SIZE - 4, 10) + " " +
           (Allocated(box.Path("d/schijf.img")) < (off_t{4} << 20) ? "sparse" : "filled") + "\n");
  });
  if (report != "skip") {
    EXPECT_EQ(report, "eind sparse\n");
  }
  EXPECT_EQ(ScreenText(), "");
}

// Bytes that differ from place to place, so that a piece copied twice, left
// out or put at the wrong place shows.
std::string Pattern(std::size_t size, int seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 4093 + seed * 17) & 0xff);
  return bytes;
}

// A tree whose files take every way through the data copy, copied on one
// file system (in the kernel), onto another and back (read and written):
// each copy is whole, also after the job has found that the two file
// systems can neither clone nor copy in the kernel and stopped asking.
TEST(FileData, EveryFileOfATreeArrivesWholeOnEveryWay) {
  CommandSandbox box;
  const std::size_t sizes[] = {0, 1, 4097, (std::size_t{1} << 18) + 5, (std::size_t{9} << 20) + 11};
  std::vector<std::string> names;
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    names.push_back("W/f" + std::to_string(i));
    box.Write("c/" + names.back(), Pattern(sizes[i], static_cast<int>(i)));
  }
  std::string report = Reported(RunWithOwnMounts, [&] {
    if (!MountTmpfs(box.Path("d"), "64m")) return Report("no tmpfs\n");
    VirtualReset(25);
    RunCommand(R"(xcopy "W" "K" /e /i /q /h /r /k /y>nul)");
    RunCommand(R"(xcopy "W" "D:\W" /e /i /q /h /r /k /y>nul)");
    RunCommand(R"(xcopy "D:\W" "T" /e /i /q /h /r /k /y>nul)");
    for (const char* copy : {"c/K", "d/W", "c/T"}) {
      for (std::size_t i = 0; i < names.size(); ++i) {
        std::string path = std::string(copy) + "/f" + std::to_string(i);
        if (box.Read(path) != Pattern(sizes[i], static_cast<int>(i))) Report(path + " differs\n");
      }
    }
    Report(ScreenText());
  });
  if (report == "skip") GTEST_SKIP() << "mount namespaces are refused here";
  EXPECT_EQ(report, "");
}

// A file written to while a move copies it is not the file copied: it stays
// at its source, whole with what was written, and its copy goes.
std::string growing;
int reports = 0;

void AppendDuringTheCopy(int) {
  // The first report comes before the file is opened, the second after
  // its first piece.
  if (++reports != 2) return;
  int fd = open(growing.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0 || write(fd, "+record", 7) != 7) Report("not appended\n");
  if (fd >= 0) close(fd);
}

TEST(FileData, AFileThatGrowsWhileItIsMovedStays) {
  CommandSandbox box;
  std::string content = Pattern(std::size_t{1} << 20, 3);
  box.Write("c/groeit.log", content);
  std::string report = Reported(RunWithOwnMounts, [&] {
    if (!MountTmpfs(box.Path("d"), "16m")) return Report("no tmpfs\n");
    VirtualReset(25);
    growing = box.Path("c/groeit.log");
    reports = 0;
    ShowWorkProgress(0);
    workReportHook = AppendDuringTheCopy;
    RunCommand(R"(move "groeit.log" "D:\">nul)");
    workReportHook = nullptr;
    ShowWorkProgress(-1);
    Report(ScreenText() + (box.Read("c/groeit.log") == content + "+record" ? "source grown\n" : "source wrong\n") +
           (box.Exists("d/groeit.log") ? "copy stays\n" : "no copy\n"));
  });
  if (report == "skip") GTEST_SKIP() << "mount namespaces are refused here";
  EXPECT_EQ(report,
            "C:\\groeit.log - gewijzigd tijdens het verplaatsen; het bestand blijft staan.\n"
            "source grown\nno copy\n");
}

// Run as root, copies keep their owner and group (a file of user nobody
// stays nobody's), also in a copied tree and a moved one.
TEST(FileData, RootsCopiesKeepTheOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  CommandSandbox box;
  VirtualReset(25);
  MakeFixture(box, {"c/van.txt=n", "c/W/a=1", "c/W/sub/b=2", "c/W/link->a"});
  for (const char* relative : {"c/van.txt", "c/W", "c/W/a", "c/W/sub", "c/W/sub/b", "c/W/link"}) {
    ASSERT_EQ(lchown(box.Path(relative).c_str(), OTHER_USER, OTHER_USER), 0);
  }
  RunCommand(R"(copy "van.txt" "D:\">nul)");
  RunCommand(R"(xcopy "W" "D:\W" /e /i /q /h /r /k /y>nul)");
  std::string owners;
  for (const char* relative : {"d/van.txt", "d/W", "d/W/a", "d/W/sub", "d/W/sub/b", "d/W/link"}) {
    struct stat st;
    if (lstat(box.Path(relative).c_str(), &st) != 0) {
      owners += std::string(relative) + " missing\n";
    } else if (st.st_uid != OTHER_USER || st.st_gid != OTHER_USER) {
      owners += std::string(relative) + " " + std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + "\n";
    }
  }
  EXPECT_EQ(owners, "");
  EXPECT_EQ(ScreenText(), "");
}

// Where the file system shares blocks (btrfs), the copy is a clone: its
// extents are marked shared.
TEST(FileData, ACloneWhereTheFileSystemCanShareBlocks) {
  if (system("command -v mkfs.btrfs >/dev/null 2>&1") != 0) GTEST_SKIP() << "mkfs.btrfs is not installed";
  CommandSandbox box;
  VirtualReset(25);
  std::string image = box.Path("btrfs.img");
  std::string report = Reported(RunWithOwnMounts, [&] {
    int fd = open(image.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    bool sized = fd >= 0 && ftruncate(fd, off_t{160} << 20) == 0;
    if (fd >= 0) close(fd);
    std::string make = "mkfs.btrfs -q -f '" + image + "' >/dev/null 2>&1 && mount -o loop '" + image + "' '" +
                       box.Path("d") + "' 2>/dev/null";
    if (!sized || system(make.c_str()) != 0) return Report("no btrfs\n");
    box.Write("d/bron.bin", std::string(1 << 20, 'x'));
    if (chdir(box.Path("d").c_str()) != 0) return Report("no folder\n");
    RunCommand(R"(copy "D:\bron.bin" "D:\kloon.bin">nul)");
    int copy = open(box.Path("d/kloon.bin").c_str(), O_RDONLY | O_CLOEXEC);
    alignas(struct fiemap) char buffer[sizeof(struct fiemap) + 4 * sizeof(struct fiemap_extent)] = {};
    auto* map = reinterpret_cast<struct fiemap*>(buffer);
    map->fm_length = FIEMAP_MAX_OFFSET;
    map->fm_flags = FIEMAP_FLAG_SYNC;
    map->fm_extent_count = 4;
    bool shared = copy >= 0 && ioctl(copy, FS_IOC_FIEMAP, map) == 0 && map->fm_mapped_extents > 0 &&
                  (map->fm_extents[0].fe_flags & FIEMAP_EXTENT_SHARED);
    if (copy >= 0) close(copy);
    Report(std::string(box.Read("d/kloon.bin") == std::string(1 << 20, 'x') ? "whole" : "wrong") +
           (shared ? " shared\n" : " not shared\n"));
    if (chdir("/") == 0) umount2(box.Path("d").c_str(), MNT_DETACH);
  });
  if (report == "skip" || report == "no btrfs\n") GTEST_SKIP() << "no btrfs file system can be made here";
  EXPECT_EQ(report, "whole shared\n");
}

#endif

}  // namespace
