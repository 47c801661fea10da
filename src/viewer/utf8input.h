// Text in UTF-8 at the search prompt of a UTF-8 view: what is typed there
// may be any character (a code page 850 key, or a character key of keys.h
// for one the code page lacks) and is kept as UTF-8 bytes, so that the
// search finds it as the file holds it.
//
//     MoveCursor(1, 10);
//     PutUtf8Text(state.lastSearchText);          // the last text, shown
//     std::string text = InputUtf8Text(firstKey); // edited on row 1 until Enter
#pragma once

#include <string>

#include "platform/console/keys.h"

// Writes UTF-8 text at the cursor: each character as it is, a byte that
// starts no valid sequence as its code page 850 character.
void PutUtf8Text(const std::string& text);
// Reads a line at the cursor on row 1, beginning with the key `first`, until
// Enter; the line stays on row 1 and within MAX_SEARCH_TEXT bytes (a key
// that would pass either sounds the bell). Editing as InputLine's: Left,
// Right, Home, End, Backspace, Delete, Tab, and Escape to empty the line.
// Whatever was shown from the cursor on to `shownColumns` is blanked.
std::string InputUtf8Text(const KeyCode& first, int shownColumns);
// The columns text takes when PutUtf8Text writes it.
int Utf8TextColumns(const std::string& text);
