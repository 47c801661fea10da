// Line input at the cursor, on the console's key polling.
//
//     MoveCursor(1, 27);
//     std::string entry = InputLine();   // edited in place; Enter ends it
//     std::string name = InputItem();    // "? " first, then the typed name
#pragma once

#include <string>

// The typed line exactly as typed; Escape empties it without ending.
std::string InputLine();
// Writes "? ", reads a line as InputLine, returns it as a name: the whole
// line, commas and leading blanks included; a line that begins (after
// blanks) with a double quote gives the text up to the next one, the quotes
// removed; a line of blanks is "".
std::string InputItem();
