// The main loop and its key reading.
//
//     MainLoop();    // draws, reads a key, handles it, until Escape or 'x'
//
// ReadKey plays queued keys back first (highest index first), else waits
// for a typed key; it sets state.currentKey and state.shiftHeld.
//
// Every routine that shows another folder in the panel (Enter, the path
// change, Tab between halves) forgets the entry under the cursor:
//
//     state.currentPath = newPath;
//     ForgetEntryUnderCursor();   // no command acts on the old folder's entry
#pragma once

void ReadKey();
void MainLoop();

// The cursor row kept for a depth or a half may lie below the last entry of
// the folder now shown; there the entry last drawn under the cursor belongs
// to another folder. So after a change of folder no entry stands under the
// cursor (state.currentLine is "") until a drawing puts the cursor on one.
void ForgetEntryUnderCursor();

// At the start of a pass of the main loop or the viewer: when the terminal
// changed its height, the body follows it (state.lastBodyRow) and true comes
// back, so that the caller draws what the old height left out.
bool FollowConsoleSize();
