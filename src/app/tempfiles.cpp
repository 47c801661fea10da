#include "app/tempfiles.h"

#include "app/state.h"
#include "platform/files/files.h"
#include "platform/files/session.h"

std::string SlotFileName(const std::string& tail) { return "Z" + state.slotDigit + "105-" + tail; }

// Naming a slot's file is where a copy relies on the slot being its own, so
// the lock is confirmed here (and taken back after a cleaner removed it).
std::string SlotFilePath(const std::string& tail) {
  KeepSlotLock();
  return TempPath(SlotFileName(tail));
}

std::string OtherSlotFilePath(char digit, const std::string& tail) {
  return TempPath(std::string("Z") + digit + "105-" + tail);
}

std::string SlotFileInCommand(const std::string& tail) {
  KeepSlotLock();
  return "%temp%\\" + SlotFileName(tail);
}

std::string SharedFilePath(const std::string& name) { return TempPath(name); }

std::string SharedFileInCommand(const std::string& name) { return "%temp%\\" + name; }
