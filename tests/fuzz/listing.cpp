// The listing filter and the footer builder on any dir output: the raw
// listing file holds the input, the filter writes the listing file, the
// footer is built from its last two lines (and from a chkdsk line), and the
// listing is drawn in either layout and read back line by line.
//
// Input: a byte of switches (bit 0: split screen, bit 1: the right half,
// bit 2: English names column, bits 3-7: scroll offset), then the raw output.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/state.h"
#include "app/tempfiles.h"
#include "fuzz/rig/rig.h"
#include "panel/draw.h"
#include "panel/listing.h"
#include "platform/console/console.h"
#include "platform/files/files.h"
#include "platform/console/virtual_console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  FuzzRig& rig = Rig();
  rig.FreshConsole("");
  ChangeFolder("C:\\Werk");
  state.currentPath = "C:\\Werk\\";
  unsigned switches = data[0];
  state.splitScreen = switches & 1;
  state.halfColumnOffset = (switches & 3) == 3 ? 41 : 0;
  state.nameColumn = switches & 4 ? 40 : 37;
  state.columnShift = state.nameColumn > 37 ? 1 : 0;
  state.scrollOffset = static_cast<int>(switches >> 3);
  state.cursorRow = 1 + static_cast<int>(switches >> 3) % (state.lastBodyRow - 1);
  ReplaceFile(SlotFilePath(RAW_LISTING_TAIL), Bytes(data + 1, size - 1));

  std::string countLine, freeLine;
  FilterRawListing(true, countLine, freeLine);
  Expect(FooterFromTotals(countLine, freeLine).size() == SCREEN_COLUMNS, "a footer not 80 columns wide");
  FreeSpaceFromChkdsk(freeLine);
  state.listing.lineStarts.clear();
  std::int64_t count = CountListingLines();
  Expect(count >= 1, "an empty listing file");
  std::vector<std::string> lines;
  ReadListingLines(1, static_cast<int>(count), lines);
  Expect(static_cast<std::int64_t>(lines.size()) == count, "lines lost between the index and the file");
  for (const std::string& line : lines) {
    EntryName(line);
    BuildDisplayLine(line);
  }
  DrawListingWindow();
  return 0;
}
