// The panel's wait for a key, which follows the folders shown meanwhile.
// While no key comes it blocks on the terminal and the folder watch; a
// change the watch reports in the active half's folder ends the wait with
// no key, so that the main loop's next pass lists and draws it again; a
// change in the other half's folder queues both halves. A folder that keeps
// changing is drawn again at most a few times a second, and a folder the
// watch cannot follow in full is listed again every RelistSeconds().
//
//     DrawPanel();
//     state.currentKey = WaitKeyFollowingFolders();  // "" when only drawing is due
//     if (KeyCameAfterChange()) ...check the entries the key acts on...
#pragma once

#include "platform/console/keys.h"

// The next key, or "" when the panel is to be listed and drawn again first
// (both halves queued when the other half changed). A key that comes while
// a change of the active half's folder waits to be drawn is held: the wait
// returns "" for the drawing, and the next call the key. A key that comes
// while the change is only writes to entries (ListingLinesStillHold) is not
// held, and while keys keep coming such a change waits for a pause in them.
KeyCode WaitKeyFollowingFolders();

// True when the wait last ended for a drawing (a change due, the timer of
// a folder not watched in full): the pass is to list the folder again even
// where only the contents of its entries changed.
bool DrawingChangeAsked();

// True while the key just returned was typed before the screen showed a
// change the watch reported: the listing was made and drawn again before the
// key acts, so that the entry under the cursor or a selected entry may no
// longer be the one the user saw. Commands that act on entries check them
// here and do nothing when one is not the same.
bool KeyCameAfterChange();

// Drops a key held for the drawing of a change, as a refusal drops the keys
// typed ahead: it was typed before the message showed.
void DropHeldKey();
