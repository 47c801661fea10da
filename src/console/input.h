// Line input at the cursor, on the console's key polling.
//
//     MoveCursor(1, 27);
//     std::string entry = InputLine();   // edited in place; Enter ends it
//     std::string name = InputItem();    // "? " first, then the typed name
#pragma once

#include <string>

#include "platform/console/keys.h"

// The typed line exactly as typed; Escape empties it without ending. A
// paste goes in as typed text (what does not fit is dropped, with the
// bell). firstKey, when given, is taken as the first key typed. In a field
// for a path (completesPaths) Tab completes the folder or name before the
// cursor and a second Tab lists the candidates on the rows below
// (console/pathfield.h); elsewhere Tab types blanks to the next tab stop.
std::string InputLine(const KeyCode& firstKey = "", bool completesPaths = false);
// InputLine kept to the rest of the cursor's row: a longer text scrolls
// sideways in it, so that the cursor always shows, and never reaches the
// rows below; Up and Down do nothing. At most 4096 bytes.
std::string InputLineInRow(bool completesPaths = false);
// A question on the header row (blanked first, 11 on 5) and its answer typed
// after it on that row, as InputLineInRow.
std::string InputOnHeaderRow(const std::string& prompt, bool completesPaths = false);
// Writes "? ", reads a line as InputLine, returns it as a name: the whole
// line, commas and leading blanks included; a line that begins (after
// blanks) with a double quote gives the text up to the next one, the quotes
// removed; a line of blanks is "".
std::string InputItem(bool completesPaths = false);
