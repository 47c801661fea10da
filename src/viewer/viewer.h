// The file viewer and the list of viewed files.
//
//     state.currentName = name;
//     ViewFile();            // until Esc (typed or queued)
//     RecordViewedFile();    // after a visit started with Enter
//     ReopenViewedFile();    // for a digit key in state.currentKey
#pragma once

#include "platform/console/keys.h"

void ViewFile();
void RecordViewedFile();
void ReopenViewedFile();
// The keys 1 to 9, which name the viewed-file slots.
bool IsSlotDigit(const KeyCode& key);
