// A long session of random keys over a generated tree: the panel, the viewer
// and every dialog, each dialog ended with Escape (and Enter on an emptied
// line), so that nothing is deleted, copied or started. Under make asan it
// runs under the sanitizers; in the plain build the resident memory of the
// whole session is measured: it may grow by what the line store holds of
// the files viewed and little more.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/state.h"
#include "platform/console/virtual_console.h"
#include "support/harness.h"

namespace {

#ifdef _WIN32
const char* const WINDOWS_SKIP = "the memory is read from /proc; not ported to Windows yet";

TEST(LongRun, RandomKeysLeaveTheTreeAndTheMemoryAsTheyWere) { GTEST_SKIP() << WINDOWS_SKIP; }
#else

// The warm-up is as long as the session measured: the keys queued for a run
// take memory of their own, most at the first run of a session.
constexpr int SESSION_KEYS = 4000;
constexpr int WARM_UP_KEYS = SESSION_KEYS;
constexpr unsigned SEED = 17;

// Keys that act alone: none deletes, copies, moves or starts anything.
const char* const SINGLE_KEYS[] = {
    "{Down}", "{Down}", "{Down}", "{Up}", "{Up}", "{PgDn}", "{PgUp}", "{Home}", "{End}", "{Left}", "{Right}",
    "{Enter}", "{Enter}", "{Esc}", "{Tab}", "/", " ", "w", "h", "{S-Down}", "{S-Up}", "{F3}", "{F4}",
    "{Ins}", "{Del}", "{BS}", "1", "2", "{C-Right}", "{C-Left}",
};

// A dialog or prompt, what may be typed into it, and what closes it
// without doing anything: an Escape only where nothing else closes it
// (each Escape in the panel ends the program, and the session starts it
// again). Typed text holds no command letter of the panel and no "j" or
// "y", so that keys reaching another dialog than meant do no harm. An
// Escape empties a line being typed; the Enter after it then gives an empty
// answer, which makes and changes nothing.
struct Dialog {
  const char* open;
  bool text;
  const char* close;
};
const Dialog DIALOGS[] = {
    {"d", false, "n"},        {"k", false, "q"},        {"v", false, "q"},          {"r", true, "{Esc}"},
    {"s", false, "n"},        {"s", false, "-g"},       {"s", false, "e"},          {"s", false, "q"},
    {"z", true, "{Enter}"},   {"Z", true, "{Enter}"},   {"g", false, "q"},          {"a", false, "{Enter}"},
    {"l", true, "{Esc}{Enter}"}, {"m", true, "{Esc}{Enter}"}, {"f", true, "{Esc}{Enter}"}, {"\\", true, "{Esc}{Enter}"},
    {"{F1}", false, "q"},
};
const char TEXT_CHARACTERS[] = "bcoq0123456789 ._-";

// Resident memory of this process, in kilobytes.
long ResidentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The keys of a session, one key each.
std::vector<std::string> RandomSession(std::mt19937& random, int keys) {
  std::vector<std::string> session;
  std::uniform_int_distribution<int> choice(0, 99);
  while (static_cast<int>(session.size()) < keys) {
    if (choice(random) < 80) {
      session.push_back(SINGLE_KEYS[random() % std::size(SINGLE_KEYS)]);
      continue;
    }
    const Dialog& dialog = DIALOGS[random() % std::size(DIALOGS)];
    session.push_back(dialog.open);
    int length = dialog.text ? static_cast<int>(random() % 6) : 0;
    for (int i = 0; i < length; ++i) {
      session.push_back(std::string(1, TEXT_CHARACTERS[random() % (sizeof TEXT_CHARACTERS - 1)]));
    }
    // Each key of the closing on its own.
    std::string close = dialog.close;
    for (std::size_t at = 0; at < close.size();) {
      std::size_t end = close[at] == '{' ? close.find('}', at) + 1 : at + 1;
      session.push_back(close.substr(at, end - at));
      at = end;
    }
  }
  return session;
}

// Runs the keys; an Escape in the panel ends the program, and the next run
// starts it again with the keys left. Returns how many runs it took.
int RunSession(const Sandbox& box, const std::vector<std::string>& session) {
  int runs = 0;
  for (std::size_t next = 0; next < session.size(); ++runs) {
    std::string script;
    for (std::size_t i = next; i < session.size(); ++i) script += session[i];
    RunResult run = box.Run({"C:\\work"}, script);
    std::size_t used = session.size() - next - static_cast<std::size_t>(VirtualPendingKeys());
    if (!run.ended || used == 0) break;
    next += used;
  }
  return runs + 1;
}

std::string LongText() {
  std::string text;
  for (int line = 0; line < 5000; ++line) text += "regel " + std::to_string(line) + " met wat tekst\tin kolommen\r\n";
  return text;
}

void MakeTree(const Sandbox& box) {
  std::mt19937 random(SEED);
  for (int i = 0; i < 300; ++i) box.File("c/work/veel/bestand-" + std::to_string(i) + ".txt", std::to_string(i));
  for (int depth = 0; depth < 6; ++depth) {
    std::string folder = "c/work/diep";
    for (int d = 0; d <= depth; ++d) folder += "/laag" + std::to_string(d);
    box.File(folder + "/inhoud.txt", "laag " + std::to_string(depth) + "\n");
  }
  box.File("c/work/lang.txt", LongText());
  box.File("c/work/breed.txt", std::string(200000, 'x') + "\nnaald\n");
  box.File("c/work/utf8.txt", "\xC5\x82\xC3\xB3" "d\xC5\xBA\n\xE6\x96\x87\xE4\xBB\xB6 e\xCC\x81\n");
  std::string binary;
  for (int i = 0; i < 70000; ++i) binary += static_cast<char>(random());
  box.File("c/work/data.bin", binary);
  box.File("c/work/leeg.txt", "");
  box.File("c/work/a&b c.txt", "naam met tekens\n");
}

TEST(LongRun, RandomKeysLeaveTheTreeAndTheMemoryAsTheyWere) {
  Sandbox box;
  MakeTree(box);
  std::mt19937 random(SEED);
  RunSession(box, RandomSession(random, WARM_UP_KEYS));
  long start = ResidentKilobytes();
  int runs = RunSession(box, RandomSession(random, SESSION_KEYS));
  long end = ResidentKilobytes();
  std::printf("resident memory: %ld kB after the warm-up, %ld kB after %d keys more in %d runs\n", start, end,
              SESSION_KEYS, runs);
#if !defined(__SANITIZE_ADDRESS__)
  // The sanitizer keeps freed memory in quarantine: only the plain build
  // measures. The line store's pages touched by the files viewed: lang.txt
  // has the most lines (5,000) and pieces (5,000), 8 bytes each.
  long lineStoreKilobytes = (5001 + 5001) * 8 / 1024 + 1;
  EXPECT_LE(end - start, lineStoreKilobytes + 384);
#endif
  EXPECT_EQ(box.Read("c/work/lang.txt"), LongText());
  EXPECT_EQ(box.List("c/work/veel").size(), 300u);
  EXPECT_TRUE(box.Exists("c/work/diep/laag0/laag1/laag2/laag3/laag4/laag5/inhoud.txt"));
  EXPECT_EQ(box.Read("c/work/a&b c.txt"), "naam met tekens\n");
}

#endif

}  // namespace
