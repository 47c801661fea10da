#include "viewer/columns.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "app/state.h"
#include "platform/console/codepage.h"
#include "platform/files/files.h"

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

Glyph Decode(const unsigned char* bytes, std::size_t avail, std::int64_t column) {
  unsigned char byte = bytes[0];
  if (byte == '\t') return {0, ' ', 1, static_cast<int>(8 - column % 8)};
  if (byte == 0 || byte == 7 || byte == 8 || byte == 10 || byte == 13) return {0, '.', 1, 1};
  char32_t character = 0;
  int length = byte >= 0x80 && state.viewUtf8 ? DecodeUtf8(bytes, avail, character) : 0;
  if (length == 0) return {0, byte, 1, 1};
  int columns = CharacterColumns(character);
  if (columns < 0) return {U'\uFFFD', '?', length, 1};
  return {character, '?', length, columns};
}

// How many bytes from the start of bytes take one column each: all but a
// tab, and in a UTF-8 view only those below 128.
std::size_t PlainRun(const unsigned char* bytes, std::size_t count) {
  if (!state.viewUtf8) {
    const void* tab = std::memchr(bytes, '\t', count);
    return tab ? static_cast<std::size_t>(static_cast<const unsigned char*>(tab) - bytes) : count;
  }
  constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ULL;
  constexpr std::uint64_t ONES = 0x0101010101010101ULL;
  std::size_t run = 0;
  for (; run + 8 <= count; run += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + run, 8);
    std::uint64_t tabs = word ^ (ONES * '\t');
    if ((word & HIGH_BITS) || ((tabs - ONES) & ~tabs & HIGH_BITS)) break;
  }
  while (run < count && bytes[run] < 0x80 && bytes[run] != '\t') ++run;
  return run;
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
    Glyph glyph = Decode(bytes, avail, at.column);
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
  if (avail == 0) return Glyph{0, ' ', 0, 0};
  return Decode(bytes, avail, column);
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

std::int64_t WrappedRowEnd(std::int64_t rowStart, std::int64_t textEnd) {
  TextSpot end = Walk(TextSpot{rowStart, 0}, textEnd, NO_LIMIT, ROW_COLUMNS, nullptr);
  // A file shorter than its index says ends the row where it stops.
  return end.offset > rowStart ? end.offset : textEnd;
}

bool LooksLikeUtf8(const unsigned char* bytes, std::size_t count, bool more) {
  bool multiByte = false;
  std::size_t at = 0;
  while (at < count) {
    if (bytes[at] < 0x80) {
      ++at;
      continue;
    }
    char32_t character = 0;
    int length = DecodeUtf8(bytes + at, count - at, character);
    if (length == 0) {
      // Only the start of a sequence that the sample cuts off may fail.
      std::size_t left = count - at;
      unsigned char lead = bytes[at];
      std::size_t need = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
      bool cut = more && need > left;
      for (std::size_t i = 1; cut && i < left; ++i) cut = (bytes[at + i] & 0xC0) == 0x80;
      return cut && multiByte;
    }
    multiByte = true;
    at += static_cast<std::size_t>(length);
  }
  return multiByte;
}
