#include "viewer/lineindex.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/state.h"
#include "platform/console/console.h"
#include "platform/files/files.h"
#include "viewer/columns.h"
#include "viewer/common.h"

namespace {

constexpr std::size_t INDEX_READ_BYTES = 1 << 20;
unsigned char indexBuffer[INDEX_READ_BYTES];

// In a UTF-8 view the pieces of a line longer than one piece are its
// wrapped rows, each as many characters as fill 80 columns, so that a row
// of Cyrillic or CJK is as full as one of ASCII (80 bytes of them were half
// a row or less). The rows of the line walked last, as far as they are known:
struct RowWalk {
  std::int64_t line = -1;  // where the line begins
  std::int64_t ended = 0;  // rows ended; their ends stand in pieceStarts after the line's first piece
  std::int64_t next = 0;   // where the row after them begins
};
RowWalk rowWalk;

// Walks on through the rows of the line that begins at s, up to textEnd:
// the line's end when whole, else the end of what was read, where only a row
// that ends a character before it is known to end. Returns the line's
// pieces (the rows ended and the one after them), never more than are left.
std::int64_t WalkRows(std::int64_t s, std::int64_t textEnd, bool whole) {
  if (rowWalk.line != s) rowWalk = RowWalk{s, 0, s};
  std::int64_t left = MAX_PIECES - state.pieceCount;
  std::int64_t known = whole ? textEnd : textEnd - 4;  // a character has at most four bytes
  while (rowWalk.ended + 1 < left && rowWalk.next < known) {
    std::int64_t end = WrappedRowEnd(rowWalk.next, textEnd);
    if (end >= textEnd || end > known) break;
    state.pieceStarts[state.pieceCount + ++rowWalk.ended] = end;
    rowWalk.next = end;
  }
  return rowWalk.ended + 1;
}

// Records one line: s its first byte, n its length without terminator, e the
// offset after its terminator. False once a limit is reached. A line too long
// for the pieces left gets the pieces that fit, the last one running to e, so
// that pieceStarts[pieceCount] is still the end of the last line. (A line of
// up to 80 bytes is one piece in every view: only tabs take it past column
// 80, and there, as in a code page 850 view, the rest is not shown.)
inline bool AddLine(std::int64_t s, std::int64_t n, std::int64_t e) {
  state.lineStarts[++state.lineCount] = e;
  std::int64_t pieces = 1;
  if (n > PIECE_BYTES && state.viewUtf8) {
    pieces = WalkRows(s, s + n, true);
  } else if (n > PIECE_BYTES) {
    pieces = std::min<std::int64_t>((n + PIECE_BYTES - 1) / PIECE_BYTES, MAX_PIECES - state.pieceCount);
    for (std::int64_t k = 1; k < pieces; ++k) state.pieceStarts[state.pieceCount + k] = s + k * PIECE_BYTES;
  }
  state.pieceCount += pieces;
  state.pieceStarts[state.pieceCount] = e;
  return state.lineCount < MAX_INDEXED_LINES && state.pieceCount < MAX_PIECES;
}

void PutRowOne(const std::string& text) {
  SetColors(11, 5);
  MoveCursor(1, 1);
  PutText(text);
}

const std::string BUSY_MESSAGE = "*** Bezig met inlezen ***";

// When the reading began and when its progress was last shown.
using Clock = std::chrono::steady_clock;
Clock::time_point indexStarted;
Clock::time_point progressShown;
constexpr std::chrono::milliseconds SHOW_PROGRESS_AFTER{300};
constexpr std::chrono::milliseconds SHOW_PROGRESS_EVERY{100};

// The busy row, with how far the reading is once it has taken a moment: the
// share of the file, or the megabytes read of a file that reports no size.
void ShowProgress(std::int64_t position) {
  Clock::time_point now = Clock::now();
  if (now - indexStarted < SHOW_PROGRESS_AFTER || now - progressShown < SHOW_PROGRESS_EVERY) return;
  progressShown = now;
  std::string figure = state.viewedSize > 0
                           ? std::to_string(std::min<std::int64_t>(99, position * 100 / state.viewedSize)) + "%"
                           : std::to_string(position >> 20) + " MB";
  std::string row = std::string(27, ' ') + BUSY_MESSAGE + " " + figure;
  row.resize(static_cast<std::size_t>(ViewColumns()), ' ');
  PutRowOne(row);
  FlushScreen();
}

const std::int64_t* Starts() { return state.wrapLines ? state.pieceStarts : state.lineStarts; }

// How far the index of the file viewed has come, so that it goes on where
// it stopped: the view is drawn as soon as its rows are indexed, the rest
// is read while the viewer waits for keys, and a key that needs more (End,
// PgDn, a search) waits for it.
struct IndexRun {
  bool complete = true;         // the whole file, a limit, or a stop by Escape
  bool cut = false;             // stopped at a limit: the file goes on past the view
  bool limitUnseen = false;     // cut, and the view has not said so yet
  std::int64_t position = 0;    // the next byte to read
  std::int64_t lineStart = 0;   // where the line being read began
  bool chunkEndedInCr = false;  // the last read ended in a CR
  // The line being read stands in the counts as far as it was read (the
  // last line, its pieces the last pieces), so that a line longer than the
  // screen shows before its end is found; the next read takes it out again.
  bool openLineCounted = false;
  std::int64_t openPieces = 0;        // its pieces in pieceCount
  std::int64_t piecesWrittenFor = -1; // the line whose piece starts stand written
  std::int64_t piecesWritten = 0;     // how many of them
};
IndexRun indexRun;

void TakeOutOpenLine() {
  if (!indexRun.openLineCounted) return;
  indexRun.openLineCounted = false;
  --state.lineCount;
  state.pieceCount -= indexRun.openPieces;
}

// The line being read, as far as it was read, counted as the last line.
void CountOpenLine() {
  std::int64_t s = indexRun.lineStart;
  std::int64_t n = indexRun.position - s;
  if (n <= 0) return;
  std::int64_t pieces = 1;
  if (n > PIECE_BYTES && state.viewUtf8) {
    pieces = WalkRows(s, indexRun.position, false);
  } else if (n > PIECE_BYTES) {
    pieces = (n + PIECE_BYTES - 1) / PIECE_BYTES;
    if (indexRun.piecesWrittenFor != s) {
      indexRun.piecesWrittenFor = s;
      indexRun.piecesWritten = 1;
    }
    // Reading stops where the pieces left end (OpenLineCutAt), so they fit.
    for (std::int64_t k = indexRun.piecesWritten; k < pieces; ++k) state.pieceStarts[state.pieceCount + k] = s + k * PIECE_BYTES;
    indexRun.piecesWritten = std::max(indexRun.piecesWritten, pieces);
  }
  state.lineStarts[++state.lineCount] = indexRun.position;
  state.pieceCount += pieces;
  state.pieceStarts[state.pieceCount] = indexRun.position;
  indexRun.openPieces = pieces;
  indexRun.openLineCounted = true;
}

// One line gets only the pieces left in the store: its reading stops where
// they end, and nothing past that can be viewed. A line of many gigabytes
// (a disk image, a sparse file) is read no further than that.
std::int64_t OpenLineCutAt() {
  std::int64_t left = static_cast<std::int64_t>(MAX_PIECES) - state.pieceCount;
  // Rows of a UTF-8 view can be shorter than 80 bytes (tabs): those that
  // filled the pieces left end the line where it was read to.
  if (state.viewUtf8 && rowWalk.line == indexRun.lineStart && rowWalk.ended + 1 >= left) return indexRun.position;
  return indexRun.lineStart + left * PIECE_BYTES;
}

void StartIndex() {
  EnsureLineStore();
  state.lineCount = 0;
  state.pieceCount = 0;
  state.lineStarts[0] = 0;
  state.pieceStarts[0] = 0;
  indexRun = IndexRun{};
  indexRun.complete = state.viewedFile == nullptr;
  rowWalk = RowWalk{};
  ForgetReadBytes();  // the rows are walked through the same reads as the drawing
}

// The end: a last line without a terminator ends at the end of what was
// read; a limit reached is left for the view to say (TakeIndexLimitReached).
void CompleteIndex(bool room) {
  TakeOutOpenLine();
  if (room && indexRun.lineStart < indexRun.position) {
    room = AddLine(indexRun.lineStart, indexRun.position - indexRun.lineStart, indexRun.position);
  }
  indexRun.complete = true;
  if (!room) {
    indexRun.cut = true;
    indexRun.limitUnseen = true;
  }
}

// One read of the file, indexed.
void IndexNextRead() {
  TakeOutOpenLine();
  std::int64_t position = indexRun.position;
  std::size_t wanted = static_cast<std::size_t>(std::clamp<std::int64_t>(OpenLineCutAt() - position, 0, INDEX_READ_BYTES));
  std::size_t got = ReadBytesAt(state.viewedFile, position, indexBuffer, wanted);
  if (got == 0) {
    CompleteIndex(true);
    return;
  }
  bool room = true;
  std::int64_t lineStart = indexRun.lineStart;
  const unsigned char* buffer = indexBuffer;
  // One line feed at buffer[j]; a CR right before it belongs to the terminator.
  auto lineFeedAt = [&](std::size_t j) {
    std::int64_t lineFeed = position + static_cast<std::int64_t>(j);
    bool cr = j > 0 ? buffer[j - 1] == '\r' : indexRun.chunkEndedInCr;
    std::int64_t textEnd = (cr && lineFeed > lineStart) ? lineFeed - 1 : lineFeed;
    room = AddLine(lineStart, textEnd - lineStart, lineFeed + 1);
    lineStart = lineFeed + 1;
  };
  std::size_t j = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  for (; room && j + 16 <= got; j += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + j));
    unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)));
    while (bits && room) {
      lineFeedAt(j + static_cast<std::size_t>(__builtin_ctz(bits)));
      bits &= bits - 1;
    }
  }
#endif
  while (room && j < got) {
    const void* hit = std::memchr(buffer + j, '\n', got - j);
    if (!hit) break;
    j = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - buffer);
    lineFeedAt(j);
    ++j;
  }
  indexRun.lineStart = lineStart;
  indexRun.chunkEndedInCr = buffer[got - 1] == '\r';
  indexRun.position = position + static_cast<std::int64_t>(got);
  // A short read is the end: a short file never looks at the keyboard. A
  // line that took the pieces left ends there, and so does the index.
  if (!room || got < wanted || indexRun.position >= OpenLineCutAt()) {
    CompleteIndex(room);
  } else {
    CountOpenLine();
  }
}

// The line being read when it is one of the rows the text view shows from
// firstShownLine, read through the columns the view shows of it: the rows
// below it wait for its end, but the screen need not.
bool OpenLineShown(std::int64_t rows) {
  if (!indexRun.openLineCounted) return false;
  std::int64_t firstPiece = state.pieceCount - indexRun.openPieces;
  std::int64_t entry = state.wrapLines ? firstPiece : state.lineCount - 1;
  if (entry >= state.firstShownLine + rows) return false;
  // Four bytes a column at most, and a row's worth of marks after them.
  std::int64_t columns = state.wrapLines ? SCREEN_COLUMNS : state.firstShownColumn + TextColumnsShown();
  return indexRun.position - indexRun.lineStart >= columns * 4 + 4096;
}

// Reads on, with the busy row, until enough() or the index is complete. A
// file of many gigabytes, or one that never ends (/proc/self/pagemap), can
// take long: Escape between two reads stops the index there, and the view
// shows what was read so far.
template <typename Enough>
void IndexWaiting(Enough enough) {
  if (indexRun.complete || enough()) return;
  PutRowOne(std::string(27, ' ') + BUSY_MESSAGE + std::string(28, ' '));
  FlushScreen();
  indexStarted = Clock::now();
  while (!indexRun.complete && !enough()) {
    if (indexRun.position > 0) {
      if (TakeTypedEscape()) {
        CompleteIndex(true);
        break;
      }
      ShowProgress(indexRun.position);
    }
    IndexNextRead();
  }
  DrawViewerTitle();
  SetColors(7, 1);
}

}  // namespace

void EnsureLineStore() {
  // Left uninitialised on purpose: pages are only touched as a file fills
  // them, so a small file keeps the process small.
  if (!state.lineStarts) state.lineStarts = new std::int64_t[MAX_INDEXED_LINES + 1];
  if (!state.pieceStarts) state.pieceStarts = new std::int64_t[MAX_PIECES + 1];
}

void EnsureLineIndex() {
  if (state.needIndex) {
    StartIndex();
    state.needIndex = false;
  }
  // The rows from the first shown one, and the start of the row after them.
  std::int64_t wanted = state.firstShownLine + BodyRows() + 1;
  IndexWaiting([wanted] { return EntryCount() > wanted || OpenLineShown(BodyRows()); });
}

void IndexEntries(std::int64_t entries) {
  EnsureLineIndex();
  IndexWaiting([entries] { return EntryCount() > entries; });
}

void IndexThroughOffset(std::int64_t offset) {
  EnsureLineIndex();
  IndexWaiting([offset] { return state.lineStarts[state.lineCount] > offset; });
}

void FinishLineIndex() {
  EnsureLineIndex();
  IndexWaiting([] { return false; });
}

void BuildLineIndex() {
  StartIndex();
  state.needIndex = false;
  IndexWaiting([] { return false; });
}

bool IndexWhileNoKey() {
  // A line still being read on the screen hides the rows below it until
  // its end is found: then the view is drawn again.
  std::int64_t shownOpenLine = OpenLineShown(BodyRows()) ? state.lineCount - 1 : -1;
  // What was drawn reaches the terminal before anything more is read.
  if (!indexRun.complete) FlushScreen();
  while (!indexRun.complete && state.queuedKeyCount == 0 && !KeyWaiting()) {
    IndexNextRead();
    std::int64_t closed = state.lineCount - (indexRun.openLineCounted ? 1 : 0);
    if (shownOpenLine >= 0 && closed > shownOpenLine) return true;
  }
  return false;
}

bool IndexCutAtLimit() { return indexRun.cut; }

bool TakeIndexLimitReached() {
  bool reached = indexRun.limitUnseen;
  indexRun.limitUnseen = false;
  return reached;
}

std::int64_t EntryCount() { return state.wrapLines ? state.pieceCount : state.lineCount; }

std::int64_t EntryStart(std::int64_t entry) {
  std::int64_t count = EntryCount();
  return Starts()[std::clamp<std::int64_t>(entry, 0, count)];
}

std::int64_t FirstEntryFrom(std::int64_t offset) {
  const std::int64_t* starts = Starts();
  return std::lower_bound(starts, starts + EntryCount(), offset) - starts;
}

std::int64_t EntryHolding(std::int64_t offset) {
  const std::int64_t* starts = Starts();
  std::int64_t after = std::upper_bound(starts, starts + EntryCount(), offset) - starts;
  return std::max<std::int64_t>(after - 1, 0);
}

std::int64_t LineHolding(std::int64_t offset) {
  const std::int64_t* starts = state.lineStarts;
  std::int64_t after = std::upper_bound(starts, starts + state.lineCount, offset) - starts;
  return std::max<std::int64_t>(after - 1, 0);
}
