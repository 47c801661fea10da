// Code page 850, the program's character set, and Unicode.
//
//     char32_t shown = Cp850ToUnicode(137);   // U+00EB, the e with diaeresis
//     int typed = UnicodeToCp850(U'\u2502');   // 179, the box-drawing bar
//
// Bytes 1 to 31 and 127 show as the console's graphic characters; byte 0 and
// byte 32 show as a blank.
#pragma once

#include <string>

char32_t Cp850ToUnicode(unsigned char byte);
// The code page 850 byte for a code point, or -1 when it has none. The
// control code points 0 to 31 and 127 give their own byte.
int UnicodeToCp850(char32_t codePoint);
// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);
