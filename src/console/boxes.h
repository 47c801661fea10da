// Boxes drawn straight onto the panel, their shadows and the help screen.
//
//     MoveCursor(6, KEEP); SetColors(15, 2);
//     for (...) { MoveCursor(KEEP, 7); PutLine(row); }   // rows of the box width
//     DrawShadow(8, 75, 7, 19, 8, 0);
#pragma once

// Re-colours row lastRow from firstColumn to lastColumn, then column
// lastColumn from firstRow to lastRow, keeping the characters shown.
void DrawShadow(int firstColumn, int lastColumn, int firstRow, int lastRow, int foreground,
                int background);
// The help screen; waits for a key, which has no further effect.
void ShowHelp();
