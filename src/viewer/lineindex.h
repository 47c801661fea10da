// The line store of the file being viewed: where every line and every piece
// of a long line begins (80 bytes, or in a UTF-8 view the characters of 80
// columns), as 64-bit offsets in two arrays allocated once for the life of
// the program. Only offsets are kept; the views read the text from the file
// again for every row they draw.
//
// The index is made in one sequential pass that stops and goes on: as far as
// the screen needs before it is drawn, the rest while the viewer waits for
// keys, and as far as a key needs before that key acts (with the busy row):
//
//     state.viewedFile = OpenBinaryRead(path);
//     state.needIndex = true;
//     EnsureLineIndex();                         // the rows the screen shows
//     DrawTextView();
//     FlushScreen();                             // the screen shows first
//     while (IndexWhileNoKey()) DrawTextView();  // the rest, until a key comes
//     FinishLineIndex();                         // End: the whole file
//     std::int64_t row = FirstEntryFrom(offset); // line, or piece when wrapping
//     std::int64_t line = LineHolding(offset);
#pragma once

#include <cstdint>

inline constexpr int PIECE_BYTES = 80;

// Allocates lineStarts and pieceStarts unless start-up already did.
void EnsureLineStore();
// Fills the line store from the open file, all of it, or up to a limit.
void BuildLineIndex();
// Starts the index when this visit has none yet (state.needIndex), and reads
// on until it holds the rows the text view shows from firstShownLine and the
// start of the row after them.
void EnsureLineIndex();
// Reads on until the index holds more than entries entries (lines, or pieces
// while wrapping), or reaches past offset, or is complete. Reading that takes
// a while shows the busy row and stops on Escape, the file then ending where
// the reading stopped.
void IndexEntries(std::int64_t entries);
void IndexThroughOffset(std::int64_t offset);
void FinishLineIndex();
// Reads on, without a word on the screen, while no key waits. True when it
// stopped early because a line the screen shows while it is being read (a
// line longer than the screen shows at once) came to its end: the rows
// below it can be drawn now, and the reading goes on at the next call.
bool IndexWhileNoKey();
// The index stopped at a limit (MAX_INDEXED_LINES lines, or MAX_PIECES
// pieces, which also ends a line too long for them): the file goes on past
// the last line the text view shows.
bool IndexCutAtLimit();
// True once after the index reached a limit, for the view to say so.
bool TakeIndexLimitReached();

// The entries the text view shows: pieces while wrapLines is on, else lines.
std::int64_t EntryCount();
std::int64_t EntryStart(std::int64_t entry);  // entries past the last give the end offset
// The first entry whose start is at or after offset; EntryCount() when none.
std::int64_t FirstEntryFrom(std::int64_t offset);
// The last entry whose start is at or before offset (0 for an empty index).
std::int64_t EntryHolding(std::int64_t offset);
// The last line whose start is at or before offset.
std::int64_t LineHolding(std::int64_t offset);
