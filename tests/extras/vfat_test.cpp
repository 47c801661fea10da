// 'a' and 'r' on a file system that keeps no permissions or extended
// attributes and ignores the case of names: a vfat image, mounted by the
// kernel where it can, else through FUSE (fusefat), in a child with mounts
// of its own. A change that does not take says so; a rename that changes
// only the case is done, and one onto another file is still refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "extras/extras_rig.h"
#include "panel/panel_screen.h"
#include "platform/console/virtual_console.h"
#include "support/harness.h"
#include "support/isolation.h"

namespace {

// The names the listing shows, one a line, ".." left out.
std::string Names() {
  std::string names;
  for (int row = 2; row < 24; ++row) {
    std::string name = NameOf(row);
    if (!name.empty() && name != "..") names += name + "\n";
  }
  return names;
}

bool Tool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0; }

TEST(Vfat, AttributesThatDoNotTakeAreNamedAndACaseOnlyRenameIsDone) {
  if (!Tool("mkfs.vfat")) GTEST_SKIP() << "mkfs.vfat (dosfstools) is not installed";
  Sandbox box;
  std::string image = box.Path("fat.img");
  std::string work = box.Path("c/work");
  box.Folder("c/work");
  ASSERT_EQ(std::system(("truncate -s 4M '" + image + "' && mkfs.vfat '" + image + "' >/dev/null").c_str()), 0);
  std::string report = Reported(RunWithOwnMounts, [&] {
    bool kernel = std::system(("mount -t vfat -o loop '" + image + "' '" + work + "' 2>/dev/null").c_str()) == 0;
    if (!kernel && (!Tool("fusefat") ||
                    std::system(("fusefat -o rw+ '" + image + "' '" + work + "' >/dev/null 2>&1").c_str()) != 0)) {
      return Report("no vfat\n");
    }
    box.File("c/work/X.txt", "inhoud");
    box.File("c/work/Y.TXT", "ander");
    struct Step {
      const char* entry;
      const char* keys;
    };
    const Step steps[] = {
        {"X.txt", "ah{Enter}"},       // H is kept in an extended attribute: refused
        {"X.txt", "a{Enter}"},        // nothing asked: nothing said
        {"X.txt", "rx.txt{Enter}"},   // only the case
        {"x.txt", "ry.txt{Enter}"},   // another file's name in other case
        {"x.txt", "rz.txt{Enter}"},   // a new name
    };
    for (const Step& step : steps) {
      box.Run({"C:\\work"}, KeysTo(box, "C:\\work", step.entry) + step.keys);
      std::string header = ScreenRowUtf8(1);
      header.erase(header.find_last_not_of(" F1=help") + 1);
      Report(std::string(step.keys) + ": " + header + "\n" + Names());
    }
    Report("z.txt=" + box.Read("c/work/z.txt") + " Y.TXT=" + box.Read("c/work/Y.TXT") + "\n");
    if (chdir(box.root.c_str()) != 0 || std::system(("umount '" + work + "'").c_str()) != 0) Report("not unmounted\n");
  });
  if (report == "skip") GTEST_SKIP() << "mount namespaces are refused here";
  if (report == "no vfat\n") GTEST_SKIP() << "no vfat here: the kernel lacks it and fusefat is not installed";
  EXPECT_EQ(report,
            "ah{Enter}: Toegang geweigerd - C:\\work\\X.txt\nX.txt\nY.TXT\n"
            "a{Enter}:  Map van C:\\work\\\nX.txt\nY.TXT\n"
            "rx.txt{Enter}:  Map van C:\\work\\\nx.txt\nY.TXT\n"
            "ry.txt{Enter}: Kan geen bestand maken dat al bestaat.\nx.txt\nY.TXT\n"
            "rz.txt{Enter}:  Map van C:\\work\\\nY.TXT\nz.txt\n"
            "z.txt=inhoud Y.TXT=ander\n");
}

}  // namespace
