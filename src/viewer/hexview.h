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

void DrawHexView();
void HexViewKey();
void ShowSearchBlock(std::int64_t blockStart);

// The 80-column row for count (0 to 16) bytes at offset; the offset column
// is left blank when showOffset is false.
std::string HexRow(std::int64_t offset, const unsigned char* bytes, int count, bool showOffset);
// Ten digits, hexadecimal or decimal by hexOffsets; longer values keep their last ten.
std::string OffsetText(std::int64_t offset);
