/*
 * Converts between code page 850, Unicode and UTF-8, and measures and cuts text by the columns it
 * takes on the console. The text functions work on byte offsets and read the string in the
 * console's code page, which is settled on first use and kept until it is chosen again. Under 850
 * a byte is one character and one column, so most of them have a short path. Under UTF-8 they
 * decode, look up widths from a table or the system, and keep combining marks with their base
 * character, so that a cut never splits either.
 */
#include "platform/console/codepage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/console/codepage_system.h"
#include "platform/console/textcolumns.h"

namespace {

// Bytes 0 to 31 and 127 as the console draws them, then 128 to 255.
const char16_t LOW_GLYPHS[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
const char16_t DELETE_GLYPH = 0x2302;
const char16_t HIGH_HALF[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

}  // namespace

char32_t Cp850ToUnicode(unsigned char byte) {
  if (byte < 32) return LOW_GLYPHS[byte];
  if (byte == 127) return DELETE_GLYPH;
  if (byte < 128) return byte;
  return HIGH_HALF[byte - 128];
}

// Searches the upper half only, so the graphics drawn for bytes 1 to 31 and 127 mostly have no way
// back: U+263A gives -1. U+00B6 and U+00A7 stand in both tables and give 244 and 245, not 20 and
// 21.
int UnicodeToCp850(char32_t codePoint) {
  if (codePoint < 128) return static_cast<int>(codePoint);
  for (int i = 0; i < 128; ++i) {
    if (HIGH_HALF[i] == codePoint) return 128 + i;
  }
  return -1;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // Four, six and six bits: U+2502 becomes E2 94 82.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

int DecodeUtf8(const unsigned char* bytes, std::size_t count, char32_t& character) {
  if (count == 0) return 0;
  unsigned char lead = bytes[0];
  if (lead < 0x80) {
    character = lead;
    return 1;
  }
  // C0 and C1 could only start overlong forms, and F5 upward would pass U+10FFFF, so neither
  // counts as a lead byte. A sequence cut off by the end of the buffer also gives 0.
  int length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length == 0 || count < static_cast<std::size_t>(length)) return 0;
  // The shift leaves just the payload bits of the lead byte: mask 1F for two bytes, 0F for three,
  // 07 for four.
  char32_t value = lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (bytes[i] & 0x3F);
  }
  // Indexed by length, the smallest value that needs that many bytes. E0 80 80 decodes to 0, below
  // 0x800, and is refused as overlong. The caller's character is written only after this check.
  static const char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < SMALLEST[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  character = value;
  return length;
}

namespace {

struct ColumnRange {
  char32_t first;
  char32_t last;
  signed char columns;
};

// The wide scripts and the common combining marks; everything else takes
// one column.
const ColumnRange OWN_COLUMNS[] = {
    {0x0300, 0x036F, 0},   {0x0483, 0x0489, 0},   {0x0591, 0x05BD, 0},   {0x0610, 0x061A, 0},
    {0x064B, 0x065F, 0},   {0x0E31, 0x0E31, 0},   {0x0E34, 0x0E3A, 0},   {0x1100, 0x115F, 2},
    {0x1AB0, 0x1AFF, 0},   {0x1DC0, 0x1DFF, 0},   {0x200B, 0x200F, 0},   {0x20D0, 0x20FF, 0},
    {0x2E80, 0x303E, 2},   {0x3041, 0x33FF, 2},   {0x3400, 0x4DBF, 2},   {0x4E00, 0x9FFF, 2},
    {0xA000, 0xA4CF, 2},   {0xAC00, 0xD7A3, 2},   {0xF900, 0xFAFF, 2},   {0xFE00, 0xFE0F, 0},
    {0xFE20, 0xFE2F, 0},   {0xFE30, 0xFE4F, 2},   {0xFF00, 0xFF60, 2},   {0xFFE0, 0xFFE6, 2},
    {0x1F300, 0x1F64F, 2}, {0x1F900, 0x1F9FF, 2}, {0x20000, 0x3FFFD, 2},
};

// The columns of every character of the basic plane, counted once: a long
// line of text asks for one character after the other.
signed char basicPlaneColumns[0x10000];
bool basicPlaneCounted = false;

void CountBasicPlane() {
  basicPlaneCounted = true;
  CountSystemColumns(basicPlaneColumns);
}

}  // namespace

int OwnCharacterColumns(char32_t character) {
  if (character < 0x20 || (character >= 0x7F && character < 0xA0) || character > 0x10FFFF) return -1;
  for (const ColumnRange& range : OWN_COLUMNS) {
    if (character >= range.first && character <= range.last) return range.columns;
  }
  return 1;
}

// Printable ASCII is answered without touching the table, so plain text never triggers the count
// of the basic plane. Past U+FFFF the system is asked each time, as the table ends there.
int CharacterColumns(char32_t character) {
  if (character >= 0x20 && character < 0x7F) return 1;
  if (character < 0x10000) {
    if (!basicPlaneCounted) CountBasicPlane();
    return basicPlaneColumns[character];
  }
  return character > 0x10FFFF ? -1 : SystemCharacterColumns(character);
}

namespace {

int consoleCodePage = 850;  // the console's code page, 850 or 65001
bool codePageChosen = false;  // false until the environment was read

// The character at text[at] in the console's code page, and its length in
// bytes; an undecodable byte is the code page 850 character of that byte.
char32_t CharacterAt(const std::string& text, std::size_t at, int& length) {
  auto byte = static_cast<unsigned char>(text[at]);
  length = 1;
  // ASCII stays as it is, control bytes included; they are not turned into their graphic
  // characters here. Past this line the byte is 0x80 or more, so a length of 1 under UTF-8 tells
  // callers that it did not decode.
  if (byte < 0x80 || !Utf8Console()) return byte < 0x80 ? byte : Cp850ToUnicode(byte);
  char32_t character = 0;
  int decoded = DecodeUtf8(reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at, character);
  if (decoded == 0) return Cp850ToUnicode(byte);
  length = decoded;
  return character;
}

}  // namespace

int ConsoleCodePage() {
  if (!codePageChosen) ChooseConsoleCodePage();
  return consoleCodePage;
}

bool Utf8Console() { return ConsoleCodePage() == 65001; }

// Reads the environment anew on each call, so a later call can change the page. A value other than
// the two accepted ones is ignored and the system decides.
void ChooseConsoleCodePage() {
  codePageChosen = true;
  const char* chosen = std::getenv("ZAVRO_CODEPAGE");
  if (chosen && (std::strcmp(chosen, "850") == 0 || std::strcmp(chosen, "65001") == 0)) {
    consoleCodePage = std::atoi(chosen);
    return;
  }
  consoleCodePage = SystemConsoleCodePage();
}

// Returns the offset just past the character at this offset and its marks. For e followed by CC 81
// (U+0301), offset 0 gives 3.
std::size_t NextCharacter(const std::string& text, std::size_t at) {
  int length = 1;
  CharacterAt(text, at, length);
  std::size_t next = at + static_cast<std::size_t>(length);
  // Combining marks belong to the character before them.
  while (Utf8Console() && next < text.size() && static_cast<unsigned char>(text[next]) >= 0x80) {
    char32_t mark = CharacterAt(text, next, length);
    // An ASCII or undecodable byte starts a character of its own, so it ends the run just as a
    // character with a width does.
    if (length == 1 || CharacterColumns(mark) != 0) break;
    next += static_cast<std::size_t>(length);
  }
  return next;
}

// The offset must be above 0, as the code page 850 path simply subtracts one.
std::size_t PreviousCharacter(const std::string& text, std::size_t at) {
  if (!Utf8Console()) return at - 1;
  // Names and typed lines are short: the characters are counted from the start.
  std::size_t start = 0;
  // Stops at the character whose end reaches the offset. With e, CC 81, x, offset 4 gives 3 and
  // offset 3 gives 0, so the mark is stepped over together with its e.
  for (std::size_t next = 0; (next = NextCharacter(text, start)) < at;) start = next;
  return start;
}

int ColumnsAt(const std::string& text, std::size_t at) {
  int length = 1;
  char32_t character = CharacterAt(text, at, length);
  // An undecodable byte is shown as one code page 850 character, hence one column. Controls that
  // have no width (-1) also count as one, which keeps sums from shrinking.
  if (!Utf8Console() || length == 1) return 1;
  int columns = CharacterColumns(character);
  return columns < 0 ? 1 : columns;
}

// Goes by single code points rather than by NextCharacter, since marks add 0 to the sum anyway.
int TextColumns(const std::string& text) {
  if (!Utf8Console()) return static_cast<int>(text.size());
  int columns = 0;
  for (std::size_t at = 0; at < text.size();) {
    int length = 1;
    char32_t character = CharacterAt(text, at, length);
    int own = length == 1 ? 1 : CharacterColumns(character);
    columns += own < 0 ? 1 : own;
    at += static_cast<std::size_t>(length);
  }
  return columns;
}

std::string CutToColumns(const std::string& text, int columns) {
  if (columns <= 0) return "";
  if (!Utf8Console()) return text.substr(0, static_cast<std::size_t>(columns));
  int used = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    int own = ColumnsAt(text, at);
    // A wide character that would only half fit is left out: two wide characters cut to 3 columns
    // leave one, taking 2.
    if (used + own > columns) break;
    used += own;
    at = NextCharacter(text, at);
  }
  return text.substr(0, at);
}

// Walks back from the end by whole characters, so the result may also be narrower than asked but
// never begins with a mark torn from its base.
std::string LastColumns(const std::string& text, int columns) {
  if (columns <= 0) return "";
  if (!Utf8Console()) return text.size() <= static_cast<std::size_t>(columns) ? text : text.substr(text.size() - static_cast<std::size_t>(columns));
  int used = 0;
  std::size_t at = text.size();
  while (at > 0) {
    std::size_t start = PreviousCharacter(text, at);
    int own = TextColumns(text.substr(start, at - start));
    if (used + own > columns) break;
    used += own;
    at = start;
  }
  return text.substr(at);
}

std::string FitToColumns(const std::string& text, int columns) {
  std::string cut = CutToColumns(text, columns);
  // Measures again after the cut, because a dropped wide character can leave a gap: two wide
  // characters fitted to 3 columns give one and a blank.
  cut.append(static_cast<std::size_t>(std::max(0, columns - TextColumns(cut))), ' ');
  return cut;
}

// Moves the offset past the one code point it read, so a caller can walk two strings in step.
// Bytes of code page 850 become Unicode before folding, so both code pages compare alike: byte 130
// and C3 A9 are both U+00E9.
char32_t FoldedCharacter(const std::string& text, std::size_t& at) {
  int length = 1;
  char32_t character = CharacterAt(text, at, length);
  at += static_cast<std::size_t>(length);
  if (character < 0x80) return character >= 'a' && character <= 'z' ? character - 32 : character;
  return SystemUpperCase(character);
}
