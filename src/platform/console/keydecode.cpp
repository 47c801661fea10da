#include "platform/console/keydecode.h"

#include <algorithm>

#include "platform/console/codepage.h"
#include "platform/console/textcolumns.h"

namespace {

constexpr int SHIFT = 1;
constexpr int ALT = 2;
constexpr int CTRL = 4;
constexpr size_t MAX_SEQUENCE_LENGTH = 32;
constexpr size_t INCOMPLETE = 0;

// Keys that Shift leaves alone but Ctrl and Alt change, with their codes.
struct MovementKey {
  int plain;
  int ctrl;
  int alt;
};
enum Movement { UP, DOWN, RIGHT, LEFT, HOME, END, PGUP, PGDN, INS, DEL };
const MovementKey MOVEMENT_KEYS[] = {
    {'H', 141, 152}, {'P', 145, 160}, {'M', 't', 157}, {'K', 's', 155}, {'G', 'w', 151},
    {'O', 'u', 159}, {'I', 132, 153}, {'Q', 'v', 161}, {'R', 146, 162}, {'S', 147, 163},
};

// xterm sends the modifiers as 1 + Shift 1 + Alt 2 + Ctrl 4 (+ Meta 8).
int ModifiersOf(int parameter) {
  if (parameter < 2) return 0;
  int bits = parameter - 1;
  return (bits & (SHIFT | ALT | CTRL)) | ((bits & 8) ? ALT : 0);
}

void EmitMovement(Movement which, int modifiers, std::vector<DecodedKey>& keys) {
  const MovementKey& key = MOVEMENT_KEYS[which];
  int code = (modifiers & CTRL) ? key.ctrl : (modifiers & ALT) ? key.alt : key.plain;
  keys.push_back({ScanCodeKey(code), (modifiers & SHIFT) != 0});
}

// F1-F10 run on from 59, 84, 94 and 104; F11 and F12 from 133, 135, 137, 139.
void EmitFunction(int number, int modifiers, std::vector<DecodedKey>& keys) {
  int row = (modifiers & CTRL) ? 2 : (modifiers & ALT) ? 3 : (modifiers & SHIFT) ? 1 : 0;
  const int FIRST_LOW[] = {59, 84, 94, 104};
  const int FIRST_HIGH[] = {133, 135, 137, 139};
  int code = number <= 10 ? FIRST_LOW[row] + number - 1 : FIRST_HIGH[row] + number - 11;
  keys.push_back({ScanCodeKey(code), (modifiers & SHIFT) != 0});
}

// "ESC [ n ~" and the rxvt forms with $ (Shift), ^ (Ctrl), @ (both).
void EmitNumbered(int number, int modifiers, std::vector<DecodedKey>& keys) {
  switch (number) {
    case 1: case 7: EmitMovement(HOME, modifiers, keys); return;
    case 2: EmitMovement(INS, modifiers, keys); return;
    case 3: EmitMovement(DEL, modifiers, keys); return;
    case 4: case 8: EmitMovement(END, modifiers, keys); return;
    case 5: EmitMovement(PGUP, modifiers, keys); return;
    case 6: EmitMovement(PGDN, modifiers, keys); return;
    default: break;
  }
  if (number >= 11 && number <= 15) return EmitFunction(number - 10, modifiers, keys);
  if (number >= 17 && number <= 21) return EmitFunction(number - 11, modifiers, keys);
  if (number == 23 || number == 24) return EmitFunction(number - 12, modifiers, keys);
  // The Linux console and rxvt number Shift+F3 to Shift+F10 on from 25.
  const int SHIFTED[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 8; ++i) {
    if (number == SHIFTED[i]) return EmitFunction(3 + i, modifiers | SHIFT, keys);
  }
}

// Cursor keys and F1-F4 by their final letter, as CSI and SS3 both send them.
bool EmitByFinal(char final, int modifiers, std::vector<DecodedKey>& keys) {
  switch (final) {
    case 'A': EmitMovement(UP, modifiers, keys); return true;
    case 'B': EmitMovement(DOWN, modifiers, keys); return true;
    case 'C': EmitMovement(RIGHT, modifiers, keys); return true;
    case 'D': EmitMovement(LEFT, modifiers, keys); return true;
    case 'H': EmitMovement(HOME, modifiers, keys); return true;
    case 'F': EmitMovement(END, modifiers, keys); return true;
    case 'P': case 'Q': case 'R': case 'S':
      EmitFunction(final - 'P' + 1, modifiers, keys);
      return true;
    default: return false;
  }
}

// A mouse report's button byte: bits 0-1 the button (3 a release in the
// older form), 4 Shift, 8 Alt, 16 Ctrl, 32 a drag, 64 the wheel. A press of
// the left button becomes a click, the wheel's two directions their keys;
// the rest is dropped. A cell outside the screen is no cell.
void EmitMouse(int button, int column, int row, bool released, std::vector<DecodedKey>& keys) {
  if (released || row < 1 || column < 1 || (button & (32 | 128))) return;
  bool shift = (button & 4) != 0;
  int which = button & ~(4 | 8 | 16);
  if (which == 0) keys.push_back({KEY_MOUSE_CLICK, shift, row, column});
  if (which == 64) keys.push_back({KEY_WHEEL_UP, shift, row, column});
  if (which == 65) keys.push_back({KEY_WHEEL_DOWN, shift, row, column});
}

// "ESC [ < button ; column ; row M" (a press) or "... m" (a release).
size_t DecodeSgrMouse(const std::string& bytes, size_t at, std::vector<DecodedKey>& keys) {
  std::size_t end = std::min(bytes.size(), at + MAX_SEQUENCE_LENGTH);
  int numbers[3] = {0, 0, 0};
  int count = 0;
  for (size_t i = at + 3; i < end; ++i) {
    char c = bytes[i];
    if (c >= '0' && c <= '9') {
      if (numbers[count] < 100000) numbers[count] = numbers[count] * 10 + (c - '0');
    } else if (c == ';' && count < 2) {
      ++count;
    } else if (c < 0x20 || c > 0x7E) {
      return i - at;  // broken off: dropped, the byte begins what comes next
    } else {
      if ((c == 'M' || c == 'm') && count == 2) EmitMouse(numbers[0], numbers[1], numbers[2], c == 'm', keys);
      return i - at + 1;
    }
  }
  return end - at >= MAX_SEQUENCE_LENGTH ? MAX_SEQUENCE_LENGTH : INCOMPLETE;
}

// The older form: "ESC [ M" and three bytes, each its value plus 32.
size_t DecodeX10Mouse(const std::string& bytes, size_t at, std::vector<DecodedKey>& keys) {
  if (at + 6 > bytes.size()) return INCOMPLETE;
  int button = static_cast<unsigned char>(bytes[at + 3]) - 32;
  int column = static_cast<unsigned char>(bytes[at + 4]) - 32;
  int row = static_cast<unsigned char>(bytes[at + 5]) - 32;
  EmitMouse(button, column, row, button >= 0 && (button & 3) == 3 && !(button & 64), keys);
  return 6;
}

size_t DecodeCsi(const std::string& bytes, size_t at, std::vector<DecodedKey>& keys) {
  size_t i = at + 2;
  if (i >= bytes.size()) return INCOMPLETE;
  if (bytes[i] == '<') return DecodeSgrMouse(bytes, at, keys);
  if (bytes[i] == 'M') return DecodeX10Mouse(bytes, at, keys);
  if (bytes[i] == '[') {  // Linux console: ESC [ [ A is F1 ... E is F5
    if (i + 1 >= bytes.size()) return INCOMPLETE;
    char letter = bytes[i + 1];
    if (letter >= 'A' && letter <= 'E') EmitFunction(letter - 'A' + 1, 0, keys);
    return 4;
  }
  // A sequence without its final byte within MAX_SEQUENCE_LENGTH bytes is
  // garbage, dropped that many bytes at a time: the same bytes then give
  // the same keys however the terminal's reads cut them.
  std::size_t end = std::min(bytes.size(), at + MAX_SEQUENCE_LENGTH);
  std::vector<int> numbers{0};
  bool numbered = false;
  bool privateMarker = false;
  for (; i < end; ++i) {
    char c = bytes[i];
    if (c >= '0' && c <= '9') {
      if (numbers.back() < 10000) numbers.back() = numbers.back() * 10 + (c - '0');
      numbered = true;
    } else if (c == ';') {
      numbers.push_back(0);
    } else if (c >= 0x3A && c <= 0x3F) {
      privateMarker = true;  // mouse and other reports the program never asked for
    } else {
      break;
    }
  }
  while (i < end && bytes[i] >= 0x20 && bytes[i] < 0x30 && bytes[i] != '$') ++i;
  if (i >= end) return end - at >= MAX_SEQUENCE_LENGTH ? MAX_SEQUENCE_LENGTH : INCOMPLETE;
  char final = bytes[i];
  size_t length = i - at + 1;
  if (final < 0x20 || final > 0x7E) return length - 1;  // broken off: dropped
  if (privateMarker) return length;
  int modifiers = numbers.size() > 1 ? ModifiersOf(numbers[1]) : 0;
  switch (final) {
    case '~': EmitNumbered(numbers[0], modifiers, keys); return length;
    case '$': EmitNumbered(numbers[0], modifiers | SHIFT, keys); return length;
    case '^': EmitNumbered(numbers[0], modifiers | CTRL, keys); return length;
    case '@': EmitNumbered(numbers[0], modifiers | CTRL | SHIFT, keys); return length;
    case 'Z': keys.push_back({KEY_SHIFT_TAB, true}); return length;
    // rxvt: Shift with the arrows
    case 'a': EmitMovement(UP, SHIFT, keys); return length;
    case 'b': EmitMovement(DOWN, SHIFT, keys); return length;
    case 'c': EmitMovement(RIGHT, SHIFT, keys); return length;
    case 'd': EmitMovement(LEFT, SHIFT, keys); return length;
    default: break;
  }
  // "ESC [ 1 ; 5 A": the 1 only carries the modifier.
  if (!numbered || numbers[0] == 1) EmitByFinal(final, modifiers, keys);
  return length;
}

// SS3: cursor keys in application mode, F1-F4, the keypad in application
// mode. Anything else after "ESC O" was Alt with O.
size_t DecodeSs3(const std::string& bytes, size_t at, bool noMore, std::vector<DecodedKey>& keys) {
  size_t i = at + 2;
  int modifier = 0;
  while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i - at < MAX_SEQUENCE_LENGTH) {
    if (modifier < 10000) modifier = modifier * 10 + (bytes[i] - '0');
    ++i;
  }
  if (i >= bytes.size()) {
    if (!noMore) return INCOMPLETE;
    if (i == at + 2) {
      keys.push_back({ScanCodeKey(LetterScanCode('O')), true});
      return 2;
    }
    return i - at;
  }
  char final = bytes[i];
  size_t length = i - at + 1;
  if (EmitByFinal(final, ModifiersOf(modifier), keys)) return length;
  const char* KEYPAD = "*+,-./0123456789";
  if (final == 'M') {
    keys.push_back({KEY_ENTER, false});
  } else if (final >= 'j' && final <= 'y') {
    keys.push_back({KeyCode(1, KEYPAD[final - 'j']), false});
  } else if (final == 'X') {
    keys.push_back({"=", false});
  } else if (final >= 'a' && final <= 'd') {  // rxvt: Ctrl with the arrows
    const Movement ARROWS[] = {UP, DOWN, RIGHT, LEFT};
    EmitMovement(ARROWS[final - 'a'], CTRL, keys);
  } else if (final == 'E') {
    // the keypad's middle key types nothing
  } else if (i == at + 2) {
    keys.push_back({ScanCodeKey(LetterScanCode('O')), true});
    return 2;
  }
  return length;
}

size_t DecodeEscape(const std::string& bytes, size_t at, bool noMore, std::vector<DecodedKey>& keys) {
  if (at + 1 >= bytes.size()) {
    if (!noMore) return INCOMPLETE;
    keys.push_back({KEY_ESC, false});
    return 1;
  }
  char next = bytes[at + 1];
  if (next == '[') {
    if (noMore && at + 2 >= bytes.size()) {
      keys.push_back({KEY_ESC, false});
      return 1;
    }
    size_t used = DecodeCsi(bytes, at, keys);
    return (used == INCOMPLETE && noMore) ? bytes.size() - at : used;
  }
  if (next == 'O') return DecodeSs3(bytes, at, noMore, keys);
  int letterCode = LetterScanCode(next);
  if (letterCode > 0) {
    keys.push_back({ScanCodeKey(letterCode), next >= 'A' && next <= 'Z'});
    return 2;
  }
  if (next >= '1' && next <= '9') {
    keys.push_back({ScanCodeKey(120 + next - '1'), false});
    return 2;
  }
  if (next == '0') {
    keys.push_back({ScanCodeKey(129), false});
    return 2;
  }
  // Escape followed by a key of its own (a second Escape included).
  keys.push_back({KEY_ESC, false});
  return 1;
}

size_t DecodeUtf8(const std::string& bytes, size_t at, bool noMore, std::vector<DecodedKey>& keys) {
  auto lead = static_cast<unsigned char>(bytes[at]);
  size_t length = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (lead >= 0xF8) length = 0;
  if (length == 0) return 1;  // not UTF-8: dropped
  char32_t codePoint = lead & (0x3F >> (length - 1));
  for (size_t i = 1; i < length; ++i) {
    if (at + i >= bytes.size()) return noMore ? bytes.size() - at : INCOMPLETE;
    auto next = static_cast<unsigned char>(bytes[at + i]);
    if ((next & 0xC0) != 0x80) return i;  // broken sequence: dropped
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  if (codePoint >= 128 && (codePoint < 0xD800 || codePoint > 0xDFFF) && codePoint <= 0x10FFFF) {
    keys.push_back({CharacterKey(codePoint), false});
  }
  return length;
}

// Decodes the key that starts at bytes[at]; returns the bytes it used, or
// INCOMPLETE when more must come first (never when noMore is set).
size_t DecodeOne(const std::string& bytes, size_t at, bool noMore, std::vector<DecodedKey>& keys) {
  auto byte = static_cast<unsigned char>(bytes[at]);
  switch (byte) {
    case 27: return DecodeEscape(bytes, at, noMore, keys);
    case 13: case 10: keys.push_back({KEY_ENTER, false}); return 1;
    case 127: case 8: keys.push_back({KEY_BACKSPACE, false}); return 1;
    case 0: return 1;
    default: break;
  }
  if (byte >= 0x80) return DecodeUtf8(bytes, at, noMore, keys);
  keys.push_back({KeyCode(1, static_cast<char>(byte)), false});
  return 1;
}

// A click soon after the last one on the same cell is a double click; a
// third one starts over.
void TellDoubleClick(KeyDecoder& decoder, DecodedKey& key, long nowMilliseconds) {
  bool again = nowMilliseconds - decoder.lastClickMilliseconds <= DOUBLE_CLICK_MILLISECONDS &&
               nowMilliseconds >= decoder.lastClickMilliseconds && key.row == decoder.lastClickRow &&
               key.column == decoder.lastClickColumn;
  if (again) {
    key.key = KEY_MOUSE_DOUBLE;
    decoder.lastClickMilliseconds = -DOUBLE_CLICK_MILLISECONDS - 1;
    return;
  }
  decoder.lastClickMilliseconds = nowMilliseconds;
  decoder.lastClickRow = key.row;
  decoder.lastClickColumn = key.column;
}

const std::string PASTE_START = "\x1b[200~";
const std::string PASTE_END = "\x1b[201~";

void TakePasted(KeyDecoder& decoder, const std::string& bytes, size_t from, size_t to) {
  size_t room = MAX_PASTE_BYTES - std::min(MAX_PASTE_BYTES, decoder.pasted.size());
  decoder.pasted.append(bytes, from, std::min(to - from, room));
}

void EndPaste(KeyDecoder& decoder, std::vector<DecodedKey>& keys) {
  KeyCode paste = PasteKey(decoder.pasted);
  if (!paste.empty()) keys.push_back({paste, false});
  decoder.pasting = false;
  decoder.pasted.clear();
}

// Inside a paste: the bytes up to its end are text, whatever they are. A
// tail that may be the start of the end marker waits for the next read.
size_t DecodePasted(KeyDecoder& decoder, size_t at, bool noMore, std::vector<DecodedKey>& keys) {
  const std::string& held = decoder.held;
  size_t end = held.find(PASTE_END, at);
  if (end != std::string::npos) {
    TakePasted(decoder, held, at, end);
    EndPaste(decoder, keys);
    return end + PASTE_END.size() - at;
  }
  size_t keep = noMore ? 0 : std::min(held.size() - at, PASTE_END.size() - 1);
  while (keep > 0 && held.compare(held.size() - keep, keep, PASTE_END, 0, keep) != 0) --keep;
  TakePasted(decoder, held, at, held.size() - keep);
  if (noMore) EndPaste(decoder, keys);
  return held.size() - keep - at;
}

void DecodeHeld(KeyDecoder& decoder, bool noMore, std::vector<DecodedKey>& keys, long nowMilliseconds) {
  size_t at = 0;
  while (at < decoder.held.size()) {
    if (decoder.pasting) {
      size_t used = DecodePasted(decoder, at, noMore, keys);
      at += used;
      if (decoder.pasting) break;
      continue;
    }
    if (decoder.held.compare(at, PASTE_START.size(), PASTE_START) == 0) {
      decoder.pasting = true;
      at += PASTE_START.size();
      continue;
    }
    size_t first = keys.size();
    size_t used = DecodeOne(decoder.held, at, noMore, keys);
    for (size_t k = first; k < keys.size(); ++k) {
      if (keys[k].key == KEY_MOUSE_CLICK) TellDoubleClick(decoder, keys[k], nowMilliseconds);
    }
    if (used == INCOMPLETE) break;
    at += used;
  }
  decoder.held.erase(0, at);
}

}  // namespace

KeyCode ScanCodeKey(int scanCode) { return KeyCode{'\xff', static_cast<char>(scanCode)}; }

KeyCode CharacterKey(char32_t character) {
  // In code page 65001 a typed character past ASCII keeps its UTF-8 form.
  int byte = Utf8Console() && character >= 0x80 ? -1 : UnicodeToCp850(character);
  if (byte >= 0) return KeyCode(1, static_cast<char>(byte));
  KeyCode key(1, '\0');
  AppendUtf8(key, character);
  return key;
}

int LetterScanCode(char letter) {
  static const char* const ROWS[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const int FIRST_CODES[] = {16, 30, 44};
  char lower = (letter >= 'A' && letter <= 'Z') ? static_cast<char>(letter + 32) : letter;
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; ROWS[r][i] != '\0'; ++i) {
      if (ROWS[r][i] == lower) return FIRST_CODES[r] + i;
    }
  }
  return -1;
}

void DecodeKeyBytes(KeyDecoder& decoder, const std::string& bytes, std::vector<DecodedKey>& keys,
                    long nowMilliseconds) {
  decoder.held += bytes;
  DecodeHeld(decoder, false, keys, nowMilliseconds);
}

void DecodeKeyPause(KeyDecoder& decoder, int elapsedMilliseconds, std::vector<DecodedKey>& keys) {
  if (!KeyDecoderWaiting(decoder) || elapsedMilliseconds < KeyDecoderPatience(decoder)) return;
  DecodeHeld(decoder, true, keys, decoder.lastClickMilliseconds - DOUBLE_CLICK_MILLISECONDS - 1);
  if (decoder.pasting) EndPaste(decoder, keys);
  decoder.held.clear();
}

bool KeyDecoderWaiting(const KeyDecoder& decoder) { return !decoder.held.empty() || decoder.pasting; }

int KeyDecoderPatience(const KeyDecoder& decoder) {
  return decoder.pasting ? PASTE_END_MILLISECONDS : ESCAPE_DELAY_MILLISECONDS;
}

KeyCode PasteKey(const std::string& utf8) {
  KeyCode paste = KEY_PASTE;
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  for (size_t at = 0; at < utf8.size();) {
    char32_t character = bytes[at];
    int length = 1;
    if (bytes[at] >= 0x80) {
      length = DecodeUtf8(bytes + at, utf8.size() - at, character);
      if (length < 2) {  // not UTF-8: dropped
        ++at;
        continue;
      }
    }
    at += static_cast<size_t>(length);
    if (character == U'\t') character = U' ';
    if (character < 0x20 || (character >= 0x7F && character < 0xA0)) continue;
    KeyCode key = CharacterKey(character);
    if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 0x20) {
      paste += key;
    } else if (Utf8Console() && IsCharacterKey(key)) {
      paste += key.substr(1);
    }
  }
  return paste.size() > KEY_PASTE.size() ? paste : "";
}

KeyCode TakeDecodedKey(DecodedKeys& keys, bool& shift) {
  if (keys.waiting.empty()) return "";
  DecodedKey next = keys.waiting.front();
  keys.waiting.pop_front();
  shift = next.shift;
  keys.mouseRow = next.row;
  keys.mouseColumn = next.column;
  return next.key;
}
