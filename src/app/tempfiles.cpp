#include "app/tempfiles.h"

#include <cstdio>

#include "app/state.h"
#include "platform/console/console.h"
#include "platform/files/files.h"
#include "platform/files/session.h"

std::string SlotFileName(const std::string& tail) { return "Z" + state.slotDigit + "105-" + tail; }

namespace {

// Naming a slot's file is where a copy relies on the slot being its own, so
// the lock is confirmed here (and taken back after a cleaner removed it,
// with the temp folder when that went too). A temp folder that cannot be
// made again leaves the copy nowhere to list a folder: it says so once, on
// the user's own screen after the terminal is handed back, and ends; there
// is nothing left to clean.
void KeepSlot() {
  KeepSlotLock();
  std::string problem = LostSlotProblem();
  if (problem.empty()) return;
  ReleaseSlot();
  BeginExternalProgram();
  std::fprintf(stderr, "%s\n", problem.c_str());
  EndProgram(1);
}

}  // namespace

std::string SlotFilePath(const std::string& tail) {
  KeepSlot();
  return TempPath(SlotFileName(tail));
}

std::string OtherSlotFilePath(char digit, const std::string& tail) {
  return TempPath(std::string("Z") + digit + "105-" + tail);
}

std::string SlotFileInCommand(const std::string& tail) {
  KeepSlot();
  return "%temp%\\" + SlotFileName(tail);
}

std::string SharedFilePath(const std::string& name) { return TempPath(name); }

std::string SharedFileInCommand(const std::string& name) { return "%temp%\\" + name; }
