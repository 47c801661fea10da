// Where the bytes of a line stand on screen in the text view. A row shows a
// line (or a piece of one) from its first byte: tabs expand to stops every 8
// columns and every other byte takes one column, except in a UTF-8 view
// (state.viewUtf8), where a character takes the columns it shows in (two
// for an East Asian wide one, none for a combining mark) and a byte that
// starts no valid sequence is a code page 850 character of its own.
// Nothing here holds the text: the bytes are read from the file as they are
// walked, and no more of them are decoded than are asked for.
//
// A line can be longer than memory allows to keep (a one-line file of
// several gigabytes), so a column far into it is found by walking the bytes
// before it once; marks left on the way every MARK_SPACING bytes let every
// later look-up near that column start from the nearest mark.
//
//     ForgetColumnMarks();                                  // a new file
//     TextSpot spot = SpotAtColumn(rowStart, textEnd, 300000000);
//     std::int64_t column = ColumnAt(rowStart, textEnd, foundOffset);
//     ForgetReadBytes();                                    // before each drawing
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::int64_t MARK_SPACING = 1 << 16;

// A place in a row: a file offset where a shown character begins, and the
// column (0-based, from the row's first byte) where it stands.
struct TextSpot {
  std::int64_t offset;
  std::int64_t column;
};

// One shown character of a row: what the cell shows, how many file bytes it
// takes and how many columns (a tab up to eight blanks).
struct Glyph {
  char32_t character;  // a decoded character, drawn as it is; 0 when byte is drawn
  unsigned char byte;  // the code page 850 byte drawn
  int bytes;
  int columns;
};

// The character at offset, standing in column; "." for the bytes 0, 7, 8,
// 10 and 13, blanks for a tab, U+FFFD for a character that shows nothing.
// Reads the file.
Glyph GlyphAt(std::int64_t offset, std::int64_t textEnd, std::int64_t column);
// The character that holds column (0-based) of the row that starts at
// rowStart: drawing from column starts there (spot.column < column when a
// tab reaches over it). When the text ends before column: its end.
TextSpot SpotAtColumn(std::int64_t rowStart, std::int64_t textEnd, std::int64_t column);
// The column of the character that holds the byte at offset.
std::int64_t ColumnAt(std::int64_t rowStart, std::int64_t textEnd, std::int64_t offset);
// The column after the characters that hold the bytes [from, upTo), from
// starting in column; bytes past textEnd (a terminator) take one column each.
std::int64_t ColumnAfter(TextSpot from, std::int64_t textEnd, std::int64_t upTo);

// The offset just after the text of the line, its terminator (LF or CR LF) left out.
std::int64_t LineTextEnd(std::int64_t line);
// Where a wrapped row of a UTF-8 view that begins at rowStart ends: after
// the characters that fill ROW_COLUMNS columns, a character never split and
// a combining mark kept with the letter before it; textEnd at the latest.
inline constexpr std::int64_t ROW_COLUMNS = 80;
std::int64_t WrappedRowEnd(std::int64_t rowStart, std::int64_t textEnd);

// Whether the first bytes of a file make it a UTF-8 view: valid UTF-8 with at
// least one sequence of more than one byte. A sequence that the sample cuts
// off counts when the file goes on after it (more).
bool LooksLikeUtf8(const unsigned char* bytes, std::size_t count, bool more);

// Forgets the bytes read, so that a drawing reads the file afresh.
void ForgetReadBytes();
// Forgets the marks of the last file.
void ForgetColumnMarks();
