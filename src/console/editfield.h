// The one-line edit field of the dialogs: edits a string in place on the
// screen, white on green, with a black-on-white block for the cursor. The
// caller has already written the text at (row, startColumn) and decides
// what the key that ended the field means.
//
//     std::string value = state.helpers.textEditor;   // already shown at 20, 15
//     EditField(20, 15, 70, value);
//     if (KeyIs(state.lastEditKey, KEY_DOWN)) ...      // Enter, Escape, Up or Down
#pragma once

#include <string>

// Edits text until Enter, Escape, Up or Down; text is changed on every key,
// whatever key ends the call, and comes back without trailing blanks.
// state.lastEditKey holds the key that ended it. The first character typed
// replaces the whole old value; after a movement key typing overwrites. The
// cursor never passes maxColumn, so typing alone never makes the text longer
// than the field.
void EditField(int startColumn, int row, int maxColumn, std::string& text);
