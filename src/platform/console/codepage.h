// Code page 850, the program's character set, and Unicode.
//
//     char32_t shown = Cp850ToUnicode(137);   // U+00EB, the e with diaeresis
//     int typed = UnicodeToCp850(U'\u2502');   // 179, the box-drawing bar
//
// Bytes 1 to 31 and 127 show as the console's graphic characters; byte 0 and
// byte 32 show as a blank.
#pragma once

#include <cstddef>
#include <string>

char32_t Cp850ToUnicode(unsigned char byte);
// The code page 850 byte for a code point, or -1 when it has none. The
// control code points 0 to 31 and 127 give their own byte.
int UnicodeToCp850(char32_t codePoint);
// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);
// The UTF-8 sequence at the start of bytes[0..count): its length (1 to 4),
// with the character, or 0 when it is no whole, valid sequence (a stray or
// missing continuation byte, an overlong form, a surrogate, a value past
// U+10FFFF).
int DecodeUtf8(const unsigned char* bytes, std::size_t count, char32_t& character);
// The columns a character takes on a terminal: 2 for an East Asian wide
// one, 0 for a combining mark or another zero-width character, 1 for the
// rest, and -1 for a control or unassigned character, which shows nothing.
// Counted as the C library counts under UTF-8, which curses draws by.
int CharacterColumns(char32_t character);
