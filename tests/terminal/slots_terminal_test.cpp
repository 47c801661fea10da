// Instance slots between real copies of the program, each on a pseudo
// terminal of its own against one temp folder: copies started at the same
// moment, a lock file removed under a running copy, and starts the terminal
// check refuses, which must claim nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/harness.h"

namespace {

const std::string PROGRAM = std::string(ZAVRO_BUILD_DIR) + "/zavro";

// One copy of the program on a pseudo terminal of 80 columns (or fewer) by
// 25 rows, started in the sandbox's c/work with the sandbox's environment.
struct Copy {
  pid_t pid = -1;
  int terminal = -1;    // the pseudo terminal's controlling side
  std::string output;   // everything the copy wrote
  bool ended = false;
  int exitCode = -1;

  Copy(const Sandbox& box, const std::string& type, int columns = 80, bool inputIsTerminal = true,
       bool english = false, const std::string& locale = "C.UTF-8") {
    struct winsize size = {25, static_cast<unsigned short>(columns), 0, 0};
    pid = forkpty(&terminal, nullptr, nullptr, &size);
    if (pid == 0) {
      if (chdir(box.Path("c/work").c_str()) != 0) _exit(126);
      setenv("TERM", type.c_str(), 1);
      setenv("LANG", locale.c_str(), 1);
      unsetenv("LC_ALL");
      unsetenv("LC_CTYPE");
      if (english) {
        setenv("ZAVRO_LANG", "en", 1);
      } else {
        unsetenv("ZAVRO_LANG");
      }
      if (!inputIsTerminal) dup2(open("/dev/null", O_RDONLY), STDIN_FILENO);
      execl(PROGRAM.c_str(), "zavro", static_cast<char*>(nullptr));
      _exit(127);
    }
    if (terminal >= 0) fcntl(terminal, F_SETFL, O_NONBLOCK);
  }
  ~Copy() {
    if (!ended && pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (terminal >= 0) close(terminal);
  }
  Copy(const Copy&) = delete;
  Copy& operator=(const Copy&) = delete;

  // Takes what the copy wrote and whether it ended.
  void Pump() {
    char buffer[4096];
    ssize_t count;
    while ((count = read(terminal, buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(count));
    int status;
    if (!ended && waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      while ((count = read(terminal, buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(count));
    }
  }
  bool Shows() const { return output.find("Map van") != std::string::npos; }
  void Type(const std::string& keys) const {
    if (write(terminal, keys.data(), keys.size()) < 0) ADD_FAILURE() << "typing failed";
  }

  // The slot whose lock file this copy holds open: its digit, or -1.
  int Slot() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
      std::string target = std::filesystem::read_symlink(entry.path(), error).string();
      std::size_t at = target.find("105-0$.lck");
      if (!error && at != std::string::npos && at >= 2 && target[at - 2] == 'Z') return target[at - 1] - '0';
    }
    return -1;
  }
  // Whether the lock file it holds open is still the one its name shows.
  bool HoldsNamedLock() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
      std::string target = std::filesystem::read_symlink(entry.path(), error).string();
      if (target.find("105-0$.lck") != std::string::npos) return target.find("(deleted)") == std::string::npos;
    }
    return false;
  }
};

// Pumps every copy until done() holds, for at most thirty seconds.
template <typename Done>
bool WaitUntil(std::vector<Copy*> copies, Done done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    for (Copy* copy : copies) copy->Pump();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool Settled(const Copy& copy) { return copy.ended || copy.Shows(); }

std::string SlotFile(int digit) { return "c/Temp/Z" + std::to_string(digit) + "105-0$.bin"; }

// The files of every slot in the temp folder ("Z3105-1$.bin", "Z3105-0$.lck").
std::set<std::string> SlotFiles(const Sandbox& box) {
  std::set<std::string> names;
  for (const std::string& name : box.List("c/Temp")) {
    if (name.size() > 2 && name[0] == 'Z' && name[1] >= '0' && name[1] <= '9') names.insert(name);
  }
  return names;
}

// Twelve copies at once, with the slot files of ten copies that are gone
// (one with its lock file): ten run in ten different slots, two end
// saying so in one line, with status 1. Then seven end with Escape and three are killed: only the
// killed copies' files and the lock files stay, and the next copy to start
// clears the killed copies' files; when it ends, only the ten empty lock
// files are left, free for the next copies.
TEST(SlotsBetweenCopies, TwelveStartedAtOnceTenRunInTenSlotsTwoEndSayingSo) {
  Sandbox box;
  box.Folder("c/work");
  for (int digit = 0; digit <= 9; ++digit) {
    box.File(SlotFile(digit), "");
    box.SetTime(SlotFile(digit), 2020, 1, 1, 10, digit);
  }
  box.File("c/Temp/Z4105-0$.lck", "");
  std::vector<std::unique_ptr<Copy>> copies;
  for (int i = 0; i < 12; ++i) copies.push_back(std::make_unique<Copy>(box, "xterm-256color"));
  std::vector<Copy*> all;
  for (auto& copy : copies) all.push_back(copy.get());
  ASSERT_TRUE(WaitUntil(all, [&] {
    for (Copy* copy : all) {
      if (!Settled(*copy)) return false;
    }
    return true;
  }));

  std::set<int> slots;
  int running = 0;
  for (Copy* copy : all) {
    if (copy->ended) {
      EXPECT_EQ(copy->exitCode, 1);
      EXPECT_NE(copy->output.find("zavro: er draaien al tien exemplaren"), std::string::npos) << copy->output;
      continue;
    }
    ++running;
    int slot = copy->Slot();
    EXPECT_GE(slot, 0);
    EXPECT_TRUE(slots.insert(slot).second) << "two copies in slot " << slot;
  }
  EXPECT_EQ(running, 10);
  EXPECT_EQ(slots.size(), 10u);

  std::set<std::string> killedFiles;
  int ended = 0;
  for (Copy* copy : all) {
    if (copy->ended) continue;
    if (++ended <= 7) {
      copy->Type("\x1b");
      continue;
    }
    std::string digit = std::to_string(copy->Slot());
    for (const std::string& name : SlotFiles(box)) {
      if (name.compare(1, 1, digit) == 0) killedFiles.insert(name);
    }
    kill(copy->pid, SIGKILL);
  }
  ASSERT_TRUE(WaitUntil(all, [&] {
    for (Copy* copy : all) {
      if (!copy->ended) return false;
    }
    return true;
  }));
  EXPECT_GE(killedFiles.size(), 9u);  // three slots: the lock, the raw listing and the listing each, at least
  std::set<std::string> locks;
  for (int digit = 0; digit <= 9; ++digit) locks.insert("Z" + std::to_string(digit) + "105-0$.lck");
  std::set<std::string> left = killedFiles;
  left.insert(locks.begin(), locks.end());
  EXPECT_EQ(SlotFiles(box), left);

  Copy next(box, "xterm-256color");
  ASSERT_TRUE(WaitUntil({&next}, [&] { return Settled(next); }));
  ASSERT_FALSE(next.ended) << next.output;
  next.Type("\x1b");
  ASSERT_TRUE(WaitUntil({&next}, [&] { return next.ended; }));
  EXPECT_EQ(SlotFiles(box), locks);
  for (const std::string& name : locks) EXPECT_EQ(box.Read("c/Temp/" + name), "") << name;
}

// A temp cleaner empties the temp folder while a copy runs: a copy started
// next never takes its slot, and the first takes its lock file's name back
// as soon as it uses its slot again.
TEST(SlotsBetweenCopies, ALockFileRemovedUnderARunningCopyLeavesItsSlotItsOwn) {
  Sandbox box;
  box.Folder("c/work/sub");
  Copy first(box, "xterm-256color");
  ASSERT_TRUE(WaitUntil({&first}, [&] { return Settled(first); }));
  ASSERT_FALSE(first.ended) << first.output;
  int slot = first.Slot();
  ASSERT_EQ(slot, 0);
  for (const std::string& name : box.List("c/Temp")) std::filesystem::remove(box.Path("c/Temp/" + name));

  Copy second(box, "xterm-256color");
  ASSERT_TRUE(WaitUntil({&first, &second}, [&] { return Settled(second); }));
  ASSERT_FALSE(second.ended) << second.output;
  EXPECT_NE(second.Slot(), slot);

  first.Type("\x1b[B");  // Down: the next pass uses the slot's files
  EXPECT_TRUE(WaitUntil({&first, &second}, [&] { return first.HoldsNamedLock(); }));
  EXPECT_EQ(first.Slot(), slot);
}

// A start the terminal check refuses, with another copy running and
// without: a message, exit code 1, and not a file more in the temp folder.
TEST(SlotsBetweenCopies, ARefusedStartClaimsNothing) {
  struct Case {
    const char* what;
    const char* type;
    int columns;
    bool inputIsTerminal;
    bool english;  // ZAVRO_LANG=en
    const char* message;
    const char* locale = "C.UTF-8";  // LANG
  };
  const Case cases[] = {
      {"TERM=dumb", "dumb", 80, true, false, "het terminaltype \"dumb\" is onbekend of kan de cursor niet plaatsen"},
      {"an unknown TERM", "zavro-onbekend", 80, true, false, "\"zavro-onbekend\" is onbekend"},
      {"79 columns", "xterm-256color", 79, true, false, "de terminal heeft 79 kolommen"},
      {"input not a terminal", "xterm-256color", 80, false, false, "heeft een terminal nodig"},
      {"TERM=dumb in English", "dumb", 80, true, true, "the terminal type \"dumb\" is not known"},
      {"79 columns in English", "xterm-256color", 79, true, true, "the terminal has 79 columns"},
      {"input not a terminal in English", "xterm-256color", 80, false, true, "needs a terminal"},
      {"a Latin-1 locale", "xterm-256color", 80, true, false, "de tekenset van de taalinstelling (ISO-8859-1) is geen UTF-8",
       "de_DE.ISO-8859-1"},
      {"a Latin-1 locale in English", "xterm-256color", 80, true, true, "(ISO-8859-15) is not UTF-8",
       "fr_FR.ISO-8859-15@euro"},
  };
  Sandbox box;
  box.Folder("c/work");
  std::unique_ptr<Copy> running;
  for (bool another : {false, true}) {
    if (another) {
      running = std::make_unique<Copy>(box, "xterm-256color");
      // Settled, with its listing written, so that the folder holds still.
      ASSERT_TRUE(WaitUntil({running.get()},
                            [&] { return Settled(*running) && box.Exists("c/Temp/Z0105-1$.bin"); }));
      ASSERT_FALSE(running->ended) << running->output;
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (another ? ", another copy running" : ""));
      std::vector<std::string> before = box.List("c/Temp");
      Copy refused(box, c.type, c.columns, c.inputIsTerminal, c.english, c.locale);
      ASSERT_TRUE(WaitUntil({&refused}, [&] { return refused.ended; })) << refused.output;
      EXPECT_EQ(refused.exitCode, 1);
      EXPECT_NE(refused.output.find(c.message), std::string::npos) << refused.output;
      EXPECT_EQ(box.List("c/Temp"), before);
    }
  }
}

}  // namespace
