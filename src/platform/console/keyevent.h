// Turns the Windows console's input events (what ReadConsoleInputW returns)
// into the program's key strings (keys.h) with their Shift state. Pure and
// portable: the events are described by the fields the console gives, with
// the console's own flag values, so that the table tests run on Linux and
// under Wine alike; backend_console_win32.cpp copies each record in.
//
// A key that types a character gives its code page 850 byte (a character
// key for one the code page lacks); a key that types nothing gives byte 255
// and its scan-code character, chosen by the virtual key, with Ctrl and Alt
// changing the movement keys and the function keys as the keyboard of old
// did; Shift comes with the event, so Shift+Down is Down with Shift held.
// Alt with a letter gives the letter key's scan code. The mouse gives the
// mouse keys of keys.h: a press of the left button a click, or a double
// click when the console says so, the wheel its two keys.
//
//     ConsoleEventDecoder decoder;
//     std::vector<DecodedKey> keys;
//     ConsoleKeyEvent down{true, 1, 0x28, 80, 0, SHIFT_HELD};   // Shift+Down
//     DecodeConsoleKey(decoder, down, keys);                    // {KEY_DOWN, shift}
#pragma once

#include <vector>

#include "platform/console/keydecode.h"

// The console's control-key state bits (dwControlKeyState).
inline constexpr unsigned RIGHT_ALT_HELD = 0x0001;
inline constexpr unsigned LEFT_ALT_HELD = 0x0002;
inline constexpr unsigned RIGHT_CTRL_HELD = 0x0004;
inline constexpr unsigned LEFT_CTRL_HELD = 0x0008;
inline constexpr unsigned SHIFT_HELD = 0x0010;
inline constexpr unsigned ENHANCED_KEY_FLAG = 0x0100;

// A KEY_EVENT_RECORD.
struct ConsoleKeyEvent {
  bool keyDown;
  int repeatCount;
  int virtualKey;      // wVirtualKeyCode
  int scanCode;        // wVirtualScanCode
  char16_t character;  // uChar.UnicodeChar: a UTF-16 unit, 0 when the key types nothing
  unsigned controlState;
};

// A MOUSE_EVENT_RECORD.
inline constexpr unsigned LEFT_BUTTON_DOWN = 0x0001;  // FROM_LEFT_1ST_BUTTON_PRESSED
inline constexpr unsigned MOUSE_MOVED_FLAG = 0x0001;
inline constexpr unsigned DOUBLE_CLICK_FLAG = 0x0002;
inline constexpr unsigned MOUSE_WHEELED_FLAG = 0x0004;
struct ConsoleMouseEvent {
  int column;            // dwMousePosition.X, from 0
  int row;               // dwMousePosition.Y, from 0
  unsigned buttonState;  // the wheel's signed distance in the high word
  unsigned controlState;
  unsigned eventFlags;
};

struct ConsoleEventDecoder {
  char16_t highSurrogate = 0;  // the first half of a character past the basic plane
  bool leftButtonDown = false;
};

// Append the keys an event gives (none for most: key releases, modifiers
// alone, mouse moves).
void DecodeConsoleKey(ConsoleEventDecoder& decoder, const ConsoleKeyEvent& event, std::vector<DecodedKey>& keys);
void DecodeConsoleMouse(ConsoleEventDecoder& decoder, const ConsoleMouseEvent& event, std::vector<DecodedKey>& keys);
