// Progress and stopping of long file work: a clock looked at on every
// report, the screen and the keyboard only a few times a second.
#include "platform/interp/progress.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/interp/builtin_support.h"
#include "platform/interp/command.h"
#include "platform/console/console.h"
#include "platform/interp/interp.h"
#include "platform/console/keys.h"
#include "platform/files/folderwalk.h"
#include "platform/files/paths.h"

namespace {

constexpr long POLL_MILLISECONDS = 10;   // keys looked at: an Escape is told alone after 50 ms more
constexpr long DRAW_MILLISECONDS = 250;  // figures redrawn
constexpr int COUNT_STEPS = 256;         // entries counted at every report
constexpr int STOP_COUNT_STEPS = 100000; // counted at most after a stop, for the total

struct Work {
  int quietMilliseconds = -1;  // -1: never shown, no key read (zavro-cmd)
  std::int64_t started = 0;  // milliseconds of the steady clock
  std::int64_t lastPoll = 0;
  std::int64_t lastDraw = -1;
  int files = 0;
  std::uint64_t bytes = 0;
  std::string name;
  bool stopped = false;
  bool grouped = false;
} work;

// The count beside the work: a walk of its own (folderwalk.h), one folder
// open per level.
struct CountLevel {
  WalkFolder folder;
  std::vector<WalkItem> items;
  std::size_t next = 0;
};

struct Count {
  bool on = false;        // a count was asked for in this command line
  bool whole = false;     // every root counted to its end
  bool broken = false;    // something could not be read: no total
  bool recurse = false;
  bool regularOnly = true;
  std::vector<std::string> roots;  // waiting to be counted
  std::vector<CountLevel> levels;
  int files = 0;
  std::uint64_t bytes = 0;
} count;

// A command's box for the figures; row 0 while there is none.
struct Place {
  int row = 0;
  int column = 1;
  int width = 0;
  int background = 0;
} progressPlace;

constexpr int NARROW_PLACE = 40;  // narrower: no bytes and no name beside the files

void CloseCountLevels() {
  for (CountLevel& level : count.levels) CloseWalkFolder(level.folder);
  count.levels.clear();
}

// Opens the folder name in parent (nullptr with a path) as a new level; a
// folder that is one of the levels above (a mount leading back) is left.
void EnterCountFolder(const WalkFolder* parent, const std::string& name) {
  CountLevel level;
  if (!OpenWalkFolder(parent, name, level.folder)) {
    if (errno != ENOENT) count.broken = true;
    return;
  }
  for (const CountLevel& above : count.levels) {
    if (above.folder.identity.device == level.folder.identity.device &&
        above.folder.identity.inode == level.folder.identity.inode) {
      CloseWalkFolder(level.folder);
      return;
    }
  }
  if (!ReadWalkFolder(level.folder, level.items)) count.broken = true;
  count.levels.push_back(std::move(level));
}

// One entry of the root given: a file counts at once, a folder is entered.
void StartCountRoot(const std::string& path) {
  WalkFacts entry;
  if (!ExamineWalkPath(path, entry)) {
    count.broken = true;
  } else if (entry.kind == WALK_FOLDER) {
    EnterCountFolder(nullptr, path);
  } else if (entry.kind == WALK_FILE || !count.regularOnly) {
    ++count.files;
    count.bytes += entry.size;
  }
}

// Up to steps entries further, in the order the walk reads them.
void CountSome(int steps) {
  while (steps-- > 0 && !count.whole) {
    if (count.levels.empty()) {
      if (count.roots.empty()) {
        count.whole = true;
        return;
      }
      std::string root = count.roots.front();
      count.roots.erase(count.roots.begin());
      StartCountRoot(root);
      continue;
    }
    CountLevel& level = count.levels.back();
    if (level.next == level.items.size()) {
      CloseWalkFolder(level.folder);
      count.levels.pop_back();
      continue;
    }
    const WalkItem& item = level.items[level.next];
    ++level.next;
    if (item.kind == WALK_FILE && !count.regularOnly) {
      ++count.files;
      continue;
    }
    if (item.kind == WALK_OTHER) {
      if (!count.regularOnly) ++count.files;
      continue;
    }
    WalkFacts entry;
    if (!ExamineWalkItem(level.folder, item, entry)) {
      if (errno != ENOENT) count.broken = true;
      continue;
    }
    if (entry.kind == WALK_FOLDER) {
      // A removal stops at another mount; a copy goes into it.
      bool otherMount = entry.device != level.folder.identity.device;
      // Entering adds a level: the item's name is copied before.
      std::string name = item.name;
      if (count.recurse && !(otherMount && !count.regularOnly)) EnterCountFolder(&level.folder, name);
    } else if (entry.kind == WALK_FILE || !count.regularOnly) {
      ++count.files;
      count.bytes += entry.size;
    }
  }
}

bool TotalKnown() { return count.on && count.whole && !count.broken && count.files >= work.files; }

std::int64_t NowMilliseconds() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

// Where the figures and the question go: the program's place for
// questions, else the header row.
void PlaceLine(const std::string& text) {
  int row = 1, column = 1, width = 80, background = 5, foreground = 11;
  bool questionPlace = false;
  if (progressPlace.row > 0 && progressPlace.row <= GetConsoleRows() && progressPlace.width >= 2) {
    row = progressPlace.row;
    column = progressPlace.column;
    width = progressPlace.width;
    background = progressPlace.background;
    foreground = 15;
  } else if (QuestionPlace(row, column, width, background)) {
    foreground = 15;
    questionPlace = true;
  }
  std::string shown = text.size() > static_cast<std::size_t>(width) ? text.substr(0, width - 1) + "~" : text;
  shown.resize(static_cast<std::size_t>(width), ' ');
  // The interpreter's messages and questions go on where the cursor was;
  // in the program's place for them, from its start.
  int cursorRow = GetCursorRow(), cursorColumn = GetCursorColumn();
  SetColors(foreground, background);
  MoveCursor(row, column);
  PutText(shown);
  if (questionPlace) {
    MoveCursor(row, column);
  } else {
    MoveCursor(cursorRow, cursorColumn);
  }
}

// A figure with the thousands separated as the rest of the screen does.
std::string Figure(std::uint64_t value) {
  return FormatNumber(static_cast<std::int64_t>(value), EnglishOutput() ? ',' : '.');
}

void Draw() {
  std::uint64_t total = count.bytes > work.bytes ? count.bytes : work.bytes;
  std::string files = Figure(static_cast<std::uint64_t>(work.files));
  std::string figures;
  if (progressPlace.row > 0 && progressPlace.width < NARROW_PLACE) {
    if (TotalKnown() && count.files == 1) {
      figures = Figure(work.bytes >> 20) + Say(" van ", " of ") + Figure(count.bytes >> 20) + " MB";
    } else if (TotalKnown()) {
      figures = files + Say(" van ", " of ") + Figure(static_cast<std::uint64_t>(count.files)) +
                Say(" bestanden", " files");
    } else {
      figures = files + Say(" bestanden", " files");
    }
    PlaceLine(figures);
    FlushScreen();
    return;
  }
  if (TotalKnown() && count.bytes == 0 && work.bytes == 0) {
    // A removal: files alone.
    figures = files + Say(" van ", " of ") + Figure(static_cast<std::uint64_t>(count.files)) +
              Say(" bestanden: ", " files: ");
  } else if (TotalKnown()) {
    figures = files + Say(" van ", " of ") + Figure(static_cast<std::uint64_t>(count.files)) +
              Say(" bestanden, ", " files, ") + Figure(work.bytes) + Say(" van ", " of ") + Figure(total) +
              " bytes: ";
  } else {
    figures = files + Say(" bestanden, ", " files, ") + Figure(work.bytes) + " bytes: ";
  }
  PlaceLine(figures + ShownName(work.name));
  FlushScreen();
}

// "Afbreken? (J/N)": true for J (or Y). One key answers; any other key
// rings and is not taken, and the answer shows at once.
bool AskStop() {
  std::string question = Say("Afbreken? (J/N) ", "Abort? (Y/N) ");
  PlaceLine(question);
  FlushScreen();
  for (;;) {
    KeyCode key = WaitKey();
    if (key == "j" || key == "J" || key == "y" || key == "Y") {
      PlaceLine(question + key);
      FlushScreen();
      return true;
    }
    if (key == "n" || key == "N" || key == KEY_ESC) break;
    PutText("\a");
    FlushScreen();
  }
  Draw();
  return false;
}

bool Tick() {
  if (work.stopped) return false;
  if (work.quietMilliseconds < 0) return true;
  if (count.on && !count.whole) CountSome(COUNT_STEPS);
  if (workReportHook) workReportHook(work.files);
  std::int64_t now = NowMilliseconds();
  std::int64_t pollEvery = work.quietMilliseconds == 0 ? 0 : POLL_MILLISECONDS;
  if (now - work.started < work.quietMilliseconds || now - work.lastPoll < pollEvery) return true;
  work.lastPoll = now;
  // Every key typed during the work is taken here: none reaches the panel.
  for (KeyCode key = PollKey(); !key.empty(); key = PollKey()) {
    if (key == KEY_ESC && AskStop()) {
      work.stopped = true;
      return false;
    }
  }
  if (work.lastDraw < 0 || now - work.lastDraw >= DRAW_MILLISECONDS) {
    work.lastDraw = now;
    Draw();
  }
  return true;
}

}  // namespace

void (*workReportHook)(int filesDone) = nullptr;

void ShowProgressIn(int row, int column, int width, int background) {
  progressPlace = Place{row, column, width, background};
}

void ShowWorkProgress(int quietMilliseconds) { work.quietMilliseconds = quietMilliseconds; }

void StartWork() {
  work.started = NowMilliseconds();
  work.lastPoll = 0;
  work.lastDraw = -1;
  work.files = 0;
  work.bytes = 0;
  work.name.clear();
  CloseCountLevels();
  count = Count{};
  if (!work.grouped) work.stopped = false;
}

void EndWork() {
  CloseCountLevels();
  count = Count{};
}

bool WorkOn(const char* name) {
  if (work.quietMilliseconds >= 0) work.name = name;
  return Tick();
}

bool WorkBytes(std::uint64_t bytes) {
  work.bytes += bytes;
  return Tick();
}

bool WorkFileDone() {
  ++work.files;
  return Tick();
}

void WorkCounted(std::uint64_t bytes) {
  ++work.files;
  work.bytes += bytes;
}

bool WorkStopped() { return work.stopped; }

void WorkCount(const std::string& posixPath, bool recurse, bool regularOnly) {
  if (work.quietMilliseconds < 0) return;
  if (count.on && (count.recurse != recurse || count.regularOnly != regularOnly)) count.broken = true;
  count.on = true;
  count.whole = false;
  count.recurse = recurse;
  count.regularOnly = regularOnly;
  count.roots.push_back(posixPath);
}

int WorkTotalFiles() { return TotalKnown() ? count.files : -1; }

int WorkFilesDone() { return work.files; }

void SetWorkGroup(bool grouped) {
  work.grouped = grouped;
  if (!grouped) work.stopped = false;
}

std::string StoppedText(int done, const char* dutchVerb, const char* englishVerb) {
  // The count finishes first where it can: the total is cheap beside the
  // work that was stopped.
  if (count.on && !count.broken) CountSome(STOP_COUNT_STEPS);
  std::string total;
  if (TotalKnown() && count.files >= done) total = Say(" van ", " of ") + Figure(static_cast<std::uint64_t>(count.files));
  return Figure(static_cast<std::uint64_t>(done)) + total + Say(" bestanden ", " files ") + Say(dutchVerb, englishVerb) +
         Say("; afgebroken.", "; aborted.");
}
