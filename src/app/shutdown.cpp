#include "app/shutdown.h"

#include <string>

#include "app/state.h"
#include "app/tempfiles.h"
#include "extras/extras.h"
#include "platform/console/console.h"
#include "platform/files/files.h"
#include "platform/files/session.h"

namespace {

bool LeftWithX() { return state.currentKey == "x" || state.currentKey == "X"; }

// Characters with which a folder name could make the command prompt do
// more than change folder. Such a path is quoted and its percent signs
// doubled, so running the batch only ever changes folder.
bool NeedsQuoting(const std::string& path) {
  return path.find_first_of("&|<>^%") != std::string::npos;
}

std::string CdLine(const std::string& path) {
  if (!NeedsQuoting(path)) return "cd " + path;
  std::string escaped;
  for (char c : path) {
    escaped += c;
    if (c == '%') escaped += '%';
  }
  return "cd \"" + escaped + "\"";
}

}  // namespace

// Written whole or not at all: a prompt that runs a batch cut short by a
// full disk would land in some other folder.
void WriteExitBatch() {
  std::string batch = "@echo off\r\n";
  if (LeftWithX()) batch += state.currentPath.substr(0, 2) + "\r\n" + CdLine(state.currentPath) + "\r\n";
  ReplaceFile(SharedFilePath(EXIT_BATCH_NAME), batch);
  WriteShellCompanion(LeftWithX() ? state.currentPath : "");
}

void Shutdown() {
  RemoveStartCopy();
  for (const char* tail : SLOT_FILE_TAILS) RemoveFile(SlotFilePath(tail));
  RemoveFilesAtEnd();
  ReleaseSlot();
  WriteExitBatch();
  MoveCursor(state.lastBodyRow, 1);
  SetCursorVisible(true);
  EndProgram(0);
}
