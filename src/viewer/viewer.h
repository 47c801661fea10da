// The file viewer and the list of viewed files.
//
//     state.currentName = name;
//     ViewFile();            // until Esc (typed or queued)
//     RecordViewedFile();    // after a visit started with Enter
//     ReopenViewedFile();    // for a digit key in state.currentKey
#pragma once

void ViewFile();
void RecordViewedFile();
void ReopenViewedFile();
