// The temp folder private to the user: which candidate serves, which are
// passed over, the check of a temp the user set, and redirections into it
// that never follow a link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/interp/command.h"
#include "platform/files/files.h"
#include "platform/files/session.h"
#include "support/harness.h"
#include "support/isolation.h"

namespace {

// The user's number as text, because the folder made inside a shared temp folder carries it in its
// name.
const std::string UID = std::to_string(geteuid());

// A folder with the given mode, owned by owner (this user when -1).
void MakeFolder(const Sandbox& box, const std::string& relative, mode_t mode, uid_t owner = -1) {
  box.Folder(relative);
  // The mode is set separately because the one given when a folder is made is reduced by the
  // umask, which would turn 0777 or 01777 into something narrower.
  chmod(box.Path(relative).c_str(), mode);
  // uid_t has no negative values, so -1 becomes its largest one; the cast makes both sides of the
  // comparison the same type.
  if (owner != static_cast<uid_t>(-1)) {
    ASSERT_EQ(lchown(box.Path(relative).c_str(), owner, owner), 0);
  }
}

// Puts an environment variable back as it was when the test ends.
struct SavedVariable {
  std::string name, value;
  // Tells a variable that was not set from one that was set to an empty string, since both leave
  // value empty.
  bool set;
  explicit SavedVariable(const char* variable) : name(variable) {
    const char* current = std::getenv(variable);
    set = current != nullptr;
    // The text is copied, as the pointer from getenv may no longer hold once the variable is
    // changed.
    value = set ? current : "";
  }
  ~SavedVariable() {
    if (set) {
      setenv(name.c_str(), value.c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
};

// Uses lstat, so a link is reported with its own mode and not that of its target. The mask keeps
// the permission bits together with the sticky and set-id bits; a failed lstat gives 0.
mode_t ModeOf(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(TempFolder, TheFirstCandidateThatIsPrivateServesAndTheOthersArePassedOver) {
  if (geteuid() != 0) GTEST_SKIP() << "planting folders of another user needs root";
  struct Case {
    const char* what;
    std::function<void(const Sandbox&)> plant;  // TMPDIR is c/shared, XDG_RUNTIME_DIR c/run, HOME c/home
    std::string temp;                           // GetEnv("temp"); "" when none serves
  };
  // The rows go down the order of choice: TMPDIR itself when it is private, zavro-<uid> inside it,
  // zavro in the runtime folder, then ~/.cache/zavro. Each later row spoils one candidate more,
  // until none is left and the answer is empty.
  const Case cases[] = {
      {"TMPDIR of the user's own", [](const Sandbox& box) { MakeFolder(box, "c/shared", 0700); },
       "C:\\shared"},
      {"a shared TMPDIR: zavro-<uid> is made in it",
       [](const Sandbox& box) { MakeFolder(box, "c/shared", 01777); }, "C:\\shared\\zavro-" + UID},
      {"TMPDIR that others can write in through its group",
       [](const Sandbox& box) { MakeFolder(box, "c/shared", 0770); }, "C:\\shared\\zavro-" + UID},
      {"TMPDIR of another user", [](const Sandbox& box) { MakeFolder(box, "c/shared", 0755, OTHER_USER); },
       "C:\\shared\\zavro-" + UID},
      {"zavro-<uid> squatted by another user",
       [](const Sandbox& box) {
         // 01777 is the usual mode of a shared temp folder: everybody may make entries, and the
         // sticky bit keeps users from removing each other's.
         MakeFolder(box, "c/shared", 01777);
         MakeFolder(box, "c/shared/zavro-" + UID, 0700, OTHER_USER);
       },
       "C:\\run\\zavro"},
      {"zavro-<uid> a link to a folder of the user's own",
       [](const Sandbox& box) {
         MakeFolder(box, "c/shared", 01777);
         MakeFolder(box, "c/mine", 0700);
         // The target is private and the user's own, so the folder is passed over only because it
         // is reached through a link.
         ASSERT_EQ(symlink(box.Path("c/mine").c_str(), box.Path("c/shared/zavro-" + UID).c_str()), 0);
       },
       "C:\\run\\zavro"},
      {"zavro-<uid> writable by others",
       [](const Sandbox& box) {
         MakeFolder(box, "c/shared", 01777);
         MakeFolder(box, "c/shared/zavro-" + UID, 0777);
       },
       "C:\\run\\zavro"},
      {"no runtime folder: ~/.cache/zavro, with ~/.cache made",
       [](const Sandbox& box) {
         MakeFolder(box, "c/shared", 01777);
         MakeFolder(box, "c/shared/zavro-" + UID, 0700, OTHER_USER);
         // XDG_RUNTIME_DIR still names this folder, but it no longer exists, so the choice must
         // move on to the cache folder.
         rmdir(box.Path("c/run").c_str());
       },
       "C:\\home\\.cache\\zavro"},
      {"every candidate squatted", [](const Sandbox& box) {
         MakeFolder(box, "c/shared", 01777);
         MakeFolder(box, "c/shared/zavro-" + UID, 0700, OTHER_USER);
         MakeFolder(box, "c/run/zavro", 0700, OTHER_USER);
         MakeFolder(box, "c/home/.cache/zavro", 0700, OTHER_USER);
       },
       ""},
  };
  // They stand outside the loop, so the values from before the test come back once, after the last
  // case.
  SavedVariable runtime("XDG_RUNTIME_DIR"), home("HOME");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    MakeFolder(box, "c/run", 0700);
    MakeFolder(box, "c/home", 0700);
    // Comes after run and home are made, because some cases remove the one or put entries in
    // either, and before the reload, which has to find the folders in place.
    c.plant(box);
    setenv("TMPDIR", box.Path("c/shared").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", box.Path("c/run").c_str(), 1);
    setenv("HOME", box.Path("c/home").c_str(), 1);
    ReloadEnvironment();
    EXPECT_EQ(GetEnv("temp"), c.temp);
    if (!c.temp.empty()) {
      std::string posix = box.Path(c.temp.substr(3));
      for (char& ch : posix) ch = ch == '\\' ? '/' : ch;
      EXPECT_EQ(ModeOf(posix) & 077, 0u) << posix;
      // An empty text means that there is nothing to report; when no candidate serves, the text
      // has to name TMPDIR, so that the user sees which variable is concerned.
      EXPECT_EQ(UnreachableFolderProblem(), "");
    } else {
      EXPECT_NE(UnreachableFolderProblem().find("TMPDIR"), std::string::npos);
    }
  }
}

// A temp folder set by the user is not replaced by another candidate. GetEnv returns it even when
// it is not private, and UnreachableFolderProblem is what reports the trouble.
TEST(TempFolder, ATempTheUserSetIsUsedAsItIsButMustBePrivate) {
  struct Case {
    const char* what;
    mode_t mode;
    uid_t owner;
    const char* problem;  // part of the message, "" when it serves
  };
  const Case cases[] = {
      {"the user's own", 0700, static_cast<uid_t>(-1), ""},
      {"writable by all", 01777, static_cast<uid_t>(-1), "ook voor anderen beschrijfbaar"},
      {"another user's", 0755, OTHER_USER, "niet van u"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Giving a folder to another user takes root. Only that row is left out otherwise, and the
    // other two still run.
    if (c.owner != static_cast<uid_t>(-1) && geteuid() != 0) continue;
    Sandbox box;
    MakeFolder(box, "c/mijn", c.mode, c.owner);
    setenv("temp", box.Path("c/mijn").c_str(), 1);
    ReloadEnvironment();
    EXPECT_EQ(GetEnv("temp"), "C:\\mijn");  // no zavro-<uid> inside it
    std::string problem = UnreachableFolderProblem();
    if (*c.problem == '\0') {
      EXPECT_EQ(problem, "");
    } else {
      // Only a part of the message is compared, once for the reason and once for the name of the
      // variable, so the rest of the wording may change.
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
      EXPECT_NE(problem.find("temp"), std::string::npos) << problem;
    }
    // Left in place, it would go before the other candidates in the tests that follow.
    unsetenv("temp");
  }
}

// The user's own links in the temp folder are not followed either: a
// redirection writes the program's own file there or nothing.
TEST(TempFolder, ARedirectionIntoTheTempFolderNeverFollowsALink) {
  Sandbox box;
  // The file lies outside the temp folder with known content, so any write that passed through the
  // link would show.
  box.File("c/work/notes.txt", "van mij\n");
  ASSERT_EQ(symlink(box.Path("c/work/notes.txt").c_str(), box.Path("c/Temp/uit.txt").c_str()), 0);
  // Both forms are tried, since one empties the target and the other adds to it: following the
  // link would damage the file in either case.
  for (const char* redirection : {">", ">>"}) {
    RunCommand(std::string("echo overschreven") + redirection + "%temp%\\uit.txt");
    EXPECT_EQ(box.Read("c/work/notes.txt"), "van mij\n") << redirection;
  }
  // Outside the temp folder a link is a path the user chose, and is followed.
  ASSERT_EQ(symlink(box.Path("c/work/notes.txt").c_str(), box.Path("c/work/link.txt").c_str()), 0);
  RunCommand("echo gevolgd>C:\\work\\link.txt");
  // The old text is gone and the line ends in CR LF, so the redirection really went through the
  // link and replaced the content.
  EXPECT_EQ(box.Read("c/work/notes.txt"), "gevolgd\r\n");
}

}  // namespace
