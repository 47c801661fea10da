// Progress and stopping of long file work: a clock looked at on every
// report, the screen and the keyboard only a few times a second.
#include "platform/progress.h"

#include <time.h>

#include <cstdio>

#include "platform/command.h"
#include "platform/console.h"
#include "platform/interp.h"
#include "platform/keys.h"
#include "platform/paths.h"

namespace {

constexpr long POLL_MILLISECONDS = 50;   // keys looked at
constexpr long DRAW_MILLISECONDS = 250;  // figures redrawn

struct Work {
  int quietMilliseconds = -1;  // -1: never shown, no key read (zavro-cmd)
  long started = 0;
  long lastPoll = 0;
  long lastDraw = -1;
  int files = 0;
  std::uint64_t bytes = 0;
  std::string name;
  bool stopped = false;
  bool grouped = false;
} work;

long NowMilliseconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// Where the figures and the question go: the program's place for
// questions, else the header row.
void PlaceLine(const std::string& text) {
  int row = 1, column = 1, width = 80, background = 5, foreground = 11;
  if (QuestionPlace(row, column, width, background)) foreground = 15;
  std::string shown = text.size() > static_cast<std::size_t>(width) ? text.substr(0, width - 1) + "~" : text;
  shown.resize(static_cast<std::size_t>(width), ' ');
  // The interpreter's messages and questions go on where the cursor was;
  // in the program's place for them, from its start.
  int cursorRow = GetCursorRow(), cursorColumn = GetCursorColumn();
  SetColors(foreground, background);
  MoveCursor(row, column);
  PutText(shown);
  if (foreground == 15) {
    MoveCursor(row, column);
  } else {
    MoveCursor(cursorRow, cursorColumn);
  }
}

void Draw() {
  char figures[96];
  std::snprintf(figures, sizeof figures, Say("%d bestanden, %llu bytes: ", "%d files, %llu bytes: "), work.files,
                static_cast<unsigned long long>(work.bytes));
  PlaceLine(figures + ShownName(work.name));
  FlushScreen();
}

// "Afbreken? (J/N)": true for J (or Y).
bool AskStop() {
  PlaceLine(Say("Afbreken? (J/N)", "Abort? (Y/N)"));
  FlushScreen();
  for (;;) {
    KeyCode key = WaitKey();
    if (key == "j" || key == "J" || key == "y" || key == "Y") return true;
    if (key == "n" || key == "N" || key == KEY_ESC) break;
  }
  Draw();
  return false;
}

bool Tick() {
  if (work.stopped) return false;
  if (work.quietMilliseconds < 0) return true;
  if (workReportHook) workReportHook(work.files);
  long now = NowMilliseconds();
  long pollEvery = work.quietMilliseconds == 0 ? 0 : POLL_MILLISECONDS;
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

void ShowWorkProgress(int quietMilliseconds) { work.quietMilliseconds = quietMilliseconds; }

void StartWork() {
  work.started = NowMilliseconds();
  work.lastPoll = 0;
  work.lastDraw = -1;
  work.files = 0;
  work.bytes = 0;
  work.name.clear();
  if (!work.grouped) work.stopped = false;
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

int WorkFilesDone() { return work.files; }

void SetWorkGroup(bool grouped) {
  work.grouped = grouped;
  if (!grouped) work.stopped = false;
}

std::string StoppedText(int done, const char* dutchVerb, const char* englishVerb) {
  return std::to_string(done) + Say(" bestanden ", " files ") + Say(dutchVerb, englishVerb) +
         Say("; afgebroken.", "; aborted.");
}
