// The text view: the body shows one line (or, while wrapLines is on, one
// piece: 80 bytes, or 80 columns in a UTF-8 view) per row, read from the file for every drawing, with tabs
// expanded to stops every 8 columns and the bytes 0, 7, 8, 10 and 13 shown
// as "."; its keys scroll, wrap, search and switch to the hex view.
//
//     DrawTextView();     // rows from firstShownLine, columns from firstShownColumn
//     ReadKey();
//     TextViewKey();      // acts on state.currentKey
#pragma once

#include <cstdint>

void DrawTextView();
// "*** Te groot! ***" on row 1 when the index has just reached a limit, or
// a key took a view cut at a limit to its last row; true when it was
// written, the title to be drawn again after the next key.
bool ShowCutNotice();
// As DrawTextView, with the columns [markColumn, markColumn + markWidth) of
// the tab-expanded text of body row markRow (0 for screen row 2) in light cyan.
void DrawTextRows(std::int64_t markRow, std::int64_t markColumn, std::int64_t markWidth);
void TextViewKey();

// What the row of an entry (a line, or a piece while wrapping) shows: the
// characters that begin from start (column 0) up to end, read no further
// than the line's text reaches.
struct TextRow {
  std::int64_t start;
  std::int64_t end;
  std::int64_t textEnd;
};
TextRow EntryRow(std::int64_t entry);
