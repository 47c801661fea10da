// Line input at the cursor, on the console's key polling.
//
//     MoveCursor(1, 27);
//     std::string entry = InputLine();   // edited in place; Enter ends it
//     std::string name = InputItem();    // "? " first, then the first item
#pragma once

#include <string>

#include "platform/console/keys.h"

// The typed line exactly as typed; Escape empties it without ending. A
// paste goes in as typed text (what does not fit is dropped, with the
// bell). firstKey, when given, is taken as the first key typed.
std::string InputLine(const KeyCode& firstKey = "");
// InputLine kept to the rest of the cursor's row: a longer text scrolls
// sideways in it, so that the cursor always shows, and never reaches the
// rows below; Up and Down do nothing. At most 4096 bytes.
std::string InputLineInRow();
// Writes "? ", reads a line as InputLine, returns its first item: leading
// blanks skipped; a quoted item runs to the next quote, commas included;
// otherwise it ends at the first comma (trailing blanks kept).
std::string InputItem();
