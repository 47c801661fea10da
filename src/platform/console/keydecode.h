// Turns the bytes a terminal sends for keys into the program's key strings
// (keys.h) with their Shift state. Pure: the caller reads the bytes and
// measures the time; nothing here does I/O or reads a clock.
//
// Understands xterm, tmux/screen and Linux-console sequences: CSI and SS3
// cursor and function keys with xterm modifiers ("ESC [1;2B" is Down with
// Shift), "ESC [n~" keys, the Linux console's "ESC [[A" function keys, Alt
// as an Escape prefix, and UTF-8 characters, which become code page 850
// bytes (a character the code page lacks becomes a character key, keys.h).
// Mouse reports in xterm's SGR form ("ESC [<0;12;5M") and its older form
// ("ESC [M" and three bytes) become the mouse keys of keys.h with their
// cell: a left press a click or a double click, the wheel its two keys;
// releases, drags and the other buttons nothing.
//
//     KeyDecoder decoder;
//     std::vector<DecodedKey> keys;
//     DecodeKeyBytes(decoder, bytesRead, keys);        // when bytes came
//     DecodeKeyPause(decoder, millisecondsSinceLastByte, keys);  // when none
//
// An Escape byte alone may begin a sequence, so it is held until another
// byte decides it or ESCAPE_DELAY_MILLISECONDS pass without one.
//
// A bracketed paste ("ESC [200~" text "ESC [201~") is one paste key
// (keys.h) holding the text: nothing pasted is ever taken for a key, an
// Enter or an Escape in it included. A paste whose end never comes is
// taken as ended after PASTE_END_MILLISECONDS without a byte.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/console/keys.h"

inline constexpr int ESCAPE_DELAY_MILLISECONDS = 50;

// A second press of the left button on the same cell within this time is a
// double click.
inline constexpr long DOUBLE_CLICK_MILLISECONDS = 400;

// A terminal sends a paste whole; this long a silence inside one means its
// end was lost.
inline constexpr int PASTE_END_MILLISECONDS = 1500;
// The most of a paste that is kept: more than any field holds (the rest of
// a longer one is dropped, and the field says so as of any paste too long
// for it).
inline constexpr std::size_t MAX_PASTE_BYTES = 65536;

struct DecodedKey {
  KeyCode key;
  bool shift;
  int row = 0;     // a mouse key's cell, from 1; 0 for other keys
  int column = 0;
};

// The keys a backend has decoded and not yet handed out, and the cell of
// the last mouse key it handed out (the console asks for it after the key).
struct DecodedKeys {
  std::deque<DecodedKey> waiting;
  int mouseRow = 0;
  int mouseColumn = 0;
};

// The next waiting key with its Shift state, its cell kept as the mouse's;
// "" when none waits.
KeyCode TakeDecodedKey(DecodedKeys& keys, bool& shift);

struct KeyDecoder {
  std::string held;  // bytes of a sequence not yet complete
  long lastClickMilliseconds = -DOUBLE_CLICK_MILLISECONDS - 1;  // when the left button was last pressed
  int lastClickRow = 0;
  int lastClickColumn = 0;
  bool pasting = false;  // between the start and the end of a paste
  std::string pasted;    // the paste's bytes so far, as the terminal sent them
};

// The two-byte key of a scan code, and the scan code of a letter key (either
// case; -1 for anything else), as Alt with the letter sends it. The virtual
// console's script names the same keys.
KeyCode ScanCodeKey(int scanCode);
// The key of a typed character: its code page 850 byte, or, for one the
// code page lacks, the character key of keys.h. On a UTF-8 console (code
// page 65001) every character past ASCII is a character key.
KeyCode CharacterKey(char32_t character);
int LetterScanCode(char letter);
// The paste key (keys.h) of a text as pasted, in UTF-8: each character in
// the console's code page (as CharacterKey gives it; in code page 850 one
// the code page lacks is dropped), a tab a blank, line breaks and other
// control characters left out; "" when nothing is left. A backend that
// gets pastes in another way (a console's clipboard event) makes its key here.
KeyCode PasteKey(const std::string& utf8);

// Appends the keys that bytes complete; an incomplete tail stays held.
// nowMilliseconds is the caller's clock when the bytes came: it tells a
// double click from two clicks.
void DecodeKeyBytes(KeyDecoder& decoder, const std::string& bytes, std::vector<DecodedKey>& keys,
                    long nowMilliseconds = 0);
// No byte came for elapsedMilliseconds: a held Escape (or Escape with one
// more byte) is taken as typed; other incomplete sequences are dropped.
void DecodeKeyPause(KeyDecoder& decoder, int elapsedMilliseconds, std::vector<DecodedKey>& keys);
// True while bytes are held waiting for the rest of a sequence (or of a paste).
bool KeyDecoderWaiting(const KeyDecoder& decoder);
// While it waits: how long a silence DecodeKeyPause needs to decide what
// is held (ESCAPE_DELAY_MILLISECONDS, or PASTE_END_MILLISECONDS in a paste).
int KeyDecoderPatience(const KeyDecoder& decoder);
