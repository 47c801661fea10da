// The viewer's costs next to the tools a user would compare it with:
// indexing a file of exactly 1,179,648 lines against `wc -l`, searching a
// 1 GiB file for a needle at its end against `grep -c -F` and `grep -c -i -F`,
// one hex PgDn and one text End at the start and the end of that file, and
// the resident memory after viewing a small file and the large ones. Then
// the same for a 1 GiB UTF-8 file: End and PgDn in the text view, and a
// search for "jörg" in either case against `grep -c -i -F` under UTF-8.
// The data is generated in a temporary folder and removed at the end.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/state.h"
#include "platform/files/files.h"
#include "platform/console/virtual_console.h"
#include "viewer/columns.h"
#include "viewer/hexview.h"
#include "viewer/lineindex.h"
#include "viewer/search.h"
#include "viewer/textview.h"
#include "timing.h"

namespace {

constexpr std::int64_t BIG_BYTES = std::int64_t{1} << 30;
const std::string NEEDLE = "Zavro-Naald-Q7X";
const std::string NEEDLE_LOWER = "zavro-naald-q7x";

long ResidentKib() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmRSS:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
  }
  return -1;
}

std::string WindowsPath(const std::string& posix) {
  std::string path = "C:" + posix;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// Short lines of varying length, like a log or a listing.
void WriteLines(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  std::string line;
  for (int i = 0; i < MAX_INDEXED_LINES; ++i) {
    line = "regel " + std::to_string(i) + " ";
    line.append(static_cast<std::size_t>(i * 7 % 41), 'a' + i % 26);
    line += '\n';
    out << line;
  }
}

// At least 1 MiB of lines of 4 to 15 words drawn from the 14 words given,
// each line ending in lineEnd.
std::string WordLines(const char* const (&words)[14], std::uint32_t seed, const char* lineEnd) {
  std::string block;
  while (block.size() < (1u << 20)) {
    int count = 4 + static_cast<int>((seed >> 8) % 12);
    for (int w = 0; w < count; ++w) {
      seed = seed * 1103515245u + 12345u;
      block += words[(seed >> 16) % 14];
      block += ' ';
    }
    block += lineEnd;
  }
  return block;
}

// 1 GiB of Dutch-looking text lines, the needle on the last line.
void WriteBig(const std::string& path) {
  static const char* const WORDS[14] = {"de", "het", "een", "map", "bestand", "regel", "zoeken",
                                        "naar", "van", "kopie", "venster", "tekst", "Zavro", "Naald"};
  std::string block = WordLines(WORDS, 12345, "\r\n");
  block.resize(1u << 20);
  block.back() = '\n';
  std::ofstream out(path, std::ios::binary);
  for (std::int64_t written = 0; written < BIG_BYTES - (1 << 20); written += 1 << 20) out << block;
  out << block.substr(0, block.size() - NEEDLE.size() - 2) << NEEDLE << "\r\n";
}

// 1 GiB of UTF-8 lines in several scripts; "JÖRG" only on the last line.
void WriteUtf8Big(const std::string& path) {
  static const char* const WORDS[14] = {"één", "Grüße", "łódź", "文件", "Köln", "niño", "straße",
                                        "çà", "zoeken", "bestand", "ëlla", "Œuvre", "日本語", "jour"};
  std::string block = WordLines(WORDS, 54321, "\n");
  block.resize(block.rfind('\n', 1u << 20) + 1);
  std::ofstream out(path, std::ios::binary);
  auto blockBytes = static_cast<std::int64_t>(block.size());
  for (std::int64_t written = 0; written + blockBytes < BIG_BYTES; written += blockBytes) out << block;
  out << "met JÖRG aan het eind\n";
}

void Open(const std::string& posix) {
  if (state.viewedFile) CloseBinary(state.viewedFile);
  state.viewedFile = OpenBinaryRead(WindowsPath(posix));
  state.viewedSize = state.viewedFile ? BinaryFileSize(state.viewedFile) : 0;
  state.hexPosition = 0;
  state.firstShownLine = 0;
  state.firstShownColumn = 1;
  unsigned char sample[1 << 16];
  std::size_t got = state.viewedFile ? ReadBytesAt(state.viewedFile, 0, sample, sizeof sample) : 0;
  state.viewUtf8 = LooksLikeUtf8(sample, got, state.viewedSize > static_cast<std::int64_t>(got));
  ForgetColumnMarks();
}

void Report(const char* what, double ours, const char* reference, double theirs) {
  std::printf("%-34s %9.4f s   %-22s %9.4f s   ratio %.2fx\n", what, ours, reference, theirs, ours / theirs);
}

// Microseconds of one key and the redraw after it, averaged over many.
double KeyMicroseconds(const KeyCode& key, bool hex, int repeats) {
  std::int64_t startHex = state.hexPosition;
  std::int64_t startLine = state.firstShownLine;
  double seconds = Best(5, [&] {
    for (int i = 0; i < repeats; ++i) {
      state.hexPosition = startHex;
      state.firstShownLine = startLine;
      state.currentKey = key;
      if (hex) {
        HexViewKey();
        DrawHexView();
      } else {
        TextViewKey();
        DrawTextView();
      }
    }
  });
  return seconds * 1e6 / repeats;
}

// A search from the start of the open file, without a prompt. Every window
// looks at the keyboard once; idle keys stand for a keyboard nobody touches,
// and one more ends the search after the find.
std::int64_t Search(int caseMask, const std::string& text) {
  VirtualReset(25);
  for (std::int64_t i = 0; i <= state.viewedSize / SEARCH_STEP + 2; ++i) VirtualQueueKey(KEY_F12);
  state.caseMask = caseMask;
  state.lastSearchText = text;
  state.repeatLastSearch = true;
  state.continueSearch = false;
  state.hexPosition = 0;
  state.hexView = 1;  // the find is shown as a block; the text view would need an index of this file
  SearchInFile();
  state.hexView = 0;
  return state.foundOffset;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/zavro-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string folder = pattern;
  const std::string small = folder + "/small.txt";
  const std::string lines = folder + "/lines.txt";
  const std::string big = folder + "/big.txt";

  unsetenv("ZAVRO_DRIVES");
  setenv("ZAVRO_CODEPAGE", "850", 1);
  ReloadEnvironment();
  VirtualReset(25);
  state.lastBodyRow = 24;
  state.alternateLastBodyRow = 33;
  state.hexOffsets = 1;
  state.viewerTitle = std::string(80, ' ');

  std::printf("generating data in %s\n", folder.c_str());
  std::ofstream(small) << "een klein bestand\r\nmet twee regels\r\n";
  WriteLines(lines);
  WriteBig(big);
  Shell("cat '" + lines + "' '" + big + "' > /dev/null");

  long before = ResidentKib();
  Open(small);
  BuildLineIndex();
  DrawTextView();
  long afterSmall = ResidentKib();

  Open(lines);
  VirtualQueueKey(KEY_F12);  // the "too big" message waits for a key
  double index = Best(5, [] {
    VirtualReset(25);
    VirtualQueueKey(KEY_F12);
    BuildLineIndex();
  });
  std::printf("indexed %lld lines of %lld bytes\n", static_cast<long long>(state.lineCount),
              static_cast<long long>(state.viewedSize));
  double wc = Best(5, [&] { Shell("wc -l '" + lines + "' > /dev/null"); });
  Report("index 1,179,648 lines", index, "wc -l", wc);
  long afterLines = ResidentKib();

  Open(big);
  std::int64_t exact = 0;
  std::int64_t blind = 0;
  // Ours and grep's runs take turns, so that both meet the same load.
  double searchExact = 1e9, grepExact = 1e9, searchBlind = 1e9, grepBlind = 1e9;
  for (int run = 0; run < 5; ++run) {
    searchExact = std::min(searchExact, Seconds([&] { exact = Search(0xFF, NEEDLE); }));
    grepExact = std::min(grepExact, Seconds([&] { Shell("grep -c -F '" + NEEDLE + "' '" + big + "' > /dev/null"); }));
    searchBlind = std::min(searchBlind, Seconds([&] { blind = Search(0xDF, NEEDLE_LOWER); }));
    grepBlind = std::min(grepBlind, Seconds([&] {
      Shell("grep -c -i -F '" + NEEDLE_LOWER + "' '" + big + "' > /dev/null");
    }));
  }
  std::printf("needle at %lld, found at %lld (exact) and %lld (either case)\n",
              static_cast<long long>(state.viewedSize - NEEDLE.size() - 2), static_cast<long long>(exact),
              static_cast<long long>(blind));
  Report("search 1 GiB, exact", searchExact, "grep -c -F", grepExact);
  Report("search 1 GiB, either case", searchBlind, "grep -c -i -F", grepBlind);

  VirtualReset(25);
  state.hexPosition = 0;
  double pgdnStart = KeyMicroseconds(KEY_PGDN, true, 500);
  state.hexPosition = state.viewedSize - 4096;
  double pgdnEnd = KeyMicroseconds(KEY_PGDN, true, 500);
  Open(small);
  double pgdnSmall = KeyMicroseconds(KEY_PGDN, true, 500);
  std::printf("hex PgDn: %.1f us at the start of 1 GiB, %.1f us near its end, %.1f us in a small file\n",
              pgdnStart, pgdnEnd, pgdnSmall);

  Open(big);
  VirtualQueueKey(KEY_F12);
  BuildLineIndex();
  std::printf("1 GiB text view: %lld lines indexed (the limit), up to offset %lld\n",
              static_cast<long long>(state.lineCount), static_cast<long long>(state.lineStarts[state.lineCount]));
  double endBig = KeyMicroseconds(KEY_END, false, 500);
  double homeBig = KeyMicroseconds(KEY_HOME, false, 500);
  state.wrapLines = 1;
  double endBigWrapped = KeyMicroseconds(KEY_END, false, 500);
  state.wrapLines = 0;
  long afterBig = ResidentKib();
  Open(lines);
  VirtualQueueKey(KEY_F12);
  BuildLineIndex();
  double endLines = KeyMicroseconds(KEY_END, false, 500);
  Open(small);
  BuildLineIndex();
  double endSmall = KeyMicroseconds(KEY_END, false, 500);
  std::printf("text End: %.1f us on 1 GiB (%.1f us wrapped; Home %.1f us), %.1f us on %d lines, "
              "%.1f us in a small file\n",
              endBig, endBigWrapped, homeBig, endLines, MAX_INDEXED_LINES, endSmall);

  // A UTF-8 file of the same size: the rows decode what they show, and
  // nothing else of the file.
  const std::string utf8 = folder + "/utf8.txt";
  std::filesystem::remove(big);
  WriteUtf8Big(utf8);
  Shell("cat '" + utf8 + "' > /dev/null");
  Open(utf8);
  std::int64_t utf8Found = 0;
  double searchUtf8 = 1e9, grepUtf8 = 1e9;
  for (int run = 0; run < 5; ++run) {
    searchUtf8 = std::min(searchUtf8, Seconds([&] { utf8Found = Search(0xDF, "j\xC3\xB6rg"); }));
    grepUtf8 = std::min(grepUtf8, Seconds([&] { Shell("LC_ALL=C.UTF-8 grep -c -i -F 'jörg' '" + utf8 + "' > /dev/null"); }));
  }
  std::printf("UTF-8: %s, JÖRG at %lld, found at %lld\n", state.viewUtf8 ? "read as UTF-8" : "NOT read as UTF-8",
              static_cast<long long>(state.viewedSize - 19), static_cast<long long>(utf8Found));
  Report("search 1 GiB UTF-8, either case", searchUtf8, "grep -c -i -F (UTF-8)", grepUtf8);
  VirtualReset(25);
  VirtualQueueKey(KEY_F12);
  BuildLineIndex();
  double endUtf8 = KeyMicroseconds(KEY_END, false, 500);
  state.firstShownLine = state.lineCount / 2;
  double pgdnUtf8 = KeyMicroseconds(KEY_PGDN, false, 500);
  state.firstShownLine = 0;
  state.wrapLines = 1;
  double endUtf8Wrapped = KeyMicroseconds(KEY_END, false, 500);
  state.wrapLines = 0;
  std::printf("UTF-8 text End: %.1f us on 1 GiB (%.1f us wrapped; ASCII %.1f us), PgDn %.1f us mid-file\n", endUtf8,
              endUtf8Wrapped, endBig, pgdnUtf8);

  long capacity = static_cast<long>((MAX_INDEXED_LINES + 1 + MAX_PIECES + 1) * sizeof(std::int64_t) / 1024);
  std::printf("resident: %ld KiB at start, %ld KiB after a small file, %ld KiB after 1,179,648 lines, "
              "%ld KiB after 1 GiB; the line store's capacity is %ld KiB\n",
              before, afterSmall, afterLines, afterBig, capacity);

  if (state.viewedFile) CloseBinary(state.viewedFile);
  std::filesystem::remove_all(folder);
  return 0;
}
