// The main loop and its key reading.
//
//     MainLoop();    // draws, reads a key, handles it, until Escape or 'x'
//
// ReadKey plays queued keys back first (highest index first), else waits
// for a typed key; it sets state.currentKey and state.shiftHeld.
#pragma once

void ReadKey();
void MainLoop();
