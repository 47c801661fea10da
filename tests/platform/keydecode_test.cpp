/*
 * Feeds raw terminal bytes to the key decoder and compares the keys that come out with the
 * expected ones. A KeyDecoder holds the unfinished part of a sequence from one read to the next,
 * so a case runs all its reads through one decoder, in order. DecodeKeyBytes and DecodeKeyPause
 * both append to the same list of keys; the pause settles what bytes alone leave open, such as a
 * lone Escape. Pauses and clock times are passed as numbers, so the tests never sleep. The last
 * tests check when a decoder is waiting, that what it holds stays bounded, and that the cutting of
 * reads does not matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/keydecode.h"

namespace {

// Bytes as they arrive in one read, then how long no byte came (0: none).
struct Read {
  // May stop in the middle of a sequence or a UTF-8 character; the next read of the case then
  // continues it.
  std::string bytes;
  // Handed to DecodeKeyPause after the bytes. With 0 that call is left out, so whatever is
  // unfinished stays held for the next read.
  int pauseMilliseconds;
};

// The keys are the complete expected output in order, and an empty list means that no key may come
// out. Row and column are left out here because Sequences does not compare them.
struct KeyCase {
  const char* name;
  std::vector<Read> reads;
  std::vector<DecodedKey> keys;
};

// Builds a key of two bytes, 255 and then the code: Two(45) is "\xff-", as '-' is 45. The cast
// keeps the bit pattern of codes above 127, so Two(152) ends in the byte 0x98.
KeyCode Two(int code) { return KeyCode{'\xff', static_cast<char>(code)}; }

// In sequences with a modifier the number after the semicolon picks it: 2 is Shift, 3 Alt and 5
// Ctrl, so "\x1b[1;2B" is Down with the shift flag set. Alt with a capital sets the flag too, as
// in "\x1bO", but "\x1bq" does not. The pauses lie on both sides of the limits: 20 ms leaves an
// Escape open and 60 ends it, while a paste lasts through 200 and ends by 1600. Literals such as
// "\xac" "b" are split because b is a hex digit and would join the escape.
const KeyCase KEY_CASES[] = {
    // xterm
    {"xterm Up", {{"\x1b[A", 0}}, {{KEY_UP, false}}},
    {"Shift+Down is Down with Shift", {{"\x1b[1;2B", 0}}, {{KEY_DOWN, true}}},
    {"Shift+Up", {{"\x1b[1;2A", 0}}, {{KEY_UP, true}}},
    {"Ctrl+Left", {{"\x1b[1;5D", 0}}, {{KEY_CTRL_LEFT, false}}},
    {"Ctrl+Right", {{"\x1b[1;5C", 0}}, {{KEY_CTRL_RIGHT, false}}},
    {"Ctrl+Up and Ctrl+Down", {{"\x1b[1;5A\x1b[1;5B", 0}}, {{KEY_CTRL_UP, false}, {KEY_CTRL_DOWN, false}}},
    {"Ctrl+Home and Ctrl+End", {{"\x1b[1;5H\x1b[1;5F", 0}}, {{KEY_CTRL_HOME, false}, {KEY_CTRL_END, false}}},
    {"Ctrl+PgUp and Ctrl+PgDn", {{"\x1b[5;5~\x1b[6;5~", 0}}, {{KEY_CTRL_PGUP, false}, {KEY_CTRL_PGDN, false}}},
    {"Alt+Up is not Up", {{"\x1b[1;3A", 0}}, {{Two(152), false}}},
    {"Home End", {{"\x1b[H\x1b[F", 0}}, {{KEY_HOME, false}, {KEY_END, false}}},
    {"Ins Del PgUp PgDn", {{"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", 0}},
     {{KEY_INS, false}, {KEY_DEL, false}, {KEY_PGUP, false}, {KEY_PGDN, false}}},
    {"Shift+Del", {{"\x1b[3;2~", 0}}, {{KEY_DEL, true}}},
    {"F1 to F4 as SS3", {{"\x1bOP\x1bOQ\x1bOR\x1bOS", 0}},
     {{KEY_F1, false}, {KEY_F2, false}, {KEY_F3, false}, {KEY_F4, false}}},
    {"F5", {{"\x1b[15~", 0}}, {{Two('?'), false}}},
    {"F10", {{"\x1b[21~", 0}}, {{Two('D'), false}}},
    {"F11 and F12", {{"\x1b[23~\x1b[24~", 0}}, {{KEY_F11, false}, {KEY_F12, false}}},
    {"Shift+F1 and Shift+F10", {{"\x1b[1;2P\x1b[21;2~", 0}}, {{Two('T'), true}, {Two(']'), true}}},
    {"Shift+Tab", {{"\x1b[Z", 0}}, {{KEY_SHIFT_TAB, true}}},
    {"cursor keys in application mode", {{"\x1bOA\x1bOD", 0}}, {{KEY_UP, false}, {KEY_LEFT, false}}},
    {"keypad Enter and / in application mode", {{"\x1bOM\x1bOo", 0}}, {{KEY_ENTER, false}, {"/", false}}},
    // tmux and screen
    {"tmux Home and End", {{"\x1b[1~\x1b[4~", 0}}, {{KEY_HOME, false}, {KEY_END, false}}},
    {"rxvt Home and End", {{"\x1b[7~\x1b[8~", 0}}, {{KEY_HOME, false}, {KEY_END, false}}},
    // Linux console
    {"Linux F1 and F5", {{"\x1b[[A\x1b[[E", 0}}, {{KEY_F1, false}, {Two('?'), false}}},
    {"Linux Shift+F3", {{"\x1b[25~", 0}}, {{Two('V'), true}}},
    // Escape and Alt
    {"Alt+x", {{"\x1bx", 0}}, {{Two(45), false}}},
    {"Alt+Q", {{"\x1bq", 0}}, {{Two(16), false}}},
    {"a lone Escape after the delay", {{"\x1b", 60}}, {{KEY_ESC, false}}},
    {"Escape waits within the delay", {{"\x1b", 20}}, {}},
    {"Escape, the delay, then a letter", {{"\x1b", 60}, {"a", 0}}, {{KEY_ESC, false}, {"a", false}}},
    {"two Escapes", {{"\x1b\x1b", 60}}, {{KEY_ESC, false}, {KEY_ESC, false}}},
    {"Escape then Enter", {{"\x1b\r", 0}}, {{KEY_ESC, false}, {KEY_ENTER, false}}},
    {"a sequence split over two reads", {{"\x1b[1;", 5}, {"2B", 0}}, {{KEY_DOWN, true}}},
    {"Escape O alone is Alt+O", {{"\x1bO", 60}}, {{Two(24), true}}},
    {"a mouse release is dropped", {{"\x1b[<0;10;5mx", 0}}, {{"x", false}}},
    // characters
    {"UTF-8 e acute", {{"\xc3\xa9", 0}}, {{"\x82", false}}},
    {"UTF-8 split over two reads", {{"\xc3", 5}, {"\xab", 0}}, {{"\x89", false}}},
    // Only the search prompt of a UTF-8 view takes it; all else passes it over.
    {"a character the code page lacks is a character key", {{"\xe2\x82\xac" "b", 0}},
     {{std::string("\0\xe2\x82\xac", 4), false}, {"b", false}}},
    {"a stray byte is dropped", {{"\xa9z", 0}}, {{"z", false}}},
    {"Enter as CR or LF", {{"\r\n", 0}}, {{KEY_ENTER, false}, {KEY_ENTER, false}}},
    {"Backspace as 127 or 8", {{"\x7f\x08", 0}}, {{KEY_BACKSPACE, false}, {KEY_BACKSPACE, false}}},
    {"Tab, Ctrl+A and blank", {{"\t\x01 ", 0}}, {{KEY_TAB, false}, {"\x01", false}, {" ", false}}},
    // Bracketed pastes: one paste key with the text, nothing in it a key.
    {"a paste's line break and letters are its text", {{"\x1b[200~other\ndj\x1b[201~", 0}},
     {{KEY_PASTE + "otherdj", false}}},
    {"keys around a paste stay keys", {{"a\x1b[200~b\x1b[201~\r", 0}},
     {{"a", false}, {KEY_PASTE + "b", false}, {KEY_ENTER, false}}},
    {"a tab is a blank; Escape and control characters go, the rest stays text",
     {{"\x1b[200~a\tb\x01\x1b[Ac\x7f\x1b\x1b[201~", 0}}, {{KEY_PASTE + "a b[Ac", false}}},
    {"UTF-8 in a paste as code page 850, a character it lacks dropped", {{"\x1b[200~\xc3\xa9\xe2\x82\xac!\x1b[201~", 0}},
     {{KEY_PASTE + "\x82!", false}}},
    {"the markers cut over reads", {{"\x1b[20", 5}, {"0~ab", 5}, {"c\x1b[2", 5}, {"01~x", 0}},
     {{KEY_PASTE + "abc", false}, {"x", false}}},
    {"a paste of line breaks only is no key", {{"\x1b[200~\r\n\r\n\x1b[201~", 0}}, {}},
    {"a paste waits for its end through a short pause", {{"\x1b[200~ab", 200}}, {}},
    {"a paste whose end was lost ends after a long pause", {{"\x1b[200~ab", 1600}, {"q", 0}},
     {{KEY_PASTE + "ab", false}, {"q", false}}},
    {"an end marker alone is nothing", {{"\x1b[201~x", 0}}, {{"x", false}}},
    {"a paste longer than any field is cut", {{"\x1b[200~" + std::string(70000, 'x') + "\x1b[201~y", 0}},
     {{KEY_PASTE + std::string(MAX_PASTE_BYTES, 'x'), false}, {"y", false}}},
};

TEST(KeyDecode, Sequences) {
  for (const KeyCase& c : KEY_CASES) {
    SCOPED_TRACE(c.name);
    // A new decoder for each case, so bytes left open by one, as in the case with the 20 ms pause,
    // cannot run into the next.
    KeyDecoder decoder;
    std::vector<DecodedKey> keys;
    for (const Read& read : c.reads) {
      DecodeKeyBytes(decoder, read.bytes, keys);
      if (read.pauseMilliseconds > 0) DecodeKeyPause(decoder, read.pauseMilliseconds, keys);
    }
    // The loop indexes both lists, so a differing size must stop here. ASSERT_EQ leaves the whole
    // test, and the cases after this one are not run.
    ASSERT_EQ(keys.size(), c.keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(keys[i].key, c.keys[i].key) << "key " << i;
      EXPECT_EQ(keys[i].shift, c.keys[i].shift) << "key " << i;
    }
  }
}

// Mouse reports: each read comes at its time on the caller's clock; a key
// is expected with its cell.
struct MouseCase {
  const char* name;
  // The second value is the time in milliseconds at which the read arrives. Presses on one cell at
  // 1000 and 1300 make a double click, at 1000 and 1500 two single ones.
  std::vector<std::pair<std::string, long>> reads;
  // Order is key, shift, row, column, whereas a report names the column first: "\x1b[<0;12;5M" is
  // expected as row 5, column 12.
  std::vector<DecodedKey> keys;
};

// The older form sends button, column and row as one byte each, with 32 added. " ,%" is 32, 44,
// 37, so button 0 at column 12, row 5; "#" gives 3, a release, which yields no key; "`!!" gives
// 64, the wheel up at column 1, row 1. In the newer form 4 added to the button means Shift.
const MouseCase MOUSE_CASES[] = {
    {"a left press is a click, its release nothing", {{"\x1b[<0;12;5M\x1b[<0;12;5m", 1000}},
     {{KEY_MOUSE_CLICK, false, 5, 12}}},
    {"the wheel", {{"\x1b[<64;3;7M\x1b[<65;3;8M", 1000}},
     {{KEY_WHEEL_UP, false, 7, 3}, {KEY_WHEEL_DOWN, false, 8, 3}}},
    {"a second press soon on the same cell is a double click", {{"\x1b[<0;12;5M", 1000}, {"\x1b[<0;12;5M", 1300}},
     {{KEY_MOUSE_CLICK, false, 5, 12}, {KEY_MOUSE_DOUBLE, false, 5, 12}}},
    {"a third press starts over", {{"\x1b[<0;12;5M\x1b[<0;12;5M\x1b[<0;12;5M", 1000}},
     {{KEY_MOUSE_CLICK, false, 5, 12}, {KEY_MOUSE_DOUBLE, false, 5, 12}, {KEY_MOUSE_CLICK, false, 5, 12}}},
    {"too late for a double click", {{"\x1b[<0;12;5M", 1000}, {"\x1b[<0;12;5M", 1500}},
     {{KEY_MOUSE_CLICK, false, 5, 12}, {KEY_MOUSE_CLICK, false, 5, 12}}},
    {"another cell is another click", {{"\x1b[<0;12;5M", 1000}, {"\x1b[<0;12;6M", 1100}},
     {{KEY_MOUSE_CLICK, false, 5, 12}, {KEY_MOUSE_CLICK, false, 6, 12}}},
    {"a click on the right half keeps its column", {{"\x1b[<0;60;3M", 1000}}, {{KEY_MOUSE_CLICK, false, 3, 60}}},
    {"Shift travels with the click", {{"\x1b[<4;2;3M", 1000}}, {{KEY_MOUSE_CLICK, true, 3, 2}}},
    {"the other buttons, drags and a cell 0 are nothing",
     {{"\x1b[<1;2;3M\x1b[<2;2;3M\x1b[<32;2;3M\x1b[<66;2;3M\x1b[<0;0;3M\x1b[<0;1M", 1000}}, {}},
    {"a report split over reads", {{"\x1b[<0;1", 1000}, {"2;5M", 1005}}, {{KEY_MOUSE_CLICK, false, 5, 12}}},
    {"a broken report leaves the next key whole", {{"\x1b[<0;12\x1b[A", 1000}}, {{KEY_UP, false, 0, 0}}},
    {"the older form", {{"\x1b[M ,%\x1b[M#,%\x1b[M`!!", 1000}},
     {{KEY_MOUSE_CLICK, false, 5, 12}, {KEY_WHEEL_UP, false, 1, 1}}},
};

TEST(KeyDecode, MouseReports) {
  for (const MouseCase& c : MOUSE_CASES) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder;
    std::vector<DecodedKey> keys;
    for (const auto& [bytes, now] : c.reads) DecodeKeyBytes(decoder, bytes, keys, now);
    // Settles anything still held, so that a leftover piece of a report would show up as a surplus
    // key in the size check.
    DecodeKeyPause(decoder, 100, keys);
    ASSERT_EQ(keys.size(), c.keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(keys[i].key, c.keys[i].key) << "key " << i;
      EXPECT_EQ(keys[i].shift, c.keys[i].shift) << "key " << i;
      EXPECT_EQ(keys[i].row, c.keys[i].row) << "key " << i;
      // A key that is not from the mouse must have row and column 0, as the case with Up after a
      // broken report expects.
      EXPECT_EQ(keys[i].column, c.keys[i].column) << "key " << i;
    }
  }
}

TEST(KeyDecode, WaitingOnlyWhileASequenceIsOpen) {
  KeyDecoder decoder;
  std::vector<DecodedKey> keys;
  DecodeKeyBytes(decoder, "\x1b[1", keys);
  EXPECT_TRUE(KeyDecoderWaiting(decoder));
  DecodeKeyPause(decoder, 100, keys);  // an unfinished sequence is dropped
  EXPECT_FALSE(KeyDecoderWaiting(decoder));
  // Has to be checked before the next read, whose thousand Escapes may add keys to this list.
  EXPECT_TRUE(keys.empty());
  DecodeKeyBytes(decoder, std::string(1000, '\x1b') + "[", keys);  // never grows without end
  // The digits continue the sequence opened by the "[" above without ever ending it, which is the
  // input that would make the held bytes pile up.
  DecodeKeyBytes(decoder, std::string(100, '9'), keys);
  EXPECT_LE(decoder.held.size(), 40u);
}

// A terminal hands its bytes over in whatever pieces it likes: one read or
// a byte at a time gives the same keys, a sequence that never ends included
// (dropped 32 bytes at a time).
TEST(KeyDecode, TheReadsCutAnywhereGiveTheSameKeys) {
  // The second, third and fourth inputs are 45, 53 and 44 bytes long, so the 32-byte limit falls
  // inside the sequence. The first holds U+0142, which code page 850 lacks, and the last a paste
  // in which "\x1b[20y" starts like the end marker but turns out not to be it.
  const std::string inputs[] = {
      "\x1b[1;5A\x1bOPab\xc5\x82\x1b[3~",
      "\x1b[1" + std::string(40, '*') + "7@",
      "\x1b[" + std::string(50, ';') + "A",
      "\x1bO" + std::string(40, '5') + "Px",
      "\x1b[<0;12;5M\x1b[<65;1;2Mq\x1b[M #$",
      "a\x1b[200~x\r\x1b[A\x1b[20y\xc3\xa9\x1b[201~b",
  };
  for (const std::string& bytes : inputs) {
    SCOPED_TRACE(bytes);
    // Each way of reading needs its own decoder, since the held bytes would otherwise mix.
    KeyDecoder whole, pieces;
    std::vector<DecodedKey> once, bytewise;
    DecodeKeyBytes(whole, bytes, once);
    // No time is passed, so the parameter's default applies to both ways alike.
    for (char c : bytes) DecodeKeyBytes(pieces, std::string(1, c), bytewise);
    // Both decoders get the same pause, so a tail still open is settled in the same way before the
    // lists are compared.
    DecodeKeyPause(whole, 100, once);
    DecodeKeyPause(pieces, 100, bytewise);
    ASSERT_EQ(once.size(), bytewise.size());
    for (std::size_t i = 0; i < once.size(); ++i) {
      EXPECT_EQ(once[i].key, bytewise[i].key) << i;
      EXPECT_EQ(once[i].shift, bytewise[i].shift) << i;
    }
  }
}

}  // namespace
