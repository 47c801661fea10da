// Line input at the cursor, on the console's key polling.
//
//     MoveCursor(1, 27);
//     std::string entry = InputLine();   // edited in place; Enter ends it
//     std::string name = InputItem();    // "? " first, then the first item
#pragma once

#include <string>

// The typed line exactly as typed; Escape empties it without ending.
std::string InputLine();
// Writes "? ", reads a line as InputLine, returns its first item: leading
// blanks skipped; a quoted item runs to the next quote, commas included;
// otherwise it ends at the first comma (trailing blanks kept).
std::string InputItem();
