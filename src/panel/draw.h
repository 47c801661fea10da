// Panel drawing: the header on row 1, the listing window on rows 2 to
// state.lastBodyRow, the footer below. One full redraw per pass of the main
// loop; nothing is updated in place. Drawing also sets state.currentLine,
// the display line of the entry under the cursor.
//
//     DrawPanel();                               // lists the folder on the way
//     DrawListingWindow();                       // the body rows again, listing nothing
//     std::string flags = ReadAttributeFlags("verslag.txt");   // "A  R"
#pragma once

#include <string>

// A row's attribute flags come from what the listing kept of its entry
// (ListedAttributesOf), so drawing looks no name up; the cursor row also sets
// state.currentIdentity, and a cursor on a blank row stands on no entry.
//
// Draws the whole panel (full width, or the active half of a split screen),
// producing the listing between the header and the footer. Leaves colours 7
// on 1 and the cursor at row 2, column 1.
void DrawPanel();
// Draws the window rows alone, from the listing files as they stand: for a
// routine that moves the cursor while a prompt covers the header.
void DrawListingWindow();

// "A", "S", "H", "R" or a blank each, for an entry of the current folder
// looked up by name; four blanks when there is no such entry.
std::string ReadAttributeFlags(const std::string& name);

// The display form of a listing line: the date, time, attribute flags (its
// entry looked up by name) and size (in thousands when it is too wide), the
// name still at nameColumn.
std::string BuildDisplayLine(std::string line);

// The 80-column text of row 1 for state.currentPath.
std::string BuildHeaderLine();
