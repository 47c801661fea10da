// What the parts of the viewer share: the title row, the body height and the
// way the viewer hands keys to the panel.
//
//     DrawViewerTitle();                       // row 1, "F1 = help" when it fits
//     for (int row = 0; row < BodyRows(); ++row) ...
//     QueueKeys({KEY_UP, KEY_ENTER});           // the panel takes Up first
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/console/keys.h"

// Row 1 in light cyan on magenta: the title, "F1 = help" at column 71 when
// the title's last 12 characters are blanks, and "UTF-8" at column 64 for a
// UTF-8 view when the title leaves columns 64 to 68 blank.
void DrawViewerTitle();
// The title and, on the row below the body, the panel's footer: what a new
// console height leaves for the viewer to draw again.
void DrawViewerFrame();
// Text rows of the body: lastBodyRow - 1, never below 0.
int BodyRows();
// The width of the viewer's rows: 80 columns, or a wide panel's. What the
// viewer counts in 80s (wrapped pieces, hex rows) stays so, the rest of
// such a row blank.
int ViewColumns();
// The columns of text a text row shows: 80 of a wrapped piece, the row's
// width when lines are not wrapped.
int TextColumnsShown();
// Replaces the key queue; the keys are taken in the order given.
void QueueKeys(std::initializer_list<KeyCode> keys);
// A digit 1 to 9 in either view: stores the place of a file a digit opened,
// names the new slot and leaves with the digit queued (currentKey becomes Esc).
void ViewerDigitKey();
// Offset rounded down to a multiple of 512.
inline std::int64_t BlockFloor(std::int64_t offset) { return offset - offset % 512; }
