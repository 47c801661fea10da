// The split screen: two folder halves side by side, one of them active.
// The active half's folder, cursor and scroll are the ordinary panel state;
// the other half's wait in state.otherPath, otherCursorRow and
// otherScrollOffset, and its drawing stays on the screen as last drawn.
//
//     ToggleSplit();          // '/': split on or off
//     SwitchHalves();         // Tab while split: the other half becomes active
//     QueueBothHalves();      // after changing files: both halves are listed again
#pragma once

void ToggleSplit();
void SwitchHalves();
// Queues two Tabs while the screen is split: the first makes the other half
// active and the next pass lists and draws it, the second comes back and
// the pass after draws this half again. Nothing is queued otherwise.
void QueueBothHalves();
