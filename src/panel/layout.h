// The panel's width: the 80 columns the screen is laid out for, or the
// terminal's own with ZAVRO_COLUMNS=full (switched by 'c' while running).
// The header and footer span it, the name column grows with it (the line
// number stays at the right edge), and the halves of a split screen share
// it with the two divider columns between them. Boxes and dialogs keep
// their place and size at the left.
//
//     UsePanelWidth();       // each pass: the grid as wide as the setting asks
//     PanelColumns();        // 200 on a 200-column terminal with the setting
//     HalfColumns(41);       // 99: the right half's width there
//     HalfOffset(41);        // 101: the columns before the right half
#pragma once

// True when the environment asks for the terminal's width (ZAVRO_COLUMNS=full).
bool FullWidthAsked();
// The grid takes the width state.fullWidth asks for; true when that changed
// its width (everything on the screen must then be drawn again).
bool UsePanelWidth();
// 'c': the terminal's width or 80 columns, from the next pass on.
void ToggleFullWidth();
int PanelColumns();
// The width to ask for when the console's size is set: the terminal's own
// while the panel takes it (a request for 80 would narrow a wide window).
int AskedColumns();
// Wider than 80 columns: a name too long for its column ends in '~' there.
bool WidePanel();
// A half by its state.halfColumnOffset (0 left, 41 right): its width, and
// the columns before it (0 for the left half; the left half and the
// divider for the right one). At 80 columns both are 39 wide, the right
// one from column 42.
int HalfColumns(int half);
int HalfOffset(int half);
