#include <string>

#include "app/state.h"
#include "viewer/common.h"
#include "viewer/viewer.h"

bool IsSlotDigit(const KeyCode& key) { return key.size() == 1 && key[0] >= '1' && key[0] <= '9'; }

void RecordViewedFile() {
  // A visit that queued keys (F4, Ins, Del, a digit, the split screen's
  // Tabs) is not recorded.
  if (state.viewedCount >= VIEWED_SLOTS || state.queuedKeyCount != 0) return;
  ViewedFile& slot = state.viewedFiles[state.viewedCount++];
  slot.path = state.currentPath + state.currentName;
  slot.savedHexPosition = state.hexPosition;
  slot.savedFirstLine = state.firstShownLine;
}

void ReopenViewedFile() {
  if (!IsSlotDigit(state.currentKey)) return;
  state.reopening = 1;
  state.currentSlot = state.currentKey[0] - '1';
  if (state.currentSlot < state.viewedCount) {
    state.currentName = state.viewedFiles[state.currentSlot].path;
    ViewFile();
  }
  state.reopening = 0;
}

void ViewerDigitKey() {
  // Only a file that a digit opened has a slot of its own; a file opened
  // with Enter keeps nothing here, so every slot keeps its own place.
  if (state.reopening && state.currentSlot >= 0 && state.currentSlot < VIEWED_SLOTS) {
    ViewedFile& slot = state.viewedFiles[state.currentSlot];
    slot.savedHexPosition = state.hexPosition;
    slot.savedFirstLine = state.firstShownLine;
  }
  state.currentSlot = state.currentKey[0] - '1';
  QueueKeys({state.currentKey});
  state.currentKey = KEY_ESC;
}
