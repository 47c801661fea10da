#include "viewer/search.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/state.h"
#include "console/boxes.h"
#include "console/input.h"
#include "platform/console/console.h"
#include "platform/console/codepage.h"
#include "platform/files/files.h"
#include "platform/console/textcolumns.h"
#include "viewer/columns.h"
#include "viewer/common.h"
#include "viewer/hexview.h"
#include "viewer/lineindex.h"
#include "viewer/textview.h"
#include "viewer/utf8input.h"

namespace {

// The scan reads the file a run of windows at a time and takes each window
// from this buffer, so that a long scan costs few reads; what it finds and
// when it looks at the keyboard are the same as with one read per window.
constexpr std::size_t SCAN_READ_BYTES = 3 * SEARCH_STEP + SEARCH_WINDOW;
unsigned char scanBuffer[SCAN_READ_BYTES];
std::int64_t bufferStart;      // file offset of scanBuffer[0]
std::size_t bufferBytes;       // bytes of the file in scanBuffer
bool bufferHoldsEnd;           // the read that filled it reached the end of the file

// What the last scan ended with.
bool scanFound;                 // foundOffset holds a match
KeyCode scanKey;                // the key read after the last window, "" if none
std::int64_t lastWindowStart;   // where the last window scanned began

constexpr std::size_t MAX_HEX_DIGITS = 2 * MAX_SEARCH_TEXT;

// The pattern's bytes with the mask each is compared under; exact when
// every mask is 0xFF.
struct Pattern {
  const unsigned char* bytes;
  const unsigned char* masks;
  std::size_t length;
  bool exact;
};

bool MatchesAt(const unsigned char* bytes, const Pattern& pattern) {
  if (pattern.exact) return std::memcmp(bytes, pattern.bytes, pattern.length) == 0;
  for (std::size_t i = 0; i < pattern.length; ++i)
    if ((bytes[i] ^ pattern.bytes[i]) & pattern.masks[i]) return false;
  return true;
}

// The mask of each pattern byte. z in a code page 850 view folds bit 5 of
// every byte; in a UTF-8 view only that of the ASCII letters, and that of
// the second byte of the Latin-1 letters À to Þ and à to þ (× and ÷
// excepted), whose UTF-8 forms C3 80 to C3 9E and C3 A0 to C3 BE differ in
// that bit alone. Z folds nothing.
void FoldMasks(const unsigned char* pattern, std::size_t length, unsigned char* masks) {
  for (std::size_t i = 0; i < length; ++i) {
    unsigned char byte = pattern[i];
    unsigned char mask = 0xFF;
    if (state.caseMask != 0xFF && !state.viewUtf8) {
      mask = static_cast<unsigned char>(state.caseMask);
    } else if (state.caseMask != 0xFF) {
      bool asciiLetter = (byte | 0x20) >= 'a' && (byte | 0x20) <= 'z';
      bool latinLetter = i > 0 && pattern[i - 1] == 0xC3 && byte >= 0x80 && byte <= 0xBF &&
                         (byte & 0x1F) != 0x1F && (byte & 0xDF) != 0x97;
      if (asciiLetter || latinLetter) mask = 0xDF;
    }
    masks[i] = mask;
  }
}

#if defined(__x86_64__)
// The candidate test of FindInWindow 32 positions at a time, on processors
// that have it; q ends at the first position not tested.
__attribute__((target("avx2"))) std::int64_t FindWide(const unsigned char* bytes, std::size_t& q,
                                                     std::size_t lastStart, const Pattern& pattern) {
  const std::size_t last = pattern.length - 1;
  const __m256i headMask = _mm256_set1_epi8(static_cast<char>(pattern.masks[0]));
  const __m256i tailMask = _mm256_set1_epi8(static_cast<char>(pattern.masks[last]));
  const __m256i firstBytes = _mm256_set1_epi8(static_cast<char>(pattern.bytes[0] & pattern.masks[0]));
  const __m256i lastBytes = _mm256_set1_epi8(static_cast<char>(pattern.bytes[last] & pattern.masks[last]));
  for (; q + 32 <= lastStart + 1; q += 32) {
    __m256i head = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + q)), headMask);
    __m256i tail =
        _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + q + last)), tailMask);
    auto bits = static_cast<unsigned>(_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_cmpeq_epi8(head, firstBytes), _mm256_cmpeq_epi8(tail, lastBytes))));
    while (bits) {
      std::size_t at = q + static_cast<std::size_t>(__builtin_ctz(bits));
      if (MatchesAt(bytes + at, pattern)) return static_cast<std::int64_t>(at);
      bits &= bits - 1;
    }
  }
  return -1;
}

const bool HAS_WIDE_COMPARE = __builtin_cpu_supports("avx2");
#endif

// How often a byte turns up in text, roughly: lower-case letters and blanks
// most, upper-case letters by their letter's frequency, control bytes and
// bytes above 127 least. The exact scan looks for the pattern's rarest byte.
int Commonness(unsigned char byte) {
  static const char BY_FREQUENCY[] = "enatirodslgvhkmubpwjzcfxyq";  // in Dutch text, most frequent first
  unsigned char lower = static_cast<unsigned char>(std::tolower(byte));
  const char* letter = lower < 128 ? std::strchr(BY_FREQUENCY, lower) : nullptr;
  int rank = letter && lower != 0 ? 26 - static_cast<int>(letter - BY_FREQUENCY) : 0;  // 26 for e, 1 for q
  if (byte == ' ' || (byte >= 'a' && byte <= 'z')) return 100 + rank;
  if (byte >= 'A' && byte <= 'Z') return 30 + rank;
  if (byte >= '0' && byte <= '9') return 40;
  if (byte >= 33 && byte < 127) return 35;
  if (byte == '\n' || byte == '\r' || byte == '\t') return 50;
  return 0;
}

// The exact scan: memchr for the pattern's rarest byte, each hit tested in
// full. When the hits come too thick to pay, q is left where the scan stopped
// and -1 returned, so that the caller goes on with the candidate test.
std::int64_t FindByRareByte(const unsigned char* bytes, std::size_t& q, std::size_t lastStart,
                            const unsigned char* pattern, std::size_t length, bool& gaveUp) {
  std::size_t rare = 0;
  for (std::size_t i = 1; i < length; ++i)
    if (Commonness(pattern[i]) <= Commonness(pattern[rare])) rare = i;
  std::size_t hits = 0;
  gaveUp = false;
  while (q <= lastStart) {
    const void* hit = std::memchr(bytes + q + rare, pattern[rare], lastStart + 1 - q);
    if (!hit) {
      q = lastStart + 1;
      return -1;
    }
    std::size_t at = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - bytes) - rare;
    if (std::memcmp(bytes + at, pattern, length) == 0) return static_cast<std::int64_t>(at);
    q = at + 1;
    if (++hits > 16 && hits * 512 > q) {
      gaveUp = true;
      return -1;
    }
  }
  return -1;
}

std::string Blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

int HexValue(char digit) {
  return std::isdigit(static_cast<unsigned char>(digit)) ? digit - '0' : std::toupper(digit) - 'A' + 10;
}

// A text typed on a UTF-8 console for a view of code page 850 bytes: its
// characters become those bytes ('?' for one the code page lacks).
std::string AsViewBytes(const std::string& typed) {
  if (!Utf8Console()) return typed;
  std::string bytes;
  const auto* data = reinterpret_cast<const unsigned char*>(typed.data());
  for (std::size_t at = 0; at < typed.size();) {
    char32_t character = 0;
    int length = DecodeUtf8(data + at, typed.size() - at, character);
    if (length == 0) {
      bytes += typed[at++];
      continue;
    }
    int byte = UnicodeToCp850(character);
    bytes += byte < 0 ? '?' : static_cast<char>(byte);
    at += static_cast<std::size_t>(length);
  }
  return bytes;
}

// Row 1 becomes the prompt; the text typed, or the last one again, goes
// into searchText. Keys that type nothing cannot start a text, so they are
// passed over; there is no way to cancel. In a UTF-8 view the text is typed
// and kept in UTF-8; a text typed in the other kind of view, or entered as
// hexadecimal bytes, shows byte by byte as code page 850 characters.
void Prompt() {
  SetColors(11, 5);
  MoveCursor(1, 1);
  // The row's columns past 80 blank too, on a wide panel.
  PutText(Blanks(48) + "Kies voor hexadecimale input F2" + Blanks(1 + ViewColumns() - SCREEN_COLUMNS));
  SetCursorVisible(true);
  MoveCursor(1, 1);
  PutText(" Zoeken: ");
  SetColors(7, 5);
  bool lastInUtf8 = state.viewUtf8 && state.lastSearchTextUtf8;
  if (lastInUtf8) {
    PutUtf8Text(state.lastSearchText);
  } else {
    PutCodePageText(state.lastSearchText);
  }
  SetColors(11, 5);
  MoveCursor(1, 10);
  KeyCode first = WaitKeyOrPaste();
  bool takesCharacters = state.viewUtf8 || Utf8Console();
  while (first.size() != 1 && !KeyIs(first, KEY_F2) && !(takesCharacters && IsCharacterKey(first)) &&
         !IsPasteKey(first)) {
    first = WaitKeyOrPaste();
  }
  if (KeyIs(first, KEY_F2)) {
    EnterHexSearchText();
    state.searchText = state.lastSearchText;
  } else if (first == KEY_ENTER) {
    state.searchText = state.lastSearchText;
  } else if (state.viewUtf8) {
    int shown = lastInUtf8 ? Utf8TextColumns(state.lastSearchText) : static_cast<int>(state.lastSearchText.size());
    state.searchText = InputUtf8Text(first, shown);
    state.lastSearchText = state.searchText;
    state.lastSearchTextUtf8 = true;
  } else if (IsPasteKey(first)) {
    state.searchText = AsViewBytes(InputLine(first));
    state.lastSearchText = state.searchText;
    state.lastSearchTextUtf8 = false;
  } else {
    std::string typed = IsCharacterKey(first) ? first.substr(1) : first;
    PutText(typed);
    MoveCursor(1, 10 + TextColumns(typed));
    state.searchText = AsViewBytes(typed + InputLine());
    state.lastSearchText = state.searchText;
    state.lastSearchTextUtf8 = false;
  }
  SetColors(7, 1);
  SetCursorVisible(false);
}

// The window of SEARCH_WINDOW bytes at start: a pointer into scanBuffer and
// the number of file bytes it holds.
const unsigned char* Window(std::int64_t start, std::size_t& count) {
  std::int64_t bufferEnd = bufferStart + static_cast<std::int64_t>(bufferBytes);
  bool inside = start >= bufferStart && (start + SEARCH_WINDOW <= bufferEnd || (bufferHoldsEnd && start <= bufferEnd));
  if (!inside) {
    bufferStart = start;
    bufferBytes = 0;
    if (state.viewedFile && start >= 0) bufferBytes = ReadBytesAt(state.viewedFile, start, scanBuffer, SCAN_READ_BYTES);
    bufferHoldsEnd = bufferBytes < SCAN_READ_BYTES;
  }
  std::size_t offset = static_cast<std::size_t>(start - bufferStart);
  count = std::min<std::size_t>(SEARCH_WINDOW, bufferBytes - std::min(offset, bufferBytes));
  return scanBuffer + offset;
}

// Reads windows from searchOffset until a match, an Esc read after a window,
// or the window that holds the end of the file.
void Scan() {
  state.scanStart = state.searchOffset;
  bufferBytes = 0;
  bufferHoldsEnd = false;
  const auto* pattern = reinterpret_cast<const unsigned char*>(state.searchText.data());
  std::size_t length = std::min<std::size_t>(state.searchText.size(), MAX_SEARCH_TEXT);
  unsigned char masks[MAX_SEARCH_TEXT];
  FoldMasks(pattern, length, masks);
  for (;;) {
    std::int64_t start = state.searchOffset;
    std::size_t got = 0;
    const unsigned char* window = Window(start, got);
    state.continueSearch = false;
    std::int64_t q = FindInWindow(window, got, pattern, masks, length);
    // Once per window, so that Esc stops a long scan quickly; only the key
    // read after the last window counts.
    scanKey = PollKey();
    lastWindowStart = start;
    scanFound = q >= 0;
    if (scanFound) {
      state.foundOffset = start + q;
      return;
    }
    bool holdsEnd = got < static_cast<std::size_t>(SEARCH_WINDOW) || start + SEARCH_WINDOW >= state.viewedSize;
    if (scanKey == KEY_ESC || holdsEnd) return;
    state.searchOffset += SEARCH_STEP;
  }
}

// The find in a block placed so that it lies in the block's middle half,
// highlighted in both columns.
void ShowHexFind() {
  std::int64_t found = state.foundOffset;
  std::int64_t block = BlockFloor(found);
  std::int64_t i = found - block;
  if (i > 384) {
    block += 256;
  } else if (i < 128 && block > 0) {
    block -= 256;
  }
  // That places a find within 32 rows; a smaller body moves the block on by
  // whole rows until the find's first row stands in the body's middle.
  std::int64_t rows = BodyRows();
  std::int64_t findRow = (found - block) / 16;
  if (rows > 0 && findRow >= rows) block += 16 * (findRow - rows / 2);
  state.scanStart = block;
  ShowSearchBlock(block);
  i = found - block;
  for (std::size_t n = 0; n < state.searchText.size(); ++n) {
    std::int64_t position = i + static_cast<std::int64_t>(n);
    if (position / 16 >= rows) break;
    int row = 2 + static_cast<int>(position / 16);
    int k = static_cast<int>(position % 16);
    SetColors(11, 1);
    RecolourCells(row, CHAR_COLUMN + k, 1);
    SetColors(12, 1);
    RecolourCells(row, HEX_COLUMN + 3 * k, 3);
  }
  SetColors(7, 1);
}

// The text view shows only what was indexed: a file stopped at a limit (or
// by Escape) ends at its last indexed line, and a line too long for the
// piece store ends, wrapped, in one last piece longer than a row.
bool TextViewReaches(std::int64_t offset) {
  if (state.needIndex || offset >= state.lineStarts[state.lineCount]) return false;
  bool piecesCut = state.wrapLines && state.pieceCount == MAX_PIECES;
  return !piecesCut || offset < state.pieceStarts[state.pieceCount - 1] + PIECE_BYTES;
}

void ShowNotFound() {
  SetColors(11, 5);
  MoveCursor(1, 1);
  PutText(" Niet (meer) gevonden..." + Blanks(56 + ViewColumns() - SCREEN_COLUMNS));
  // Going on rescans at most the last 1,023 bytes; a file shorter than one
  // block has nothing left, so the scan resumes at its end.
  std::int64_t size = state.viewedSize;
  std::int64_t end = lastWindowStart + SEARCH_WINDOW;
  if (end > size + 1) end = size - 511;
  state.searchOffset = end < 0 ? size : BlockFloor(end);
}

}  // namespace

std::int64_t FindInWindow(const unsigned char* bytes, std::size_t count, const unsigned char* patternBytes,
                          const unsigned char* masks, std::size_t length) {
  if (length == 0) return count > 0 ? 0 : -1;
  if (length > count) return -1;
  Pattern pattern{patternBytes, masks, length, std::all_of(masks, masks + length, [](unsigned char m) { return m == 0xFF; })};
  const std::size_t tail = length - 1;
  const unsigned char first = patternBytes[0] & masks[0];
  const unsigned char last = patternBytes[tail] & masks[tail];
  const std::size_t lastStart = count - length;
  std::size_t q = 0;
  if (pattern.exact) {
    bool gaveUp = false;
    std::int64_t at = FindByRareByte(bytes, q, lastStart, patternBytes, length, gaveUp);
    if (at >= 0 || !gaveUp) return at;
  }
#if defined(__x86_64__)
  if (HAS_WIDE_COMPARE) {
    std::int64_t at = FindWide(bytes, q, lastStart, pattern);
    if (at >= 0) return at;
  }
#endif
#if defined(__SSE2__)
  // Candidates are the positions whose first and last byte agree; 16 at a time.
  const __m128i headMask = _mm_set1_epi8(static_cast<char>(masks[0]));
  const __m128i tailMask = _mm_set1_epi8(static_cast<char>(masks[tail]));
  const __m128i firstBytes = _mm_set1_epi8(static_cast<char>(first));
  const __m128i lastBytes = _mm_set1_epi8(static_cast<char>(last));
  for (; q + 16 <= lastStart + 1; q += 16) {
    __m128i head = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + q)), headMask);
    __m128i end = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + q + tail)), tailMask);
    unsigned bits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(head, firstBytes), _mm_cmpeq_epi8(end, lastBytes))));
    while (bits) {
      std::size_t at = q + static_cast<std::size_t>(__builtin_ctz(bits));
      if (MatchesAt(bytes + at, pattern)) return static_cast<std::int64_t>(at);
      bits &= bits - 1;
    }
  }
#endif
  for (; q <= lastStart; ++q) {
    if ((bytes[q] & masks[0]) == first && (bytes[q + tail] & masks[tail]) == last && MatchesAt(bytes + q, pattern))
      return static_cast<std::int64_t>(q);
  }
  return -1;
}

void EnterHexSearchText() {
  if (!state.lastSearchText.empty()) {
    SetColors(7, 5);
    for (unsigned char byte : state.lastSearchText) PutText(HexDigits(byte) + " ");
  }
  SetColors(1, 5);
  MoveCursor(1, 10);
  std::string digits;
  for (;;) {
    KeyCode key = WaitKey();
    if (key == KEY_ENTER) break;
    // Digits beyond 128 bytes would be cut anyway; they are not echoed, so
    // that the echo never reaches the bottom row.
    if (key.size() != 1 || !std::isxdigit(static_cast<unsigned char>(key[0])) || digits.size() >= MAX_HEX_DIGITS)
      continue;
    char digit = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
    digits += digit;
    PutText(std::string(1, digit));
    if (GetCursorColumn() % 3 == 0) PutText(" ");
  }
  if (digits.empty()) return;
  std::string bytes;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    int value = HexValue(digits[i]);
    if (i + 1 < digits.size()) value = value * 16 + HexValue(digits[i + 1]);
    bytes += static_cast<char>(value);
  }
  state.lastSearchText = bytes;
  state.lastSearchTextUtf8 = false;
}

void ShowTextFind() {
  std::int64_t found = state.foundOffset;
  ForgetReadBytes();
  std::int64_t entry = EntryHolding(found);
  TextRow row = EntryRow(entry);
  // A find inside a character that a piece boundary cuts is on the row of
  // the piece where the character begins.
  if (found < row.start && entry > 0) row = EntryRow(--entry);
  // One that a wide character begins at a row's end, where it did not fit,
  // is on the next row.
  if (found >= row.end && found < row.textEnd && entry + 1 < EntryCount() && EntryRow(entry + 1).start <= found) {
    row = EntryRow(++entry);
  }
  state.firstShownLine = std::max<std::int64_t>(entry - 11, 0);
  std::int64_t column = ColumnAt(row.start, row.textEnd, found);
  std::int64_t width =
      ColumnAfter(TextSpot{found, column}, row.textEnd, found + static_cast<std::int64_t>(state.searchText.size())) -
      column;
  // The match ends in the row's last column but one (79) when it would not
  // fit otherwise.
  int columns = TextColumnsShown();
  if (!state.wrapLines) state.firstShownColumn = column + width + 1 > columns ? column + width - (columns - 2) : 1;
  DrawTextRows(entry - state.firstShownLine, column, width);
}

void SearchInFile() {
  if (!state.continueSearch) {
    state.searchOffset = state.hexPosition;
    if (state.repeatLastSearch) {
      state.repeatLastSearch = false;
      state.searchText = state.lastSearchText;
    } else {
      Prompt();
    }
    if (state.searchText.size() > MAX_SEARCH_TEXT) state.searchText.resize(MAX_SEARCH_TEXT);
  }
  for (;;) {
    Scan();
    bool escaped = scanKey == KEY_ESC;
    if (scanFound && !escaped) {
      if (!state.hexView && !TextViewReaches(state.foundOffset)) state.hexView = 1;
      if (state.hexView) {
        ShowHexFind();
      } else {
        ShowTextFind();
      }
      state.searchOffset = state.foundOffset + 1;
      // Typed ahead during the scan: the next z, Z or F3 goes on without a prompt.
      if (KeyIs(scanKey, KEY_F3) || scanKey == KEY_ENTER) {
        state.continueSearch = true;
        if (state.hexView) state.searchOffset = state.scanStart;
      }
    } else if (scanFound) {
      // Esc hid this match; F3 or Enter at the wait below finds it again.
      state.searchOffset = BlockFloor(state.foundOffset);
    } else {
      ShowNotFound();
    }

    KeyCode key = WaitKey();
    if (KeyIs(key, KEY_F3) || key == KEY_ENTER) continue;
    if (!scanFound) {
      state.hexPosition = state.scanStart;
    } else if (state.hexView && !escaped) {
      state.hexPosition = state.scanStart;
    } else {
      state.hexPosition = state.foundOffset + 1;
    }
    if (key == KEY_ESC) {
      state.hexPosition = state.scanStart;
      state.searchOffset = state.scanStart;
    }
    DrawViewerTitle();
    SetColors(7, 1);
    return;
  }
}
