// The hex view: rows of 16 bytes from hexPosition, each with its offset
// (hexadecimal or decimal, hexOffsets), the bytes in hexadecimal and the
// bytes as characters; its keys move by rows and screens, search, switch to
// the text view and set the console to 512-byte blocks.
//
//     DrawHexView();              // the body from state.hexPosition
//     ReadKey();
//     HexViewKey();               // acts on state.currentKey
//     ShowSearchBlock(768);       // a find's block, past-the-end cells dark grey
#pragma once

#include <cstdint>
#include <string>

inline constexpr int HEX_COLUMN = 13;   // first hex digit of byte 0 of a row
inline constexpr int CHAR_COLUMN = 62;  // character cell of byte 0 of a row

// A byte as two upper-case hexadecimal digits.
inline std::string HexDigits(unsigned char byte) {
  static const char HEX[] = "0123456789ABCDEF";
  return std::string{HEX[byte >> 4], HEX[byte & 15]};
}

void DrawHexView();
// Where End puts the view: the row that holds the last byte is the last row.
std::int64_t HexEndPosition();
void HexViewKey();
void ShowSearchBlock(std::int64_t blockStart);

// The 80-column row for count (0 to 16) bytes at offset; the offset column
// is left blank when showOffset is false.
std::string HexRow(std::int64_t offset, const unsigned char* bytes, int count, bool showOffset);
// Ten digits, hexadecimal or decimal by hexOffsets; longer values keep their last ten.
std::string OffsetText(std::int64_t offset);
