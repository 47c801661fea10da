// ZAVRO_TRASH=1: 'd' moves entries into the user's trash, laid out as the
// desktop's tools read it (files/ and info/NAME.trashinfo), in the home
// trash or, on another file system, that file system's own; nothing leaves
// its file system, and the tools put the entries back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <regex>
#include <string>
#include <vector>

#include "fileops/fileops_rig.h"
#include "panel/panel_screen.h"
#include "support/harness.h"
#include "support/isolation.h"

namespace {

// The setting and a home trash inside the sandbox, for the life of a test.
struct TrashOn {
  explicit TrashOn(const Sandbox& box) {
    setenv("ZAVRO_TRASH", "1", 1);
    setenv("XDG_DATA_HOME", box.Path("c/home/.local/share").c_str(), 1);
  }
  ~TrashOn() {
    unsetenv("ZAVRO_TRASH");
    unsetenv("XDG_DATA_HOME");
  }
};

bool Installed(const std::string& program) {
  return !ShellOutput("command -v " + program + " 2>/dev/null").empty();
}

const char* const TRASH = "c/home/.local/share/Trash";

void ExpectInfo(const Sandbox& box, const std::string& info, const std::string& escapedPath) {
  std::string text = box.Read(std::string(TRASH) + "/info/" + info + ".trashinfo");
  EXPECT_TRUE(std::regex_match(text, std::regex("\\[Trash Info\\]\nPath=" + escapedPath +
                                                "\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")))
      << info << ": " << text;
}

TEST(Trash, DeleteMovesTheEntriesIntoTheHomeTrash) {
#ifdef _WIN32
  GTEST_SKIP() << "the trash is the freedesktop one of Linux; on Windows the delete refuses the trash";
#else
  Sandbox box;
  TrashOn trash(box);
  box.File("c/work/a.txt", "a");
  box.File("c/work/Foto/2010/strand.jpg", "jpg");
  box.File("c/work/a b&c $(x).txt", "s");
  box.File("c/work/blijft.txt", "b");
  box.Run({"C:\\work"}, KeysSelecting(box, {"a.txt", "Foto", "a b&c $(x).txt"}) + "dj");
  EXPECT_EQ(ScreenRow(1).substr(0, 47), "Naar de prullenbak: C:\\home\\.local\\share\\Trash ");
  EXPECT_EQ(box.List("c/work"), std::vector<std::string>{"blijft.txt"});
  EXPECT_EQ(box.Read(std::string(TRASH) + "/files/a.txt"), "a");
  EXPECT_EQ(box.Read(std::string(TRASH) + "/files/Foto/2010/strand.jpg"), "jpg");
  EXPECT_EQ(box.Read(std::string(TRASH) + "/files/a b&c $(x).txt"), "s");
  ExpectInfo(box, "a.txt", box.Path("c/work") + "/a\\.txt");
  ExpectInfo(box, "a b&c $(x).txt", box.Path("c/work") + "/a%20b%26c%20%24%28x%29\\.txt");

  // A second a.txt finds its name taken in the trash and gets another.
  box.File("c/work/a.txt", "a2");
  box.Run({"C:\\work"}, KeysTo(box, "a.txt") + "dj");
  EXPECT_EQ(box.Read(std::string(TRASH) + "/files/a.txt.2"), "a2");
  ExpectInfo(box, "a.txt.2", box.Path("c/work") + "/a\\.txt");

  if (!Installed("trash-restore")) GTEST_SKIP() << "trash-cli is not installed: the restore is not tried";
  std::string env = "XDG_DATA_HOME='" + box.Path("c/home/.local/share") + "' ";
  EXPECT_NE(ShellOutput(env + "trash-list").find(box.Path("c/work/a b&c $(x).txt")), std::string::npos);
  box.Folder("c/back");
  box.Run({"C:\\work"}, KeysTo(box, "blijft.txt") + "dj");
  ShellOutput("cd '" + box.Path("c/work") + "' && echo 0 | " + env + "trash-restore '" + box.Path("c/work/blijft.txt") +
              "' >/dev/null 2>&1");
  EXPECT_EQ(box.Read("c/work/blijft.txt"), "b");
#endif
}

// An entry on another file system goes to that file system's own trash, by
// rename; a read-only file stays, as it does without the setting.
TEST(Trash, AnotherFileSystemHasItsOwnTrash) {
#ifdef _WIN32
  GTEST_SKIP() << "the trash is the freedesktop one of Linux; on Windows the delete refuses the trash";
#else
  Sandbox box;
  TrashOn trash(box);
  int code = RunWithOwnMounts([&] {
    if (!MountTmpfs(box.Path("d"), "1m")) return CHILD_SKIPPED;
    box.File("d/x.txt", "x");
    box.Run({"D:\\"}, KeysTo(box, "x.txt", "D:\\") + "dj");
    std::string own = "d/.Trash-" + std::to_string(geteuid());
    if (box.Read(own + "/files/x.txt") != "x" || box.Exists("d/x.txt")) return 1;
    if (box.Read(own + "/info/x.txt.trashinfo").find("Path=" + box.Path("d/x.txt") + "\n") == std::string::npos) return 2;
    if (ScreenRow(1).substr(0, 32) != "Naar de prullenbak: D:\\.Trash-0 ") return 3;
    return 0;
  });
  if (code == CHILD_SKIPPED) GTEST_SKIP() << "mount namespaces are refused here";
  EXPECT_EQ(code, 0);

  box.File("c/work/vast.txt", "v");
  box.Run({"C:\\work"}, KeysTo(box, "vast.txt") + "a{Right}{Right}{Right}r{Enter}");
  box.Run({"C:\\work"}, KeysTo(box, "vast.txt") + "dj");
  EXPECT_EQ(box.Read("c/work/vast.txt"), "v");
  EXPECT_EQ(ScreenRow(1).substr(0, 19), "Toegang geweigerd. ");
#endif
}

}  // namespace
