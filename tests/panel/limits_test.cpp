// The panel's fixed limits say so when a key meets them: a mark beyond the
// selection's flags, a folder beyond the system's path limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "app/state.h"
#include "panel_screen.h"
#include "platform/console/virtual_console.h"
#include "support/harness.h"

namespace {

// 100,001 lines: "..", 99,999 files and "zz-laatste". Lines up to 99,999
// take a mark; Space on the last one rings and says why, marking nothing.
TEST(Limits, SpaceBeyondTheSelectionsFlagsRingsAndSaysSo) {
#ifdef _WIN32
  GTEST_SKIP() << "100,000 files take minutes to make and list under Wine";
#else
  Sandbox box;
  ManyNames(box, "c/groot", 99999);
  box.File("c/groot/zz-laatste");
  box.Run({"C:\\groot"}, "{End}{Up}{Up}{Space}{Down}{Down}{Space}");
  EXPECT_EQ(state.cursorRow + state.scrollOffset, 100001);
  EXPECT_EQ(state.selectionFlags[99999], 1);
  EXPECT_EQ(VirtualBellCount(), 1);
  EXPECT_EQ(ScreenRow(1), std::string("Alleen de eerste 99.999 regels van een lijst kunnen worden geselecteerd.")
                              .append(80 - 72, ' '));
#endif
}

// A chain of folders of 255-byte names: the one whose path passes the
// system's limit is not entered, and the header row says why; the one
// before it is.
TEST(Limits, AFolderBeyondThePathLimitIsNotEnteredAndSaysWhy) {
#ifdef _WIN32
  GTEST_SKIP() << "the limit is POSIX PATH_MAX; Windows paths go through the long form";
#else
  Sandbox box;
  std::string start = "C:";
  int fd = open(box.Path("c").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::string posix = box.Path("c");
  // Two levels beyond the limit; the start is where the next level is the
  // last within it.
  while (fd >= 0 && posix.size() < PATH_MAX + 256) {
    std::string name = std::string(252, 'd') + std::to_string(100 + posix.size() / 256);
    mkdirat(fd, name.c_str(), 0755);
    int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    fd = next;
    posix += "/" + name;
    if (posix.size() + 256 < PATH_MAX) start += "\\" + name;
  }
  close(fd);
  int depth = 0;
  for (char c : start) depth += c == '\\';
  box.Run({start}, "{Down}{Enter}{Down}{Enter}");
  EXPECT_EQ(state.folderDepth, depth + 1);
  EXPECT_EQ(VirtualBellCount(), 1);
  EXPECT_EQ(ScreenRow(1), std::string("Map te diep om te openen: het pad wordt langer dan 4095 bytes.").append(80 - 62, ' '));
#endif
}

}  // namespace
