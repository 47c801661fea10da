// The code page layer's questions answered by the C library: the locale's
// character set, wcwidth and towupper under a UTF-8 locale (the program's
// own table where the C library has none).
#include <langinfo.h>
#include <locale.h>
#include <wchar.h>
#include <wctype.h>

#include <cstring>
#include <initializer_list>

#include "platform/console/codepage_system.h"

namespace {

// Tries the names once and keeps the result for the life of the process, even a null one. The
// handle is shared, so callers must not free it.
locale_t Utf8Locale() {
  static locale_t utf8 = [] {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
      locale_t found = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
      if (found) return found;
    }
    return static_cast<locale_t>(0);
  }();
  return utf8;
}

}  // namespace

int SystemConsoleCodePage() {
  // The empty name takes the character type from the user's environment, without changing the
  // program's own locale.
  locale_t own = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (!own) return 850;
  const char* codeset = nl_langinfo_l(CODESET, own);
  int page = codeset && std::strcmp(codeset, "UTF-8") == 0 ? 65001 : 850;
  // Freed only after the comparison, since the codeset string may belong to the locale.
  freelocale(own);
  return page;
}

void CountSystemColumns(signed char (&columns)[0x10000]) {
  locale_t utf8 = Utf8Locale();
  // wcwidth has no form that takes a locale, so this thread's locale is switched for the loop and
  // put back afterwards; other threads keep theirs.
  locale_t previous = utf8 ? uselocale(utf8) : static_cast<locale_t>(0);
  for (char32_t character = 0; character < 0x10000; ++character) {
    int counted = utf8 ? wcwidth(static_cast<wchar_t>(character)) : OwnCharacterColumns(character);
    // Clamped to -1 to 2, the range the table promises.
    columns[character] = static_cast<signed char>(counted < 0 ? -1 : counted > 2 ? 2 : counted);
  }
  if (utf8) uselocale(previous);
}

int SystemCharacterColumns(char32_t character) {
  locale_t utf8 = Utf8Locale();
  if (!utf8) return OwnCharacterColumns(character);
  locale_t previous = uselocale(utf8);
  int columns = wcwidth(static_cast<wchar_t>(character));
  uselocale(previous);
  return columns;
}

char32_t SystemUpperCase(char32_t character) {
  locale_t utf8 = Utf8Locale();
  if (!utf8) return character;
  // towupper_l takes the locale as an argument, so nothing needs switching here.
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(character), utf8));
}
