// Walks through whole trees (xcopy /e, move across file systems, rd /s,
// dir /s) where a path alone cannot reach: deeper than any path may be, past
// entries the user may not examine, and across other mounts. Cases that
// need a second file system or a user without root's rights run in a child
// (support/isolation.h) and report what the parent checks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <dirent.h>
#include <sys/mount.h>
#endif

#include <algorithm>

#include "interp/builtin_check.h"
#include "platform/interp/command.h"
#include "platform/interp/progress.h"
#include "platform/files/treecopy.h"

namespace {

#ifdef _WIN32
const char* const WINDOWS_SKIP = "these trees need what only Linux gives here: paths deeper than PATH_MAX through folder handles, mounts in a namespace, POSIX modes and users";

TEST(Trees, ATreeDeeperThanAnyPathIsCopiedCountedAndRemovedWhole) { GTEST_SKIP() << WINDOWS_SKIP; }
TEST(Trees, AnEntryThatCannotBeExaminedStopsTheJobAndAMoveKeepsItsSource) { GTEST_SKIP() << WINDOWS_SKIP; }
TEST(Trees, OtherMountsAreCopiedAndCountedButNeverRemovedThrough) { GTEST_SKIP() << WINDOWS_SKIP; }
TEST(Trees, AMoveAcrossFileSystemsKeepsASourceWrittenToMeanwhile) { GTEST_SKIP() << WINDOWS_SKIP; }
TEST(Trees, AFileChangedWhileItIsCopiedIsNotPutInPlace) { GTEST_SKIP() << WINDOWS_SKIP; }
TEST(Trees, ACopyNeverEntersItselfOrItsDestinationThroughAMount) { GTEST_SKIP() << WINDOWS_SKIP; }
TEST(Trees, ACountLeftShortLetsGoOfItsFolders) { GTEST_SKIP() << WINDOWS_SKIP; }
#else

// A chain of levels folders, each with a name nameLength bytes long and a
// file "f" holding its level: 20 levels of 250 bytes lie far deeper than
// any path (PATH_MAX) can name.
void MakeDeepTree(const CommandSandbox& box, const std::string& relative, int levels, std::size_t nameLength) {
  box.Folder(relative);
  int fd = open(box.Path(relative).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int level = 0; level < levels && fd >= 0; ++level) {
    std::string name = std::string(nameLength - 3, 'd') + std::to_string(100 + level);
    mkdirat(fd, name.c_str(), 0755);
    int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    fd = next;
    std::string content = std::to_string(level);
    int file = openat(fd, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (write(file, content.data(), content.size()) < 0) ADD_FAILURE() << "fixture not written";
    close(file);
  }
  close(fd);
}

// Folders, files and the files' contents below an open folder, however deep.
void Summarise(int fd, int& folders, int& files, std::vector<std::string>& contents) {
  DIR* dir = fdopendir(fd);
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      ++folders;
      Summarise(openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), folders, files, contents);
    } else {
      ++files;
      int file = openat(dirfd(dir), name.c_str(), O_RDONLY | O_CLOEXEC);
      char buffer[16];
      ssize_t got = read(file, buffer, sizeof buffer);
      close(file);
      contents.emplace_back(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
    }
  }
  closedir(dir);
}

std::string DeepSummary(const CommandSandbox& box, const std::string& relative) {
  int folders = 0, files = 0;
  std::vector<std::string> contents;
  Summarise(open(box.Path(relative).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), folders, files, contents);
  std::sort(contents.begin(), contents.end(),
            [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); });
  std::string summary = std::to_string(folders) + " folders, " + std::to_string(files) + " files:";
  for (const std::string& content : contents) summary += " " + content;
  return summary;
}

const char* const DEEP = "20 folders, 20 files: 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19";

TEST(Trees, ATreeDeeperThanAnyPathIsCopiedCountedAndRemovedWhole) {
  CommandSandbox box;
  VirtualReset(25);
  MakeDeepTree(box, "c/T", 20, 250);
  ASSERT_EQ(DeepSummary(box, "c/T"), DEEP);

  RunCommand(R"(xcopy "T" "D:\T" /e /i /q /h /r /k /y>%temp%\o)");
  EXPECT_EQ(box.Read("c/tmp/o"), "       20 bestand(en) gekopieerd.\r\n");
  EXPECT_EQ(DeepSummary(box, "d/T"), DEEP);

  RunCommand(R"-(dir /s "D:\T"|find "bestand(en)">%temp%\o)-");
  std::string counts = box.Read("c/tmp/o");
  EXPECT_EQ(counts.substr(counts.rfind("\r\n", counts.size() - 3) + 2),
            "              20 bestand(en)                        30 bytes\r\n");

  RunCommand(R"(rd /s /q "D:\T")");
  EXPECT_EQ(Snapshot(box, "d"), "");
  EXPECT_EQ(ScreenText(), "");

  std::string report = Reported(RunWithOwnMounts, [&] {
    if (!MountTmpfs(box.Path("d"), "1m")) return Report("no tmpfs\n");
    RunCommand(R"(move "T" "D:\T">%temp%\o)");
    Report(box.Read("c/tmp/o") + ScreenText() + DeepSummary(box, "d/T") + "\nC:\n" + Snapshot(box, "c"));
  });
  if (report == "skip") GTEST_SKIP() << "mount namespaces are refused here";
  EXPECT_EQ(report, "        1 map(pen) verplaatst.\r\n" + std::string(DEEP) + "\nC:\n");
}

// A folder its user may read but not search: the names show, the entries
// cannot be examined. Nothing of it may count as gone.
TEST(Trees, AnEntryThatCannotBeExaminedStopsTheJobAndAMoveKeepsItsSource) {
  CommandSandbox box;
  MakeFixture(box, {"c/W/a=1", "c/W/geheim/b=2", "c/W/z=3"});
  OpenToOtherUser(box, {"c/W"});
  chmod(box.Path("c/W/geheim").c_str(), 0644);
  std::string report = Reported(RunWithOwnMounts, [&] {
    if (!MountTmpfs(box.Path("d"), "1m")) return Report("no tmpfs\n");
    chmod(box.Path("d").c_str(), 0777);
    RunAsOtherUser([&] {
      VirtualReset(25);
      RunCommand(R"(move "W" "D:\W">C:\tmp\o)");  // the other user has a temp folder of its own
      RunCommand(R"(xcopy "W" "D:\X" /e /i /q /h /r /k /y>nul)");
      Report(box.Read("c/tmp/o") + ScreenText());
      return 0;
    });
    Report("D:\n" + Snapshot(box, "d") + "C:\n" + Snapshot(box, "c"));
  });
  if (report == "skip") GTEST_SKIP() << "needs root for another user and a mount namespace";
  EXPECT_EQ(report,
            "        0 map(pen) verplaatst.\r\n"
            "C:\\W\\geheim\\b - Toegang geweigerd.\n"
            "C:\\W\\geheim\\b - Toegang geweigerd.\n"
            "D:\nX/\nX/a=1\nX/geheim/\n"
            "C:\nW/\nW/a=1\nW/geheim/\nW/geheim/b=2\nW/z=3\n");
}

std::string SortedScreen() {
  std::vector<std::string> lines;
  std::string text = ScreenText();
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return SortedLines(lines);
}

// A copy and a count take in what other mounts in the tree hold; a removal
// stops at them, names them and leaves them whole. A folder mounted again
// on its own file system (a bind mount) is such a mount too.
TEST(Trees, OtherMountsAreCopiedAndCountedButNeverRemovedThrough) {
  CommandSandbox box;
  MakeFixture(box, {"c/W/a=1", "c/W/mnt/", "c/W/bind/", "c/elders/e=keep", "c/V/a=1", "c/V/mnt/", "c/L/a=1", "c/L/terug/"});
  std::string report = Reported(RunWithOwnMounts, [&] {
    if (!MountTmpfs(box.Path("c/W/mnt"), "1m") || !MountTmpfs(box.Path("c/V/mnt"), "1m") ||
        mount(box.Path("c/elders").c_str(), box.Path("c/W/bind").c_str(), nullptr, MS_BIND, nullptr) != 0) {
      return Report("no mounts\n");
    }
    box.Write("c/W/mnt/x", "op mount");
    box.Write("c/V/mnt/y", "op mount");
    VirtualReset(25);
    RunCommand(R"(xcopy "W" "D:\K" /e /i /q /h /r /k /y>nul)");
    RunCommand(R"(dir /s /b /a-d /on "W">%temp%\o)");
    Report(ScreenText() + box.Read("c/tmp/o") + "D:\n" + Snapshot(box, "d"));

    VirtualReset(25);
    RunCommand(R"(rd /s /q "W")");
    Report(SortedScreen() + "W:\n" + Snapshot(box, "c/W") + "elders:\n" + Snapshot(box, "c/elders"));

    // A mount that leads back up the tree ends the copy instead of filling the disk.
    if (mount(box.Path("c/L").c_str(), box.Path("c/L/terug").c_str(), nullptr, MS_BIND, nullptr) != 0) {
      return Report("no bind mount\n");
    }
    VirtualReset(25);
    RunCommand(R"(xcopy "L" "D:\L" /e /i /q /h /r /k /y>nul)");
    RunCommand(R"(rd /s /q "L")");
    Report(ScreenText() + "D:\n" + Snapshot(box, "d/L") + "L:\n" + Snapshot(box, "c/L"));

    if (!MountTmpfs(box.Path("d"), "1m")) return Report("no tmpfs\n");
    VirtualReset(25);
    RunCommand(R"(move "V" "D:\V">%temp%\o)");
    Report(box.Read("c/tmp/o") + ScreenText() + "D:\n" + Snapshot(box, "d") + "V:\n" + Snapshot(box, "c/V"));
  });
  if (report == "skip") GTEST_SKIP() << "mount namespaces are refused here";
  EXPECT_EQ(report,
            "C:\\W\\a\r\nC:\\W\\bind\\e\r\nC:\\W\\mnt\\x\r\n"
            "D:\nK/\nK/a=1\nK/bind/\nK/bind/e=keep\nK/mnt/\nK/mnt/x=op mount\n"
            "C:\\W\\bind - Hier is een ander volume gekoppeld; de map blijft staan.\n"
            "C:\\W\\mnt - Hier is een ander volume gekoppeld; de map blijft staan.\n"
            "W:\nbind/\nbind/e=keep\nmnt/\nmnt/x=op mount\nelders:\ne=keep\n"
            "C:\\L\\terug - Kan geen cyclische kopie uitvoeren.\n"
            "C:\\L\\terug - Hier is een ander volume gekoppeld; de map blijft staan.\n"
            "D:\na=1\nL:\nterug/\nterug/terug/\n"
            "        0 map(pen) verplaatst.\r\n"
            "C:\\V\\mnt - Hier is een ander volume gekoppeld; de map blijft staan.\n"
            "D:\nV/\nV/a=1\nV/mnt/\nV/mnt/y=op mount\nV:\nmnt/\nmnt/y=op mount\n");
}

// What a writer does between a move's copy and the removal of its source:
// one more record in a log, and a file that was not there when the folder
// was read.
std::string writerLog;
std::string writerNew;

void WriterAppends() {
  int fd = open(writerLog.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd >= 0 && write(fd, "+record", 7) != 7) ADD_FAILURE() << "record not written";
  if (fd >= 0) close(fd);
  if (writerNew.empty()) return;
  fd = open(writerNew.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0 && write(fd, "nieuw", 5) != 5) ADD_FAILURE() << "new file not written";
  if (fd >= 0) close(fd);
}

// What a writer does to the file being copied, between the copy of its data
// and the copy's naming: cut it short, write in place (a new time), append,
// or put another file under its name.
std::string changedPath;
std::string changeKind;

void WriterChangesTheSource(const std::string& sourcePath) {
  if (sourcePath != changedPath) return;
  if (changeKind == "cut") {
    if (truncate(changedPath.c_str(), 2) != 0) ADD_FAILURE() << "not cut";
  } else if (changeKind == "rewritten") {
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000000, 0}};
    if (utimensat(AT_FDCWD, changedPath.c_str(), times, 0) != 0) ADD_FAILURE() << "time not set";
  } else if (changeKind == "grown") {
    WriterAppends();
  } else if (changeKind == "replaced") {
    std::string other = changedPath + ".new";
    int fd = open(other.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 || write(fd, "r1r2r3", 6) != 6) ADD_FAILURE() << "replacement not written";
    if (fd >= 0) close(fd);
    if (rename(other.c_str(), changedPath.c_str()) != 0) ADD_FAILURE() << "not replaced";
  }
}

// A move across file systems removes only what it copied as it was: a file
// written to since (or while it was copied) stays with the folders holding
// it, its copy goes, and the move fails and says so; the rest arrives whole.
TEST(Trees, AMoveAcrossFileSystemsKeepsASourceWrittenToMeanwhile) {
  CommandSandbox box;
  MakeFixture(box, {"c/log.txt=r1", "c/W/a=1", "c/W/sub/log=r1", "c/W/z=3"});
  ASSERT_EQ(link(box.Path("c/W/a").c_str(), box.Path("c/W/twee").c_str()), 0);  // a second name is no change
  std::string report = Reported(RunWithOwnMounts, [&] {
    if (!MountTmpfs(box.Path("d"), "1m")) return Report("no tmpfs\n");
    builtinFaults.beforeSourceRemoved = WriterAppends;
    VirtualReset(25);
    writerLog = box.Path("c/log.txt");
    RunCommand(R"(move "log.txt" "D:\">%temp%\o)");
    Report(box.Read("c/tmp/o") + ScreenText());
    VirtualReset(25);
    writerLog = box.Path("c/W/sub/log");
    writerNew = box.Path("c/W/nieuw");
    RunCommand(R"(move "W" "D:\W">%temp%\o)");
    Report(box.Read("c/tmp/o") + SortedScreen() + "D:\n" + Snapshot(box, "d") + "C:\n" + Snapshot(box, "c"));
    // Written to while it was copied: its copy never takes its name, and
    // the move says so once.
    builtinFaults = BuiltinFaults();
    builtinFaults.afterFileData = WriterChangesTheSource;
    changeKind = "grown";
    changedPath = writerLog = box.Path("c/log.txt");
    writerNew.clear();
    VirtualReset(25);
    RunCommand(R"(move "log.txt" "D:\">%temp%\o)");
    Report(box.Read("c/tmp/o") + ScreenText() + (box.Exists("d/log.txt") ? "copied\n" : "not copied\n"));
  });
  if (report == "skip") GTEST_SKIP() << "mount namespaces are refused here";
  EXPECT_EQ(report,
            "        0 bestand(en) verplaatst.\r\n"
            "C:\\log.txt - gewijzigd tijdens het verplaatsen; het bestand blijft staan.\n"
            "        0 map(pen) verplaatst.\r\n"
            "C:\\W\\nieuw - gewijzigd tijdens het verplaatsen; het bestand blijft staan.\n"
            "C:\\W\\sub\\log - gewijzigd tijdens het verplaatsen; het bestand blijft staan.\n"
            "D:\nW/\nW/a=1\nW/sub/\nW/twee=1\nW/z=3\n"
            "C:\nW/\nW/nieuw=nieuw\nW/sub/\nW/sub/log=r1+record\nlog.txt=r1+record\n"
            "        0 bestand(en) verplaatst.\r\n"
            "C:\\log.txt - gewijzigd tijdens het verplaatsen; het bestand blijft staan.\n"
            "not copied\n");
}

// A copy of a file that changed while it was copied equals neither version:
// it is not put in place (an older copy there stays as it was), the file is
// named, and the rest of the tree is copied.
TEST(Trees, AFileChangedWhileItIsCopiedIsNotPutInPlace) {
  for (const char* kind : {"cut", "rewritten", "grown", "replaced"}) {
    SCOPED_TRACE(kind);
    CommandSandbox box;
    MakeFixture(box, {"c/W/a=1", "c/W/log=r1r2r3", "c/W/z=3", "c/log.txt=r1r2r3", "d/log.txt=oud"});
    builtinFaults.afterFileData = WriterChangesTheSource;
    changeKind = kind;
    writerLog = box.Path("c/W/log");
    writerNew.clear();
    changedPath = box.Path("c/W/log");
    VirtualReset(25);
    RunCommand(R"(xcopy "W" "D:\W" /e /i /q /h /r /k /y>%temp%\o)");
    EXPECT_EQ(box.Read("c/tmp/o"), "        2 bestand(en) gekopieerd.\r\n");
    changedPath = box.Path("c/log.txt");
    writerLog = changedPath;
    RunCommand(R"(copy /y "log.txt" "D:\">nul)");
    EXPECT_EQ(ScreenText(), "C:\\W\\log - gewijzigd tijdens het kopiëren.\n"
                            "C:\\log.txt - gewijzigd tijdens het kopiëren.\n");
    EXPECT_EQ(Snapshot(box, "d"), "W/\nW/a=1\nW/z=3\nlog.txt=oud\n");
    builtinFaults = BuiltinFaults();
  }

}

TEST(Trees, ACopyNeverEntersItselfOrItsDestinationThroughAMount) {
  CommandSandbox box;
  MakeFixture(box, {"c/T/f=1", "c/T/z.loop/g=2", "c/T/z.loop/b/", "c/M/"});
  std::string report = Reported(RunWithOwnMounts, [&] {
    if (mount(box.Path("c/T").c_str(), box.Path("c/T/z.loop/b").c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(box.Path("c/T").c_str(), box.Path("c/M").c_str(), nullptr, MS_BIND, nullptr) != 0) {
      return Report("no bind mount\n");
    }
    VirtualReset(25);
    RunCommand(R"(xcopy "T" "M\kopie" /e /i /q /h /r /k /y>%temp%\o)");
    // Snapshot would walk the loop itself: only the names are looked at.
    Report(box.Read("c/tmp/o") + ScreenText() + (box.Exists("c/M/kopie") ? "made\n" : "nothing made\n"));
    VirtualReset(25);
    RunCommand(R"-(xcopy "T\z.loop" "T\z.loop(Kopie)" /e /i /q /h /r /k /y>%temp%\o)-");
    Report(box.Read("c/tmp/o") + ScreenText() + "Kopie:\n" + Snapshot(box, "c/T/z.loop(Kopie)"));
  });
  if (report == "skip") GTEST_SKIP() << "mount namespaces are refused here";
  EXPECT_EQ(report,
            "        0 bestand(en) gekopieerd.\r\n"
            "Kan geen cyclische kopie uitvoeren.\n"
            "nothing made\n"
            "        2 bestand(en) gekopieerd.\r\n"
            "C:\\T\\z.loop\\b\\z.loop - Kan geen cyclische kopie uitvoeren.\n"
            "C:\\T\\z.loop\\b\\z.loop(Kopie) - Kan geen cyclische kopie uitvoeren.\n"
            "Kopie:\nb/\nb/f=1\ng=2\n");
}

// The descriptors of this process that name a folder at or below path.
int FoldersOpenUnder(const std::string& path) {
  int open = 0;
  DIR* fds = opendir("/proc/self/fd");
  while (dirent* entry = fds ? readdir(fds) : nullptr) {
    char target[4096];
    std::string link = std::string("/proc/self/fd/") + entry->d_name;
    ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) continue;
    std::string named(target, static_cast<std::size_t>(length));
    if (named == path || named.starts_with(path + "/")) ++open;
  }
  if (fds) closedir(fds);
  return open;
}

// The count beside a copy, left short when the copy fails at its first
// file, holds no folder of the tree open once the command line is done: a
// stick that was copied from can be unmounted.
TEST(Trees, ACountLeftShortLetsGoOfItsFolders) {
  CommandSandbox box;
  MakeFixture(box, {"c/W/a/f=1", "c/K/a/f/"});  // a folder where the first copy would go
  for (int i = 0; i < 300; ++i) box.Write("c/W/b/c/d/f" + std::to_string(i), "x");
  VirtualReset(25);
  ShowWorkProgress(0);
  RunCommand(R"(xcopy "W" "K" /e /i /q /h /r /k /y>nul)");
  ShowWorkProgress(-1);
  EXPECT_NE(ScreenText(), "");
  EXPECT_FALSE(box.Exists("c/K/b"));
  EXPECT_EQ(FoldersOpenUnder(box.Path("c/W")), 0);
}

#endif

}  // namespace
