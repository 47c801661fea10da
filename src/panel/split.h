// The split screen: two folder halves side by side, one of them active.
//
//     ToggleSplit();     // '/': split on or off
//     SwitchHalves();    // Tab while split: the other half becomes active
#pragma once

void ToggleSplit();
void SwitchHalves();
