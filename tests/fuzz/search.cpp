// The search scan on any text and pattern. FindInWindow finds what a plain
// comparison at every position finds first, under any masks; and the whole
// scan over a file of several windows stops at the first match from where
// it began (a match across two windows included), in either view.
//
// Input: the pattern's length (1 to 128), a byte of switches (bit 0: masks
// folding bit 5, bit 1: the hex view, bit 2: a UTF-8 view, bits 3-7: how
// many times the text is repeated to make the file), two bytes of the
// scan's start, the pattern, then the text.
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
#include "viewer/search.h"

namespace {

bool AgreeAt(const std::string& text, std::size_t q, const std::string& pattern, const unsigned char* masks) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if ((static_cast<unsigned char>(text[q + i]) ^ static_cast<unsigned char>(pattern[i])) & masks[i]) return false;
  }
  return true;
}

std::int64_t PlainFind(const std::string& text, std::size_t from, const std::string& pattern,
                       const unsigned char* masks) {
  for (std::size_t q = from; q + pattern.size() <= text.size(); ++q) {
    if (AgreeAt(text, q, pattern, masks)) return static_cast<std::int64_t>(q);
  }
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  std::size_t length = 1 + data[0] % MAX_SEARCH_TEXT;
  unsigned switches = data[1];
  std::size_t start = data[2] * 256u + data[3];
  if (size < 4 + length) return 0;
  std::string pattern = Bytes(data + 4, length);
  std::string text = Bytes(data + 4 + length, size - 4 - length);

  // The window on its own, with masks from the pattern's own bytes.
  unsigned char masks[MAX_SEARCH_TEXT];
  for (std::size_t i = 0; i < length; ++i) {
    masks[i] = switches & 1 ? static_cast<unsigned char>(pattern[i] | 0xDF) : 0xFF;
  }
  auto* window = reinterpret_cast<const unsigned char*>(text.data());
  std::int64_t found = FindInWindow(window, text.size(), reinterpret_cast<const unsigned char*>(pattern.data()), masks, length);
  if (found != PlainFind(text, 0, pattern, masks)) {
    std::fprintf(stderr, "FindInWindow found %lld\n", static_cast<long long>(found));
    std::abort();
  }

  // The scan over a file of the text repeated: up to 31 times a text of up to
  // 4 KiB reaches over two windows.
  FuzzRig& rig = Rig();
  rig.FreshConsole("");
  std::string file;
  for (unsigned n = 0; n <= (switches >> 3); ++n) file += text;
  rig.Write("c/zoek.bin", file);
  state.viewedFile = OpenBinaryRead("C:\\zoek.bin");
  state.viewedSize = static_cast<std::int64_t>(file.size());
  state.viewUtf8 = (switches & 4) != 0;
  state.hexView = (switches & 2) ? 1 : 0;
  state.wrapLines = 0;
  state.caseMask = 0xFF;
  state.lastSearchText = pattern;
  state.repeatLastSearch = true;
  state.continueSearch = false;
  state.hexPosition = static_cast<std::int64_t>(start % (file.size() + 1));
  state.foundOffset = -1;
  state.viewerTitle = std::string(80, ' ');
  ForgetReadBytes();
  ForgetColumnMarks();
  BuildLineIndex();
  state.needIndex = false;
  try {
    SearchInFile();  // shows the find, then wants a key
  } catch (const ScriptExhausted&) {
  }
  for (unsigned char& mask : masks) mask = 0xFF;
  std::int64_t expected = PlainFind(file, static_cast<std::size_t>(state.hexPosition), pattern, masks);
  if (state.foundOffset != expected) {
    std::fprintf(stderr, "the scan found %lld, the walk %lld\n", static_cast<long long>(state.foundOffset),
                 static_cast<long long>(expected));
    std::abort();
  }
  CloseBinary(state.viewedFile);
  state.viewedFile = nullptr;
  state.hexView = 0;
  return 0;
}
