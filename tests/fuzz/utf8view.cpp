// The viewer's UTF-8 decoding on any file: the viewer runs its keys over the
// file, then every line is walked character by character. A character never
// reaches past its line's text, the walk's columns are those ColumnAt and
// SpotAtColumn give, and a piece's row starts at most three bytes into it.
//
// Input: the number of keys (at most 31), the keys (each byte picks one of
// the viewer's keys), then the file's bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/state.h"
#include "fuzz/rig/rig.h"
#include "platform/files/files.h"
#include "platform/console/virtual_console.h"
#include "viewer/columns.h"
#include "viewer/lineindex.h"
#include "viewer/utf8input.h"
#include "viewer/viewer.h"

namespace {

const char* const KEYS[] = {"{Down}", "{Up}", "{PgDn}", "{PgUp}", "{Right}", "{Left}", "{Home}", "{End}",
                            "w",      "h",    "{C-Right}", "{C-Left}", "{F4}", "zé{Enter}", "z{F2}41{Enter}", "{Enter}"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::size_t keyCount = std::min<std::size_t>(data[0] % 32, size - 1);
  std::string keys;
  for (std::size_t i = 1; i <= keyCount; ++i) keys += KEYS[data[i] % 16];
  std::string bytes = Bytes(data + 1 + keyCount, size - 1 - keyCount);
  FuzzRig& rig = Rig();
  rig.Write("c/tekst.txt", bytes);
  rig.FreshConsole(keys + "{Esc}");
  state.currentPath = "C:\\";
  state.currentName = "tekst.txt";
  state.hexView = 0;
  state.wrapLines = 0;
  try {
    ViewFile();
  } catch (const ScriptExhausted&) {
    // A key left the viewer early, or F4 went on to a file the rig lacks.
  }

  // Every line walked in a UTF-8 view, whatever the file looks like.
  if (state.viewedFile) CloseBinary(state.viewedFile);
  state.viewedFile = OpenBinaryRead("C:\\tekst.txt");
  state.viewedSize = static_cast<std::int64_t>(bytes.size());
  state.viewUtf8 = true;
  state.wrapLines = 0;
  ForgetReadBytes();
  ForgetColumnMarks();
  BuildLineIndex();
  for (std::int64_t line = 0; line < state.lineCount; ++line) {
    std::int64_t start = state.lineStarts[line];
    std::int64_t textEnd = LineTextEnd(line);
    std::int64_t column = 0;
    for (std::int64_t at = start; at < textEnd;) {
      Glyph glyph = GlyphAt(at, textEnd, column);
      Expect(glyph.bytes >= 1 && at + glyph.bytes <= textEnd, "a character reaching past its line");
      Expect(glyph.columns >= 0 && glyph.columns <= 8, "a character of too many columns");
      // Each look-up walks the row again: the first 512 bytes of it tell.
      bool near = at - start < 512;
      Expect(!near || ColumnAt(start, textEnd, at) == column, "ColumnAt other than the walk");
      if (near && glyph.columns > 0) {
        TextSpot spot = SpotAtColumn(start, textEnd, column);
        Expect(spot.column == column && spot.offset == at, "SpotAtColumn other than the walk");
      }
      at += glyph.bytes;
      column += glyph.columns;
    }
    Expect(ColumnAt(start, textEnd, textEnd) == column, "the line's end in another column");
    // The pieces of the line are its wrapped rows, each of at most 80
    // columns and the next one beginning after it.
    const std::int64_t* pieces = state.pieceStarts;
    const std::int64_t* end = pieces + state.pieceCount;
    for (const std::int64_t* piece = std::lower_bound(pieces, end, start); piece < end && piece[1] < textEnd;
         ++piece) {
      Expect(piece[1] > piece[0], "a row of no bytes");
      Expect(ColumnAt(piece[0], textEnd, piece[1]) <= 80, "a row of more than 80 columns");
    }
  }
  std::string text = bytes.substr(0, 200);
  Expect(Utf8TextColumns(text) >= 0, "text of negative width");
  PutUtf8Text(text);
  CloseBinary(state.viewedFile);
  state.viewedFile = nullptr;
  return 0;
}
