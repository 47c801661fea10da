#include "panel/split.h"

#include <string>
#include <utility>

#include "app/state.h"
#include "panel/drivepath.h"
#include "panel/layout.h"
#include "panel/listing.h"
#include "panel/mainloop.h"
#include "platform/console/console.h"
#include "platform/files/files.h"

namespace {

// The half being left keeps showing where its cursor stands: the cursor
// row's characters in brightened colours on green.
void MarkInactiveCursorRow() {
  int row = state.cursorRow + 1;
  int first = HalfOffset(state.halfColumnOffset) + 1;
  for (int column = first; column < first + HalfColumns(state.halfColumnOffset); ++column) {
    int foreground = ReadCellColors(row, column) & 15;
    SetColors((foreground + 8) % 16, 2);
    RecolourCells(row, column, 1);
  }
  SetColors(7, 1);
}

}  // namespace

void QueueBothHalves() {
  if (state.splitScreen != 1) return;
  state.keyQueue[0] = KEY_TAB;
  state.keyQueue[1] = KEY_TAB;
  state.queuedKeyCount = 2;
}

void ToggleSplit() {
  state.splitScreen = 1 - state.splitScreen;
  state.otherCursorRow = state.cursorRow;
  state.otherScrollOffset = state.scrollOffset;
  state.otherPath = state.currentPath;
  state.otherFolderShown = state.folderShown;
  // Both halves start on the same folder, drawn in the split layout, and
  // the half that was active is active again.
  QueueBothHalves();
}

void SwitchHalves() {
  MarkInactiveCursorRow();
  state.halfColumnOffset = 41 - state.halfColumnOffset;
  std::swap(state.cursorRow, state.otherCursorRow);
  std::swap(state.scrollOffset, state.otherScrollOffset);
  std::swap(state.currentPath, state.otherPath);
  ExchangeHalfListings();
  std::swap(state.folderShown, state.otherFolderShown);
  ChangeFolder(state.currentPath);
  state.folderDepth = PathDepth(state.currentPath);
  // The entry last under the cursor belongs to the other half's folder.
  ForgetEntryUnderCursor();
}
