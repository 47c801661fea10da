#include "platform/console/keyevent.h"

#include "platform/console/keys.h"

namespace {

constexpr unsigned ALT_HELD = RIGHT_ALT_HELD | LEFT_ALT_HELD;
constexpr unsigned CTRL_HELD = RIGHT_CTRL_HELD | LEFT_CTRL_HELD;

// The keys that type nothing and that Shift leaves alone, by virtual key,
// with their codes plain, with Ctrl and with Alt.
struct MovementKey {
  int virtualKey;
  int plain;
  int ctrl;
  int alt;
};
const MovementKey MOVEMENT_KEYS[] = {
    {0x26, 'H', 141, 152}, {0x28, 'P', 145, 160}, {0x27, 'M', 't', 157}, {0x25, 'K', 's', 155},
    {0x24, 'G', 'w', 151}, {0x23, 'O', 'u', 159}, {0x21, 'I', 132, 153}, {0x22, 'Q', 'v', 161},
    {0x2D, 'R', 146, 162}, {0x2E, 'S', 147, 163},
};
constexpr int VK_ESCAPE_KEY = 0x1B;
constexpr int VK_ALT_KEY = 0x12;
constexpr int VK_F1_KEY = 0x70;
constexpr int VK_F12_KEY = 0x7B;

bool AltAlone(unsigned state) { return (state & ALT_HELD) != 0 && (state & CTRL_HELD) == 0; }

// The code of a key that types nothing, or -1 when it gives no key.
int SilentKeyCode(const ConsoleKeyEvent& event) {
  bool ctrl = (event.controlState & CTRL_HELD) != 0;
  bool alt = (event.controlState & ALT_HELD) != 0;
  for (const MovementKey& key : MOVEMENT_KEYS) {
    if (key.virtualKey == event.virtualKey) return ctrl ? key.ctrl : alt ? key.alt : key.plain;
  }
  if (event.virtualKey >= VK_F1_KEY && event.virtualKey <= VK_F12_KEY) {
    // F1-F10 run on from 59, 84, 94 and 104; F11 and F12 from 133, 135, 137, 139.
    int number = event.virtualKey - VK_F1_KEY + 1;
    int row = ctrl ? 2 : alt ? 3 : (event.controlState & SHIFT_HELD) ? 1 : 0;
    const int FIRST_LOW[] = {59, 84, 94, 104};
    const int FIRST_HIGH[] = {133, 135, 137, 139};
    return number <= 10 ? FIRST_LOW[row] + number - 1 : FIRST_HIGH[row] + number - 11;
  }
  return -1;
}

// Alt with a letter or a digit, as the keyboard of old gave it; -1 for
// Alt with anything else, which gives no key.
int AltKeyCode(const ConsoleKeyEvent& event) {
  int key = event.virtualKey;
  if (key >= 'A' && key <= 'Z') return event.scanCode > 0 ? event.scanCode : LetterScanCode(static_cast<char>(key));
  if (key >= '1' && key <= '9') return 120 + key - '1';
  if (key == '0') return 129;
  return -1;
}

// The key of a typed UTF-16 unit; a character past the basic plane comes
// as two, the first of which gives nothing yet.
bool CharacterOf(ConsoleEventDecoder& decoder, char16_t unit, KeyCode& key) {
  if (unit >= 0xD800 && unit < 0xDC00) {
    decoder.highSurrogate = unit;
    return false;
  }
  char32_t character = unit;
  if (unit >= 0xDC00 && unit < 0xE000) {
    if (decoder.highSurrogate == 0) return false;
    character = 0x10000 + ((static_cast<char32_t>(decoder.highSurrogate) - 0xD800) << 10) + (unit - 0xDC00);
  }
  decoder.highSurrogate = 0;
  key = CharacterKey(character);
  return true;
}

}  // namespace

void DecodeConsoleKey(ConsoleEventDecoder& decoder, const ConsoleKeyEvent& event, std::vector<DecodedKey>& keys) {
  bool shift = (event.controlState & SHIFT_HELD) != 0;
  KeyCode key;
  if (!event.keyDown) {
    // A character typed as Alt and its number on the keypad comes with the
    // release of Alt.
    if (event.virtualKey != VK_ALT_KEY || event.character == 0 || !CharacterOf(decoder, event.character, key)) return;
  } else if (event.character != 0 && AltAlone(event.controlState)) {
    int code = AltKeyCode(event);
    if (code < 0) return;
    key = ScanCodeKey(code);
  } else if (event.virtualKey == VK_ESCAPE_KEY) {
    key = KEY_ESC;  // Wine's console gives it no character
  } else if (event.character == '\t' && shift) {
    key = KEY_SHIFT_TAB;
  } else if (event.character != 0) {
    if (!CharacterOf(decoder, event.character, key)) return;
  } else {
    int code = SilentKeyCode(event);
    if (code < 0) return;
    key = ScanCodeKey(code);
  }
  int count = event.keyDown && event.repeatCount > 1 ? event.repeatCount : 1;
  for (int i = 0; i < count; ++i) keys.push_back({key, shift});
}

void DecodeConsoleMouse(ConsoleEventDecoder& decoder, const ConsoleMouseEvent& event, std::vector<DecodedKey>& keys) {
  bool shift = (event.controlState & SHIFT_HELD) != 0;
  int row = event.row + 1;
  int column = event.column + 1;
  if (event.eventFlags & MOUSE_WHEELED_FLAG) {
    auto distance = static_cast<short>(event.buttonState >> 16);
    if (distance != 0) keys.push_back({distance > 0 ? KEY_WHEEL_UP : KEY_WHEEL_DOWN, shift, row, column});
    return;
  }
  bool left = (event.buttonState & LEFT_BUTTON_DOWN) != 0;
  bool pressed = left && !decoder.leftButtonDown && !(event.eventFlags & MOUSE_MOVED_FLAG);
  decoder.leftButtonDown = left;
  if (pressed) {
    keys.push_back({(event.eventFlags & DOUBLE_CLICK_FLAG) ? KEY_MOUSE_DOUBLE : KEY_MOUSE_CLICK, shift, row, column});
  }
}
