// The Windows console's input events as the program's keys: the table runs
// on Linux and, in the Windows build, under Wine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/console/keyevent.h"
#include "platform/console/textcolumns.h"

namespace {

// Makes a key of two bytes, 0xFF and then the code. The cast lets codes above 127, such as 152,
// fit in one char. A code given as a letter is just its number: '?' is 63 and 'D' is 68, the scan
// codes of F5 and F10 in the table.
KeyCode Two(int code) { return KeyCode{'\xff', static_cast<char>(code)}; }

// A key pressed once: virtual key, scan code, character, control state.
ConsoleKeyEvent Down(int virtualKey, int scanCode, char16_t character = 0, unsigned state = 0) {
  // Pressed is fixed at true and the repeat count at 1, so rows about a release or a held key
  // write out the whole event instead.
  return {true, 1, virtualKey, scanCode, character, state};
}

// One row of the table: the events go in order through a single decoder, and keys is the complete
// output expected, so an empty list says that nothing may come out.
struct EventCase {
  const char* name;
  std::vector<ConsoleKeyEvent> events;
  // Only the key and its Shift flag are filled in, as the key test compares nothing else.
  std::vector<DecodedKey> keys;
};

// For the keys written with Two(), the second byte follows from the scan code in these rows. F1
// has scan code 59: with Shift it gives 59 + 25 = 84 ('T'), with Ctrl 59 + 35 = 94, with Alt 59 +
// 45 = 104. Alt with a digit adds 118, so scan code 2 gives 120, while Alt with a letter keeps the
// scan code as it is. Strings that start with a zero byte are built with an explicit length,
// because a plain literal would end at that byte.
const EventCase EVENT_CASES[] = {
    {"arrows", {Down(0x26, 72), Down(0x28, 80), Down(0x25, 75), Down(0x27, 77)},
     {{KEY_UP, false}, {KEY_DOWN, false}, {KEY_LEFT, false}, {KEY_RIGHT, false}}},
    {"Shift+Down is Down with Shift", {Down(0x28, 80, 0, SHIFT_HELD)}, {{KEY_DOWN, true}}},
    {"Shift+Up on the keypad, Num Lock off", {Down(0x26, 72, 0, SHIFT_HELD)}, {{KEY_UP, true}}},
    {"Home End PgUp PgDn Ins Del",
     {Down(0x24, 71, 0, ENHANCED_KEY_FLAG), Down(0x23, 79), Down(0x21, 73), Down(0x22, 81), Down(0x2D, 82),
      Down(0x2E, 83)},
     {{KEY_HOME, false}, {KEY_END, false}, {KEY_PGUP, false}, {KEY_PGDN, false}, {KEY_INS, false}, {KEY_DEL, false}}},
    {"Ctrl changes the movement keys",
     {Down(0x25, 75, 0, LEFT_CTRL_HELD), Down(0x27, 77, 0, RIGHT_CTRL_HELD), Down(0x24, 71, 0, LEFT_CTRL_HELD),
      Down(0x23, 79, 0, LEFT_CTRL_HELD), Down(0x21, 73, 0, LEFT_CTRL_HELD), Down(0x28, 80, 0, LEFT_CTRL_HELD)},
     {{KEY_CTRL_LEFT, false}, {KEY_CTRL_RIGHT, false}, {KEY_CTRL_HOME, false}, {KEY_CTRL_END, false},
      {KEY_CTRL_PGUP, false}, {KEY_CTRL_DOWN, false}}},
    {"Alt+Up is not Up", {Down(0x26, 72, 0, LEFT_ALT_HELD)}, {{Two(152), false}}},
    {"F1 to F4", {Down(0x70, 59), Down(0x71, 60), Down(0x72, 61), Down(0x73, 62)},
     {{KEY_F1, false}, {KEY_F2, false}, {KEY_F3, false}, {KEY_F4, false}}},
    {"F5, F10, F11, F12", {Down(0x74, 63), Down(0x79, 68), Down(0x7A, 87), Down(0x7B, 88)},
     {{Two('?'), false}, {Two('D'), false}, {KEY_F11, false}, {KEY_F12, false}}},
    {"Shift+F1 and Shift+F10", {Down(0x70, 59, 0, SHIFT_HELD), Down(0x79, 68, 0, SHIFT_HELD)},
     {{Two('T'), true}, {Two(']'), true}}},
    {"Ctrl+F1 and Alt+F1", {Down(0x70, 59, 0, LEFT_CTRL_HELD), Down(0x70, 59, 0, LEFT_ALT_HELD)},
     {{Two(94), false}, {Two(104), false}}},
    {"Enter, Escape, Tab, Backspace, blank", {Down(0x0D, 28, 13), Down(0x1B, 1, 27), Down(0x09, 15, 9),
                                              Down(0x08, 14, 8), Down(0x20, 57, ' ')},
     {{KEY_ENTER, false}, {KEY_ESC, false}, {KEY_TAB, false}, {KEY_BACKSPACE, false}, {" ", false}}},
    {"Escape without its character", {Down(0x1B, 1, 0)}, {{KEY_ESC, false}}},
    {"Ctrl+Enter and Ctrl+Backspace", {Down(0x0D, 28, 10, LEFT_CTRL_HELD), Down(0x08, 14, 127, LEFT_CTRL_HELD)},
     {{"\n", false}, {"\x7f", false}}},
    {"Shift+Tab", {Down(0x09, 15, 9, SHIFT_HELD)}, {{KEY_SHIFT_TAB, true}}},
    {"Ctrl+L and Ctrl+O", {Down('L', 38, 12, LEFT_CTRL_HELD), Down('O', 24, 15, RIGHT_CTRL_HELD)},
     {{KEY_CTRL_L, false}, {KEY_CTRL_O, false}}},
    {"letters, a capital with Shift", {Down('K', 37, 'k'), Down('K', 37, 'K', SHIFT_HELD)},
     {{"k", false}, {"K", true}}},
    {"Alt+x and Alt+Q give the letter key's scan code",
     {Down('X', 45, 'x', LEFT_ALT_HELD), Down('Q', 16, 'Q', LEFT_ALT_HELD | SHIFT_HELD)},
     {{Two(45), false}, {Two(16), true}}},
    {"Alt+1 and Alt+0", {Down('1', 2, '1', LEFT_ALT_HELD), Down('0', 11, '0', LEFT_ALT_HELD)},
     {{Two(120), false}, {Two(129), false}}},
    {"AltGr types its character", {Down('Q', 16, '@', RIGHT_ALT_HELD | LEFT_CTRL_HELD)}, {{"@", false}}},
    {"Alt with punctuation gives nothing", {Down(0xDB, 26, '[', LEFT_ALT_HELD)}, {}},
    {"the program's own characters", {Down(0xBA, 39, u'\u00EB'), Down('E', 18, u'\u00E9')},
     {{"\x89", false}, {"\x82", false}}},
    {"a character the code page lacks is a character key", {Down(0, 0, u'\u20AC')},
     {{std::string("\0\xe2\x82\xac", 4), false}}},
    {"a character past the basic plane comes in two halves", {Down(0, 0, 0xD83C), Down(0, 0, 0xDF89)},
     {{std::string("\0\xf0\x9f\x8e\x89", 5), false}}},
    {"a stray second half gives nothing", {Down(0, 0, 0xDF89), Down('A', 30, 'a')}, {{"a", false}}},
    {"a held key repeats", {{true, 3, 0x28, 80, 0, 0}}, {{KEY_DOWN, false}, {KEY_DOWN, false}, {KEY_DOWN, false}}},
    {"releases and modifiers alone give nothing",
     {{false, 1, 0x28, 80, 0, 0}, Down(0x10, 42, 0, SHIFT_HELD), Down(0x11, 29, 0, LEFT_CTRL_HELD),
      Down(0x12, 56, 0, LEFT_ALT_HELD), Down(0x14, 58), Down(0x5B, 91, 0, ENHANCED_KEY_FLAG)},
     {}},
    {"a character typed with Alt and the keypad comes with Alt's release",
     {Down(0x12, 56, 0, LEFT_ALT_HELD), Down(0x61, 79, 0, LEFT_ALT_HELD), {false, 1, 0x12, 56, u'\u00EB', 0}},
     {{"\x89", false}}},
};

}  // namespace

TEST(ConsoleEvents, KeysAsTheProgramSeesThem) {
  // The table expects bytes of code page 850, such as 0x89 for ë, so the page is pinned here
  // whatever the environment held. The variable must be set before ChooseConsoleCodePage is
  // called.
  setenv("ZAVRO_CODEPAGE", "850", 1);
  ChooseConsoleCodePage();
  for (const EventCase& c : EVENT_CASES) {
    SCOPED_TRACE(c.name);
    // A fresh decoder for each row keeps half a character or a pending Alt entry of one row from
    // reaching the next.
    ConsoleEventDecoder decoder;
    std::vector<DecodedKey> keys;
    // The call appends to keys, and one event can add no key, one or several: a repeat count of 3
    // gives three Downs. The decoder must be the same for the whole row, since the halves 0xD83C
    // and 0xDF89 only together make U+1F389, which is f0 9f 8e 89 in UTF-8.
    for (const ConsoleKeyEvent& event : c.events) DecodeConsoleKey(decoder, event, keys);
    // A wrong count ends the test here, before the loop below could index past the end of the
    // expected keys.
    ASSERT_EQ(keys.size(), c.keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(keys[i].key, c.keys[i].key) << "key " << i;
      EXPECT_EQ(keys[i].shift, c.keys[i].shift) << "key " << i;
    }
  }
}

// The same ë event that gives the single byte 0x89 in code page 850 must here give a zero byte
// followed by its UTF-8 form, c3 ab. ASCII stays a plain one-byte key in both.
TEST(ConsoleEvents, OnAUtf8ConsoleEveryCharacterPastAsciiIsACharacterKey) {
  setenv("ZAVRO_CODEPAGE", "65001", 1);
  ChooseConsoleCodePage();
  ConsoleEventDecoder decoder;
  std::vector<DecodedKey> keys;
  DecodeConsoleKey(decoder, Down(0xBA, 39, u'\u00EB'), keys);
  DecodeConsoleKey(decoder, Down('A', 30, 'a'), keys);
  ASSERT_EQ(keys.size(), 2u);
  // The length of 3 is needed: without it the string would stop at the leading zero byte and be
  // empty.
  EXPECT_EQ(keys[0].key, std::string("\0\xc3\xab", 3));
  EXPECT_EQ(keys[1].key, "a");
  // The variable and the chosen code page outlive this test, so 850 is put back for the tests that
  // run later in the same process.
  setenv("ZAVRO_CODEPAGE", "850", 1);
  ChooseConsoleCodePage();
}

// Mouse events: a press of the left button is a click (a double click when
// the console says so), its release and moves nothing, the wheel its keys;
// cells count from 1.
TEST(ConsoleEvents, MouseEvents) {
  struct Case {
    const char* name;
    std::vector<ConsoleMouseEvent> events;
    std::vector<DecodedKey> keys;
  };
  // An event gives the column first and counts from 0, a key gives the row first and counts from
  // 1: the cell {11, 4} becomes row 5, column 12. The wheel's direction is the sign of the upper
  // 16 bits: 0x0078 is 120 and turns up, 0xFF88 is -120 and turns down. In the drag the button is
  // still down in the second event, but the moved flag keeps it from counting as another click.
  const Case cases[] = {
      {"a click", {{11, 4, LEFT_BUTTON_DOWN, 0, 0}, {11, 4, 0, 0, 0}}, {{KEY_MOUSE_CLICK, false, 5, 12}}},
      {"a double click",
       {{11, 4, LEFT_BUTTON_DOWN, 0, 0}, {11, 4, 0, 0, 0}, {11, 4, LEFT_BUTTON_DOWN, 0, DOUBLE_CLICK_FLAG}},
       {{KEY_MOUSE_CLICK, false, 5, 12}, {KEY_MOUSE_DOUBLE, false, 5, 12}}},
      {"a drag is one click", {{0, 0, LEFT_BUTTON_DOWN, 0, 0}, {3, 2, LEFT_BUTTON_DOWN, 0, MOUSE_MOVED_FLAG}},
       {{KEY_MOUSE_CLICK, false, 1, 1}}},
      {"the wheel", {{5, 9, 0x00780000u, 0, MOUSE_WHEELED_FLAG}, {5, 9, 0xFF880000u, SHIFT_HELD, MOUSE_WHEELED_FLAG}},
       {{KEY_WHEEL_UP, false, 10, 6}, {KEY_WHEEL_DOWN, true, 10, 6}}},
      {"the right button and moves give nothing", {{2, 2, 0x0002, 0, 0}, {4, 4, 0, 0, MOUSE_MOVED_FLAG}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The press, the release and the second press of a row pass through one decoder, as they would
    // in a running console.
    ConsoleEventDecoder decoder;
    std::vector<DecodedKey> keys;
    for (const ConsoleMouseEvent& event : c.events) DecodeConsoleMouse(decoder, event, keys);
    ASSERT_EQ(keys.size(), c.keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(keys[i].key, c.keys[i].key) << "key " << i;
      EXPECT_EQ(keys[i].shift, c.keys[i].shift) << "key " << i;
      // The position is part of what a mouse key means, so unlike the key test this one compares
      // row and column too.
      EXPECT_EQ(keys[i].row, c.keys[i].row) << "key " << i;
      EXPECT_EQ(keys[i].column, c.keys[i].column) << "key " << i;
    }
  }
}
