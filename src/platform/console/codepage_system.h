// What the code page layer (codepage.cpp) asks of the system:
// codepage_posix.cpp answers from the C library under a UTF-8 locale,
// codepage_win32.cpp from the console and Windows itself. Internal to
// src/platform/console.
//
//     int page = SystemConsoleCodePage();        // 65001 or 850
//     char32_t upper = SystemUpperCase(U'\u03b5');  // U+0395
#pragma once

// The code page when ZAVRO_CODEPAGE names none: 65001 when the system's own
// character set is UTF-8 (the locale's; the console's on Windows), else 850.
int SystemConsoleCodePage();
// The columns of each character of the basic plane (CharacterColumns'
// meaning, at most 2), and of one beyond it (up to U+10FFFF).
void CountSystemColumns(signed char (&columns)[0x10000]);
int SystemCharacterColumns(char32_t character);
// The upper-case form of a character past ASCII, itself when it has none.
char32_t SystemUpperCase(char32_t character);

// The program's own table of columns, for a system that gives none: the
// wide scripts and the common combining marks, one column for the rest.
int OwnCharacterColumns(char32_t character);
