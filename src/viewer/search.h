// Searching the viewed file for a byte string, from hexPosition (or, when
// continuing, from searchOffset) towards the end, in overlapping windows read
// straight from the file. A find is shown in the active view; F3 or Enter
// goes on to the next one, any other key ends the search. A find the text
// view cannot reach (past the indexed part of the file) is shown in the hex
// view, which stays on.
//
//     state.caseMask = 0xDF;        // z: letters in either case; Z: 0xFF
//     SearchInFile();               // prompt, scan, show, wait
//     state.continueSearch = true;  // F3 in the hex view
//     SearchInFile();               // no prompt: on from searchOffset
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int SEARCH_WINDOW = 51712;  // 101 blocks of 512 bytes
inline constexpr int SEARCH_STEP = 51200;    // windows overlap by one block, more than any pattern

void SearchInFile();
// The prompt's F2: hexadecimal byte values typed in pairs; may replace lastSearchText.
void EnterHexSearchText();
// Redraws the text view with the find (foundOffset, searchText) on the 12th row.
void ShowTextFind();

// The first q in [0, count - length] where bytes[q + i] and pattern[i] agree
// under masks[i] for every i; -1 when there is none. An empty pattern
// matches at 0 when count > 0.
std::int64_t FindInWindow(const unsigned char* bytes, std::size_t count, const unsigned char* pattern,
                          const unsigned char* masks, std::size_t length);
