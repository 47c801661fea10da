#include "panel/draw.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/state.h"
#include "app/tempfiles.h"
#include "panel/listing.h"
#include "platform/console.h"
#include "platform/files.h"

namespace {

constexpr std::size_t SCREEN_WIDTH = 80;

// Writes text over line from 1-based column on, lengthening a short line
// with blanks so that no column is ever out of range.
void Overwrite(std::string& line, std::size_t column, const std::string& text) {
  if (line.size() < column - 1 + text.size()) line.resize(column - 1 + text.size(), ' ');
  line.replace(column - 1, text.size(), text);
}

std::string Columns(const std::string& line, std::size_t first, std::size_t last) {
  std::string padded = line;
  if (padded.size() < last) padded.resize(last, ' ');
  return padded.substr(first - 1, last - first + 1);
}

std::string From(const std::string& line, std::size_t column) {
  return column <= line.size() ? line.substr(column - 1) : "";
}

bool IsSelected(std::int64_t lineNumber) {
  return lineNumber >= 0 && lineNumber < MAX_SELECTION && state.selectionFlags[lineNumber] == 1;
}

void DrawFullWidthWindow(TextFile* listing) {
  int windowRows = state.lastBodyRow - 1;
  std::string line;
  for (int r = 1; r <= windowRows; ++r) {
    bool cursorHere = r == state.cursorRow;
    bool haveLine = listing && ReadTextLine(listing, line);
    MoveCursor(r + 1, 1);
    if (!haveLine) {
      if (cursorHere) SetColors(1, 7); else SetColors(7, 1);
      PutText(std::string(SCREEN_WIDTH, ' '));
      SetColors(7, 1);
      continue;
    }
    std::int64_t lineNumber = static_cast<std::int64_t>(r) + state.scrollOffset;
    std::string display = BuildDisplayLine(line);
    SetColors(7, 1);
    if (cursorHere) {
      SetColors(1, 7);
      // The archive command's marker: keep its currentLine for one drawing.
      if (state.queuedKeyCount >= 101) {
        state.queuedKeyCount -= 100;
      } else {
        state.currentLine = display;
      }
    }
    if (IsSelected(lineNumber)) SetColors(cursorHere ? 1 : 7, 8);
    std::string number = std::to_string(lineNumber);
    std::size_t textWidth = SCREEN_WIDTH - number.size() - 1;
    // On the cursor row the end of a long name stays visible.
    if (cursorHere && display.size() > SCREEN_WIDTH - 1) display = display.substr(display.size() - textWidth);
    display.resize(textWidth, ' ');
    PutText(display + " " + number);
    SetColors(7, 1);
  }
}

// The active half of a split screen; drawn by the split-screen commands.
void DrawSplitWindow(TextFile* listing) { (void)listing; }

}  // namespace

std::string ReadAttributeFlags(const std::string& name) {
  int bits = FindEntryAttributes(name);
  if (bits < 0) return "    ";
  std::string flags = "    ";
  if (bits & 32) flags[0] = 'A';
  if (bits & 4) flags[1] = 'S';
  if (bits & 2) flags[2] = 'H';
  if (bits & 1) flags[3] = 'R';
  return flags;
}

std::string BuildDisplayLine(std::string line) {
  std::size_t shift = static_cast<std::size_t>(state.columnShift);
  if (IsFolderLine(line)) Overwrite(line, 22, "   <DIR>");
  std::string flags = ReadAttributeFlags(EntryName(line));
  // A size too wide for the column loses its last three digits and shows "k".
  char sizeLead = Columns(line, 21 + shift, 21 + shift)[0];
  if (sizeLead >= '1' && sizeLead <= '9') Overwrite(line, 19, Columns(line, 16, 31) + "k");
  return Columns(line, 1, 11) + Columns(line, 13, 18 + shift) + flags + From(line, 22 + shift);
}

std::string BuildHeaderLine() {
  const std::string& path = state.currentPath;
  if (path.size() > 70) {
    std::string text = std::string(9, ' ') + path + " ";
    return text.substr(text.size() - SCREEN_WIDTH);
  }
  std::string text = " Map van " + path + " ";
  if (text.size() < SCREEN_WIDTH) text.resize(SCREEN_WIDTH, ' ');
  return text;
}

void DrawPanel() {
  SetColors(11, 5);
  state.headerLine = BuildHeaderLine();
  MoveCursor(1, 1);
  PutText(state.headerLine);
  if (state.currentPath.size() < 55) {
    MoveCursor(1, 71);
    PutText("F1 = help");
  }
  FlushScreen();  // the new header shows while the listing is produced

  std::string footer = ProduceListing();
  SetColors(11, 5);
  MoveCursor(state.lastBodyRow + 1, 1);
  PutText(footer);

  TextFile* listing = OpenTextRead(SlotFilePath(LISTING_TAIL));
  std::string skipped;
  for (std::int64_t i = 0; listing && i < state.scrollOffset; ++i) {
    if (!ReadTextLine(listing, skipped)) break;
  }
  if (state.splitScreen == 1) {
    DrawSplitWindow(listing);
  } else {
    DrawFullWidthWindow(listing);
  }
  if (listing) CloseText(listing);
  SetColors(7, 1);
  MoveCursor(2, 1);
}
