// The panel's wait: one blocking wait on the terminal, the watch descriptor
// and the next time a drawing is due.
#include "panel/follow.h"

#include <algorithm>

#include "app/state.h"
#include "panel/listing.h"
#include "panel/sameentry.h"
#include "panel/split.h"
#include "platform/console/console.h"
#include "platform/files/folderwatch.h"

namespace {

// A busy folder is drawn again at most this often, and never more often
// than four times the last drawing took (so drawing takes at most a fifth of
// the time and keys stay quick in a large folder).
constexpr long long MIN_DRAW_INTERVAL_MILLISECONDS = 250;
constexpr long long DRAW_COST_FACTOR = 4;

KeyCode heldKey;            // a key that waits for the drawing of a change
bool holding = false;
bool keyAfterChange = false;
bool drawingAsked = false;  // the wait last ended for a drawing
long long lastDrawAsked = -1'000'000;  // when the wait last ended for a drawing
long long drawCost = 0;                // how long the drawing after that took
long long drawnAt = 0;                 // when the panel was last drawn

int ActiveSlot() { return state.halfColumnOffset == 0 ? 0 : 1; }

bool OtherShown() { return state.splitScreen == 1; }

bool ActiveChanged() { return FolderChangeReported(ActiveSlot()); }

bool OtherChanged() { return OtherShown() && FolderChangeReported(1 - ActiveSlot()); }

bool Unfollowed() {
  return !FolderWatchedInFull(ActiveSlot()) || (OtherShown() && !FolderWatchedInFull(1 - ActiveSlot()));
}

// Ends the wait for a drawing: the other half's change queues both halves,
// the active half's is drawn by the next pass anyway.
KeyCode AskDrawing(bool otherHalf) {
  if (otherHalf) QueueBothHalves();
  lastDrawAsked = ClockMilliseconds();
  drawingAsked = true;
  return "";
}

// Only the active half changed, and only in its entries' contents: the
// lines still name what they named.
bool OnlyContentsChanged(bool active, bool other) { return active && !other && ListingLinesStillHold(); }

}  // namespace

KeyCode WaitKeyFollowingFolders() {
  long long now = ClockMilliseconds();
  if (lastDrawAsked >= 0 && drawnAt < lastDrawAsked) drawCost = now - lastDrawAsked;
  drawnAt = now;
  keyAfterChange = false;
  drawingAsked = false;
  if (holding) {
    holding = false;
    keyAfterChange = true;
    return heldKey;
  }
  long long relist = static_cast<long long>(RelistSeconds()) * 1000;
  for (;;) {
    now = ClockMilliseconds();
    bool active = ActiveChanged();
    bool other = OtherChanged();
    bool unfollowed = relist > 0 && Unfollowed();
    long long drawDue = lastDrawAsked + std::max(MIN_DRAW_INTERVAL_MILLISECONDS, DRAW_COST_FACTOR * drawCost);
    // Keys already typed go first when the change moved no line.
    bool keysFirst = OnlyContentsChanged(active, other) && KeyWaiting();
    if ((active || other) && now >= drawDue && !keysFirst) return AskDrawing(other);
    if (unfollowed && now >= drawnAt + relist) return AskDrawing(OtherShown() && !FolderWatchedInFull(1 - ActiveSlot()));
    // A change already noted waits for its time only; else the watch may end the wait.
    long long until = -1;
    if (active || other) until = drawDue;
    if (unfollowed) until = until < 0 ? drawnAt + relist : std::min(until, drawnAt + relist);
    int milliseconds = until < 0 ? -1 : static_cast<int>(std::max<long long>(until - now, 0));
    KeyCode key = WaitKeyOrMouseFor(milliseconds, active || other ? -1 : FolderWatchDescriptor());
    ExpectWatchEvents();
    if (key.empty()) continue;
    if (ActiveChanged() && !OnlyContentsChanged(true, OtherChanged())) {
      // Typed while the screen showed what is no longer there: drawn first.
      heldKey = key;
      holding = true;
      NoteShownEntries();
      return AskDrawing(false);
    }
    return key;
  }
}

bool KeyCameAfterChange() { return keyAfterChange; }

void DropHeldKey() { holding = false; }

bool DrawingChangeAsked() { return drawingAsked; }
