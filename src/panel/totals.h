// The number of files and bytes in the folder under the cursor ('g'), all
// its subfolders, hidden and system files included: the grand total line of
// the interpreter's dir /s, picked out with find and shown over the start
// of the header row until a key comes.
//
//     FolderTotals();   // the main loop then redraws and handles that key
#pragma once

#include <string>

void FolderTotals();

// A totals line of dir output: blanks, then a count ("  12 bestand(en) ...").
// Entry lines begin with their date and header lines with a word, so an
// entry named "bestand(en).txt" or a path holding "map(pen)" is never one.
bool IsTotalsLine(const std::string& line);
