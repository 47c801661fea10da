/*
 * Runs the viewer without the panel: the constructor resets the shared program state and the
 * virtual console, and View and Reopen queue a key script before running the routine that reads
 * it. Row then reads the result back from the screen.
 */
#include "viewer/viewer_rig.h"

#include <filesystem>
#include <fstream>

#include "app/state.h"
#include "platform/console/console.h"
#include "platform/files/files.h"
#include "platform/console/virtual_console.h"
#include "viewer/viewer.h"

ViewerRig::ViewerRig(int rows) {
  std::int64_t* lineStarts = state.lineStarts;
  std::int64_t* pieceStarts = state.pieceStarts;
  // Closed before the reset, which would otherwise drop the only handle kept here; the two array
  // pointers are carried across it for the same reason.
  if (state.viewedFile) CloseBinary(state.viewedFile);
  state = ProgramState{};
  state.lineStarts = lineStarts;
  state.pieceStarts = pieceStarts;
  state.lastBodyRow = rows - 1;
  state.alternateLastBodyRow = 33;
  state.hexOffsets = 1;
  // 14 characters and 66 blanks fill 80 columns.
  state.footerLine = std::string(" 3 bestand(en)") + std::string(66, ' ');
  box.Folder("c/work");
  ChangeFolder("C:\\work");
  state.currentPath = "C:\\work\\";
  VirtualReset(rows);
}

ViewerRig::~ViewerRig() {
  if (state.viewedFile) CloseBinary(state.viewedFile);
  state.viewedFile = nullptr;
}

void ViewerRig::Write(const std::string& name, const std::string& content) const {
  box.File("c/work/" + name, content);
}

void ViewerRig::WriteSparse(const std::string& name, std::int64_t size) const {
  std::ofstream(box.Path("c/work/" + name), std::ios::binary | std::ios::trunc).close();
  std::filesystem::resize_file(box.Path("c/work/" + name), static_cast<std::uintmax_t>(size));
}

bool ViewerRig::View(const std::string& name, const std::string& script) const {
  state.currentName = name;
  state.reopening = 0;  // as the panel's Enter, even after a reopening cut short
  VirtualQueueKeys(script);
  return RunRoutine(ViewFile);
}

bool ViewerRig::Reopen(char digit, const std::string& script) const {
  // The slot follows from this key: '5' gives currentSlot 4.
  state.currentKey = std::string(1, digit);
  VirtualQueueKeys(script);
  return RunRoutine(ReopenViewedFile);
}

std::string NumberedLines(const std::string& prefix, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += prefix + "line " + std::to_string(i) + "\n";
  return text;
}

std::string ViewerRig::Row(int r) {
  std::string text = ScreenRow(2 + r);
  // On a blank row npos + 1 wraps to 0, giving an empty string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}
