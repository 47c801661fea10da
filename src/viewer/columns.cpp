#include "viewer/columns.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "app/state.h"
#include "platform/files.h"

namespace {

constexpr std::int64_t NO_LIMIT = std::numeric_limits<std::int64_t>::max();

// The bytes last read. A drawing of short lines costs one read this way;
// ForgetReadBytes starts every drawing afresh, so nothing of the file is
// kept from one drawing to the next.
constexpr std::size_t READ_BYTES = 1 << 16;
unsigned char readBuffer[READ_BYTES];
std::int64_t readStart = 0;   // file offset of readBuffer[0]
std::size_t readCount = 0;    // bytes held
bool readHitEnd = false;      // the read that filled it reached the end of the file

// What a caller sees at once, while the file and its limit allow: the bytes
// of one shown character, or a line's terminator.
constexpr std::int64_t LOOKAHEAD_BYTES = 4;

// The bytes from offset up to limit, as many as the buffer holds, and at
// least LOOKAHEAD_BYTES of them.
const unsigned char* BytesAt(std::int64_t offset, std::int64_t limit, std::size_t& avail) {
  std::int64_t end = readStart + static_cast<std::int64_t>(readCount);
  bool inside = readCount > 0 && offset >= readStart && offset < end &&
                (end - offset >= std::min(LOOKAHEAD_BYTES, limit - offset) || readHitEnd);
  if (!inside) {
    readStart = offset;
    readCount = state.viewedFile && offset >= 0 ? ReadBytesAt(state.viewedFile, offset, readBuffer, READ_BYTES) : 0;
    readHitEnd = readCount < READ_BYTES;
    end = readStart + static_cast<std::int64_t>(readCount);
  }
  avail = static_cast<std::size_t>(std::max<std::int64_t>(0, std::min(end, limit) - offset));
  return readBuffer + (offset - readStart);
}

Glyph Decode(const unsigned char* bytes, std::int64_t column) {
  unsigned char byte = bytes[0];
  if (byte == '\t') return {' ', 1, static_cast<int>(8 - column % 8)};
  if (byte == 0 || byte == 7 || byte == 8 || byte == 10 || byte == 13) return {'.', 1, 1};
  return {byte, 1, 1};
}

// How many bytes from the start of bytes take one column each.
std::size_t PlainRun(const unsigned char* bytes, std::size_t count) {
  const void* tab = std::memchr(bytes, '\t', count);
  return tab ? static_cast<std::size_t>(static_cast<const unsigned char*>(tab) - bytes) : count;
}

// Walks the characters from `at` towards textEnd. It stops before the first
// character that does not lie wholly before stopOffset, or that reaches past
// column stopColumn; or at the end of the text. With `record`, whose last
// mark `at` is, a mark is left every MARK_SPACING bytes on the way.
TextSpot Walk(TextSpot at, std::int64_t textEnd, std::int64_t stopOffset, std::int64_t stopColumn,
              std::vector<TextSpot>* record) {
  std::int64_t limit = std::min(textEnd, stopOffset);
  std::int64_t nextMark = record ? at.offset + MARK_SPACING : NO_LIMIT;
  while (at.offset < limit) {
    if (at.offset >= nextMark) {
      record->push_back(at);
      nextMark = at.offset + MARK_SPACING;
    }
    std::size_t avail = 0;
    const unsigned char* bytes = BytesAt(at.offset, textEnd, avail);
    if (avail == 0) break;  // the file is shorter than its index says
    std::int64_t room = std::min({static_cast<std::int64_t>(avail), limit - at.offset, stopColumn - at.column,
                                  nextMark - at.offset});
    std::int64_t run = static_cast<std::int64_t>(PlainRun(bytes, static_cast<std::size_t>(std::max<std::int64_t>(room, 0))));
    if (run > 0) {
      at.offset += run;
      at.column += run;
      continue;
    }
    Glyph glyph = Decode(bytes, at.column);
    if (at.offset + glyph.bytes > stopOffset) break;
    if (glyph.columns > 0 && at.column + glyph.columns > stopColumn) break;
    at.offset += glyph.bytes;
    at.column += glyph.columns;
  }
  return at;
}

// The marks of the long rows walked lately, the least recently used given
// up first; enough for a screen of long lines.
struct RowMarks {
  std::int64_t rowStart = -1;
  std::vector<TextSpot> spots;  // in file order; spots[0] is the row's start
  unsigned long used = 0;
};
constexpr int MARKED_ROWS = 128;
RowMarks rowMarks[MARKED_ROWS];
unsigned long marksUsed = 0;

// The marks of a row long enough to need them, else nullptr.
std::vector<TextSpot>* MarksOf(std::int64_t rowStart, std::int64_t textEnd) {
  if (textEnd - rowStart <= MARK_SPACING) return nullptr;
  RowMarks* oldest = &rowMarks[0];
  for (RowMarks& marks : rowMarks) {
    if (marks.rowStart == rowStart) {
      marks.used = ++marksUsed;
      return &marks.spots;
    }
    if (marks.used < oldest->used) oldest = &marks;
  }
  oldest->rowStart = rowStart;
  oldest->spots.assign(1, TextSpot{rowStart, 0});
  oldest->used = ++marksUsed;
  return &oldest->spots;
}

// Walks from the last mark that lies before both stops; marks are left only
// beyond the last one.
TextSpot WalkFromMark(std::int64_t rowStart, std::int64_t textEnd, std::int64_t stopOffset, std::int64_t stopColumn) {
  std::vector<TextSpot>* marks = MarksOf(rowStart, textEnd);
  if (!marks) return Walk(TextSpot{rowStart, 0}, textEnd, stopOffset, stopColumn, nullptr);
  auto after = std::upper_bound(marks->begin(), marks->end(), TextSpot{stopOffset, stopColumn},
                                [](const TextSpot& stop, const TextSpot& mark) {
                                  return mark.offset > stop.offset || mark.column > stop.column;
                                });
  TextSpot from = after == marks->begin() ? marks->front() : *(after - 1);
  return Walk(from, textEnd, stopOffset, stopColumn, after == marks->end() ? marks : nullptr);
}

}  // namespace

Glyph GlyphAt(std::int64_t offset, std::int64_t textEnd, std::int64_t column) {
  std::size_t avail = 0;
  const unsigned char* bytes = BytesAt(offset, textEnd, avail);
  if (avail == 0) return Glyph{' ', 0, 0};
  return Decode(bytes, column);
}

TextSpot SpotAtColumn(std::int64_t rowStart, std::int64_t textEnd, std::int64_t column) {
  return WalkFromMark(rowStart, textEnd, NO_LIMIT, column);
}

std::int64_t ColumnAt(std::int64_t rowStart, std::int64_t textEnd, std::int64_t offset) {
  return WalkFromMark(rowStart, textEnd, offset, NO_LIMIT).column;
}

std::int64_t ColumnAfter(TextSpot from, std::int64_t textEnd, std::int64_t upTo) {
  TextSpot end = Walk(from, textEnd, upTo, NO_LIMIT, nullptr);
  // A character that the range ends inside counts whole.
  if (end.offset < std::min(upTo, textEnd)) {
    Glyph glyph = GlyphAt(end.offset, textEnd, end.column);
    end.offset += glyph.bytes;
    end.column += glyph.columns;
  }
  if (upTo > textEnd) end.column += upTo - std::max(textEnd, from.offset);
  return end.column;
}

std::int64_t LineTextEnd(std::int64_t line) {
  if (line < 0 || line >= state.lineCount) return state.lineStarts[state.lineCount];
  std::int64_t start = state.lineStarts[line];
  std::int64_t end = state.lineStarts[line + 1];
  std::int64_t from = std::max(start, end - 2);
  std::size_t avail = 0;
  const unsigned char* tail = BytesAt(from, end, avail);
  if (avail == 0 || tail[avail - 1] != '\n') return end;  // the last line has no terminator
  if (avail == 2 && tail[0] == '\r') return end - 2;
  return end - 1;
}

void ForgetReadBytes() { readCount = 0; }

void ForgetColumnMarks() {
  for (RowMarks& marks : rowMarks) marks = RowMarks{};
  marksUsed = 0;
}
