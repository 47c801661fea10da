// Key codes as the program sees them.
//
// A key is a string of zero, one or two bytes: "" when no key was waiting,
// one byte for a key that types a character (in code page 850), and byte 255
// followed by the key's scan-code character for a key that types nothing
// (and, longer, a character the code page lacks: IsCharacterKey).
// A two-byte key is recognised by its second byte only, so keys the program
// queues for itself may carry another first byte (" P" acts as Down):
//
//     if (KeyIs(currentKey, KEY_DOWN)) ...
#pragma once

#include <string>

using KeyCode = std::string;

inline const KeyCode KEY_ENTER = "\r";
inline const KeyCode KEY_ESC = "\x1b";
inline const KeyCode KEY_TAB = "\t";
inline const KeyCode KEY_BACKSPACE = "\b";
inline const KeyCode KEY_UP = "\xff" "H";
inline const KeyCode KEY_DOWN = "\xff" "P";
inline const KeyCode KEY_LEFT = "\xff" "K";
inline const KeyCode KEY_RIGHT = "\xff" "M";
inline const KeyCode KEY_HOME = "\xff" "G";
inline const KeyCode KEY_END = "\xff" "O";
inline const KeyCode KEY_PGUP = "\xff" "I";
inline const KeyCode KEY_PGDN = "\xff" "Q";
inline const KeyCode KEY_INS = "\xff" "R";
inline const KeyCode KEY_DEL = "\xff" "S";
inline const KeyCode KEY_F1 = "\xff" ";";
inline const KeyCode KEY_F2 = "\xff" "<";
inline const KeyCode KEY_F3 = "\xff" "=";
inline const KeyCode KEY_F4 = "\xff" ">";
inline const KeyCode KEY_CTRL_LEFT = "\xff" "s";
inline const KeyCode KEY_CTRL_RIGHT = "\xff" "t";

// Keys the program never acts on; they exist so that they are not taken for
// the plain keys above.
inline const KeyCode KEY_CTRL_HOME = "\xff" "w";
inline const KeyCode KEY_CTRL_END = "\xff" "u";
inline const KeyCode KEY_CTRL_PGDN = "\xff" "v";
inline const KeyCode KEY_CTRL_PGUP = "\xff" "\x84";
inline const KeyCode KEY_CTRL_UP = "\xff" "\x8d";
inline const KeyCode KEY_CTRL_DOWN = "\xff" "\x91";
inline const KeyCode KEY_F11 = "\xff" "\x85";
inline const KeyCode KEY_F12 = "\xff" "\x86";
inline const KeyCode KEY_SHIFT_TAB = "\xff" "\x0f";

// Control keys a terminal user expects: Ctrl+L draws the screen again (the
// console takes it itself), Ctrl+O opens a shell from the panel.
inline const KeyCode KEY_CTRL_L = "\x0c";
inline const KeyCode KEY_CTRL_O = "\x0f";

// Mouse events, where the terminal reports them, as keys of the program's
// own; GetMousePosition (console.h) tells the cell. Only WaitKeyOrMouse
// hands them out, so a box waiting for its answer never sees one.
inline const KeyCode KEY_MOUSE_CLICK = "\xff" "\xf0";   // left button pressed
inline const KeyCode KEY_MOUSE_DOUBLE = "\xff" "\xf1";  // pressed again soon on the same cell
inline const KeyCode KEY_WHEEL_UP = "\xff" "\xf2";
inline const KeyCode KEY_WHEEL_DOWN = "\xff" "\xf3";
inline bool IsMouseKey(const KeyCode& key) {
  return key.size() == 2 && static_cast<unsigned char>(key[1]) >= 0xf0 && static_cast<unsigned char>(key[1]) <= 0xf3;
}

// A paste (the terminal's bracketed paste) is one key: KEY_PASTE's two
// bytes followed by the pasted text in the console's code page, its line
// breaks and control characters already taken out (keydecode.h, PasteKey).
// It is longer than two bytes and begins with 255, so no key test takes it
// for a key; only WaitKeyOrPaste hands it out, to the fields that take text,
// which take it as typed text (PastedCharacters, console.h). A paste
// anywhere else is dropped.
inline const KeyCode KEY_PASTE = "\xff" "\xf4";
inline bool IsPasteKey(const KeyCode& key) { return key.size() > 2 && key[0] == KEY_PASTE[0] && key[1] == KEY_PASTE[1]; }

// A typed character that code page 850 lacks ("ł", "文") comes as byte 0
// followed by the character's UTF-8 bytes, three to five bytes in all; on a
// UTF-8 console (code page 65001) so does every character past ASCII. The
// search prompt of a UTF-8 view takes it, and on a UTF-8 console the fields
// and prompts that take a name; every other key test passes it over, as a
// key of that length matches none.
inline bool IsCharacterKey(const KeyCode& key) { return key.size() >= 3 && key[0] == '\0'; }

// True when key is want: two-byte keys compare by their second byte only.
inline bool KeyIs(const KeyCode& key, const KeyCode& want) {
  if (want.size() == 2) return key.size() == 2 && key[1] == want[1];
  return key == want;
}
