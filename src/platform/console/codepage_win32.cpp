// The code page layer's questions answered on Windows: the console's own
// code page, the program's own table of columns (the console has no
// wcwidth, and the cells it shows follow the program's grid anyway), and
// the system's upper case.
#include <windows.h>

#include "platform/console/codepage_system.h"

namespace {

// The upper case of each character of the basic plane, asked of the system
// once per character: names are compared case-blind character by character.
char16_t upperCase[0x10000];
bool upperCaseKnown[0x10000];

// The invariant locale's mapping, which does not change with the user's
// language (no Turkish dotless i in a name comparison). Several units or
// none in the answer leave the character as it is.
char32_t AskUpperCase(char32_t character) {
  wchar_t in[2];
  int length = 1;
  if (character < 0x10000) {
    in[0] = static_cast<wchar_t>(character);
  } else {
    in[0] = static_cast<wchar_t>(0xD800 + ((character - 0x10000) >> 10));
    in[1] = static_cast<wchar_t>(0xDC00 + ((character - 0x10000) & 0x3FF));
    length = 2;
  }
  wchar_t out[4];
  int got = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, in, length, out, 4, nullptr, nullptr, 0);
  if (got == 1 && length == 1) return static_cast<char32_t>(out[0]);
  if (got == 2 && length == 2 && out[0] >= 0xD800 && out[0] < 0xDC00 && out[1] >= 0xDC00 && out[1] < 0xE000) {
    return 0x10000 + ((static_cast<char32_t>(out[0]) - 0xD800) << 10) + (static_cast<char32_t>(out[1]) - 0xDC00);
  }
  if (got == 0 && length == 1) {
    // A system without LCMapStringEx's invariant locale still has CharUpperBuffW.
    wchar_t single = in[0];
    if (CharUpperBuffW(&single, 1) == 1) return static_cast<char32_t>(single);
  }
  return character;
}

}  // namespace

int SystemConsoleCodePage() { return GetConsoleOutputCP() == CP_UTF8 ? 65001 : 850; }

void CountSystemColumns(signed char (&columns)[0x10000]) {
  for (char32_t character = 0; character < 0x10000; ++character) {
    columns[character] = static_cast<signed char>(OwnCharacterColumns(character));
  }
}

int SystemCharacterColumns(char32_t character) { return OwnCharacterColumns(character); }

char32_t SystemUpperCase(char32_t character) {
  if (character >= 0xD800 && character < 0xE000) return character;
  if (character >= 0x10000) return AskUpperCase(character);
  if (!upperCaseKnown[character]) {
    upperCase[character] = static_cast<char16_t>(AskUpperCase(character));
    upperCaseKnown[character] = true;
  }
  return upperCase[character];
}
