// The console's code page and the columns a text of it takes on the screen.
//
// The code page is 850 or 65001 (UTF-8), chosen when the environment is read
// (ReloadEnvironment): ZAVRO_CODEPAGE=850 or 65001 (another value counts
// as none), else 65001 when the locale's character set is UTF-8, else 850. In 850 a byte is a character
// and a column; in 65001 a character is a UTF-8 sequence of one to four
// bytes taking 0, 1 or 2 columns (a combining mark, most characters, an
// East Asian wide one), and a byte that starts no valid sequence is one
// character of one column, drawn as its code page 850 glyph.
//
//     if (Utf8Console()) ...
//     std::string cut = CutToColumns(name, 12);    // never half a wide character
//     int shown = TextColumns(cut);                // at most 12
//     std::size_t next = NextCharacter(name, 0);   // the byte after the first character
//     std::size_t at = 0;
//     bool same = FoldedCharacter(typed, at) == U'\u0395';   // typed starts with ε or Ε
#pragma once

#include <cstddef>
#include <string>

// 850 or 65001.
int ConsoleCodePage();
bool Utf8Console();
// Reads ZAVRO_CODEPAGE and the locale again; ReloadEnvironment calls it.
void ChooseConsoleCodePage();

// The byte after the character that starts at text[at] (at < text.size())
// and the combining marks that follow it: the editors move, delete and
// overwrite such a whole.
std::size_t NextCharacter(const std::string& text, std::size_t at);
// The start of the character (with its marks) that ends at text[at - 1]
// (at > 0).
std::size_t PreviousCharacter(const std::string& text, std::size_t at);
// The columns the character at text[at] takes, and the columns of a text.
int ColumnsAt(const std::string& text, std::size_t at);
int TextColumns(const std::string& text);
// The longest start of text that takes at most columns columns; a combining
// mark stays with the character before it.
std::string CutToColumns(const std::string& text, int columns);
// The longest end of text that takes at most columns columns.
std::string LastColumns(const std::string& text, int columns);
// Text cut to columns and filled with blanks to exactly that many columns.
std::string FitToColumns(const std::string& text, int columns);
// Case-blind comparison: the upper-case form of the one character at
// text[at] (a code point in 65001, the code page 850 byte's character in
// 850, an undecodable byte's code page 850 character), moving at past it.
char32_t FoldedCharacter(const std::string& text, std::size_t& at);
