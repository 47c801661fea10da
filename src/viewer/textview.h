// The text view: the body shows one line (or, while wrapLines is on, one
// 80-byte piece) per row, read from the file for every drawing, with tabs
// expanded to stops every 8 columns and the bytes 0, 7, 8, 10 and 13 shown
// as "."; its keys scroll, wrap, search and switch to the hex view.
//
//     DrawTextView();     // rows from firstShownLine, columns from firstShownColumn
//     ReadKey();
//     TextViewKey();      // acts on state.currentKey
#pragma once

#include <cstdint>
#include <string>

void DrawTextView();
// As DrawTextView, with the columns [markColumn, markColumn + markWidth) of
// the tab-expanded text of body row markRow (0 for screen row 2) in light cyan.
void DrawTextRows(std::int64_t markRow, std::int64_t markColumn, std::int64_t markWidth);
void TextViewKey();

// The shown form of the file bytes [from, textEnd): tabs expanded from
// column 1 at from, control bytes replaced; at least `columns` characters
// when the bytes reach that far.
std::string ShownText(std::int64_t from, std::int64_t textEnd, std::int64_t columns);
// The offset just after the text of the line, its terminator (LF or CR LF) left out.
std::int64_t LineTextEnd(std::int64_t line);
// The column (0-based) reached after the bytes [from, upTo) in that form,
// starting at column `column`; bytes past textEnd (a terminator) take one
// column each.
std::int64_t ShownWidth(std::int64_t from, std::int64_t textEnd, std::int64_t upTo, std::int64_t column = 0);
