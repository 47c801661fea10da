// The line store of the file being viewed: where every line and every 80-byte
// piece of a long line begins, as 64-bit offsets in two arrays allocated once
// for the life of the program. Only offsets are kept; the views read the text
// from the file again for every row they draw.
//
//     state.viewedFile = OpenBinaryRead(path);
//     BuildLineIndex();                          // one sequential pass
//     std::int64_t row = FirstEntryFrom(offset); // line, or piece when wrapping
//     std::int64_t line = LineHolding(offset);
#pragma once

#include <cstdint>

inline constexpr int PIECE_BYTES = 80;

// Allocates lineStarts and pieceStarts unless start-up already did.
void EnsureLineStore();
// Fills the line store from the open file; shows "*** Te groot! ***" and
// waits for a key (not taken) when a limit is reached.
void BuildLineIndex();
// Builds the index when this visit has none yet (state.needIndex).
void EnsureLineIndex();

// The entries the text view shows: pieces while wrapLines is on, else lines.
std::int64_t EntryCount();
std::int64_t EntryStart(std::int64_t entry);  // entries past the last give the end offset
// The first entry whose start is at or after offset; EntryCount() when none.
std::int64_t FirstEntryFrom(std::int64_t offset);
// The last entry whose start is at or before offset (0 for an empty index).
std::int64_t EntryHolding(std::int64_t offset);
// The last line whose start is at or before offset.
std::int64_t LineHolding(std::int64_t offset);
