// The viewer's line index on any file: the lines and 80-byte pieces it
// records are those a plain walk over the bytes finds, and every look-up
// (the entry holding an offset, the first entry from one, a line's text end)
// agrees with them, in either view.
//
// Input: the file's bytes, as the viewer opens it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/state.h"
#include "fuzz/rig/rig.h"
#include "platform/files/files.h"
#include "viewer/columns.h"
#include "viewer/lineindex.h"

namespace {

struct Line {
  std::int64_t start, textEnd, end;
};

// The lines as a plain walk sees them: each ends after its LF, its text
// before the LF and a CR right before it; a last line without LF ends the
// file.
std::vector<Line> PlainLines(const std::string& bytes) {
  std::vector<Line> lines;
  std::int64_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n') continue;
    auto lf = static_cast<std::int64_t>(i);
    std::int64_t textEnd = lf > start && bytes[i - 1] == '\r' ? lf - 1 : lf;
    lines.push_back({start, textEnd, lf + 1});
    start = lf + 1;
  }
  auto size = static_cast<std::int64_t>(bytes.size());
  if (start < size) lines.push_back({start, size, size});
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzRig& rig = Rig();
  rig.FreshConsole("");
  std::string bytes = Bytes(data, size);
  rig.Write("c/view.bin", bytes);
  state.viewedFile = OpenBinaryRead("C:\\view.bin");
  state.viewedSize = static_cast<std::int64_t>(size);
  state.viewUtf8 = false;
  ForgetReadBytes();
  ForgetColumnMarks();
  BuildLineIndex();

  std::vector<Line> lines = PlainLines(bytes);
  Expect(state.lineCount == static_cast<std::int64_t>(lines.size()), "a line count other than the walk's");
  std::vector<std::int64_t> pieces{0};
  for (std::size_t n = 0; n < lines.size(); ++n) {
    Expect(state.lineStarts[n] == lines[n].start, "a line start other than the walk's");
    Expect(LineTextEnd(static_cast<std::int64_t>(n)) == lines[n].textEnd, "a line's text end other than the walk's");
    for (std::int64_t at = lines[n].start + PIECE_BYTES; at < lines[n].textEnd; at += PIECE_BYTES) pieces.push_back(at);
    pieces.push_back(lines[n].end);
  }
  Expect(state.lineStarts[state.lineCount] == static_cast<std::int64_t>(size), "the index ends before the file");
  Expect(state.pieceCount + 1 == static_cast<std::int64_t>(pieces.size()), "a piece count other than the walk's");
  for (std::size_t k = 0; k < pieces.size(); ++k) Expect(state.pieceStarts[k] == pieces[k], "a piece start other than the walk's");

  for (int wrap = 0; wrap <= 1; ++wrap) {
    state.wrapLines = wrap;
    std::int64_t count = EntryCount();
    for (std::int64_t offset = -1; offset <= static_cast<std::int64_t>(size) + 1; ++offset) {
      std::int64_t holding = EntryHolding(offset);
      std::int64_t first = FirstEntryFrom(offset);
      Expect(holding >= 0 && (count == 0 || holding < count), "EntryHolding out of range");
      Expect(first >= 0 && first <= count, "FirstEntryFrom out of range");
      Expect(offset < 0 || count == 0 || EntryStart(holding) <= offset || holding == 0, "an entry holding an offset before it starts");
      Expect(first == count || EntryStart(first) >= offset, "a first entry that starts before the offset");
      Expect(first == 0 || EntryStart(first - 1) < offset, "a first entry with one before it at the offset");
    }
  }
  state.wrapLines = 0;
  CloseBinary(state.viewedFile);
  state.viewedFile = nullptr;
  return 0;
}
