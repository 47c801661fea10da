#include "app/tempfiles.h"

#include "app/state.h"
#include "platform/files.h"

std::string SlotFileName(const std::string& tail) { return "Z" + state.slotDigit + "105-" + tail; }

std::string SlotFilePath(const std::string& tail) { return TempPath(SlotFileName(tail)); }

std::string SlotFileInCommand(const std::string& tail) { return "%temp%\\" + SlotFileName(tail); }

std::string SharedFilePath(const std::string& name) { return TempPath(name); }

std::string SharedFileInCommand(const std::string& name) { return "%temp%\\" + name; }
