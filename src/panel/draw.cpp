#include "panel/draw.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/state.h"
#include "panel/layout.h"
#include "panel/listing.h"
#include "panel/mainloop.h"
#include "platform/console/console.h"
#include "platform/files/files.h"
#include "platform/console/textcolumns.h"

namespace {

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

// A window row below the last entry. A cursor standing there stands on no
// entry: no command acts on one the screen does not show.
void DrawBlankRow(std::size_t width, bool cursorHere) {
  if (cursorHere) {
    ForgetEntryUnderCursor();
    SetColors(1, 7);
  } else {
    SetColors(7, 1);
  }
  PutText(std::string(width, ' '));
  SetColors(7, 1);
}

// The cursor row's display line becomes the entry acted on, with the
// identity its entry was listed with, except once after the archive command
// queued its Enter for a line of its own.
void TakeCurrentLine(const std::string& display, std::int64_t lineNumber) {
  if (state.queuedKeyCount >= 101) {
    state.queuedKeyCount -= 100;
  } else {
    state.currentLine = display;
    ListedEntry entry;
    state.currentIdentity = ListedEntryOf(lineNumber, entry) ? entry.identity : FileIdentity();
  }
}

// "A", "S", "H", "R" or a blank each; four blanks for bits -1.
std::string FlagsOf(int bits) {
  if (bits < 0) return "    ";
  std::string flags = "    ";
  if (bits & 32) flags[0] = 'A';
  if (bits & 4) flags[1] = 'S';
  if (bits & 2) flags[2] = 'H';
  if (bits & 1) flags[3] = 'R';
  return flags;
}

// The flags of listing line lineNumber, as listed.
std::string ListedFlags(std::int64_t lineNumber) {
  return FlagsOf(ListedAttributesOf(lineNumber));
}

std::string FullWidthLine(std::string line, const std::string& flags);

void DrawFullWidthWindow(const std::vector<std::string>& lines) {
  int windowRows = state.lastBodyRow - 1;
  int columns = PanelColumns();
  for (int r = 1; r <= windowRows; ++r) {
    bool cursorHere = r == state.cursorRow;
    MoveCursor(r + 1, 1);
    if (static_cast<std::size_t>(r) > lines.size()) {
      DrawBlankRow(static_cast<std::size_t>(columns), cursorHere);
      continue;
    }
    std::int64_t lineNumber = static_cast<std::int64_t>(r) + state.scrollOffset;
    std::string display = FullWidthLine(lines[static_cast<std::size_t>(r - 1)], ListedFlags(lineNumber));
    SetColors(7, 1);
    if (cursorHere) {
      SetColors(1, 7);
      TakeCurrentLine(display, lineNumber);
    }
    if (IsSelected(lineNumber)) SetColors(cursorHere ? 1 : 7, 8);
    std::string number = std::to_string(lineNumber);
    int textWidth = columns - static_cast<int>(number.size()) - 1;
    // On the cursor row the end of a long name stays visible. Names are
    // measured in columns, so that the line number never moves.
    if (cursorHere && TextColumns(display) > columns - 1) display = LastColumns(display, textWidth);
    // A wide panel says where a name was cut, as the halves do.
    if (WidePanel() && TextColumns(display) > textWidth) display = FitToColumns(display, textWidth - 1) + "~";
    PutText(FitToColumns(display, textWidth) + " " + number);
    SetColors(7, 1);
  }
}

// What the listing's making reported stays readable on the header row until
// the next key; otherwise the interpreter's message would only show as the
// letter that lands in the header's last column. A listing cut short says so
// on every pass.
void DrawListingReport() {
  SetColors(11, 5);
  MoveCursor(1, 1);
  if (state.listing.incomplete) {
    PutText("Tijdelijke map vol: lijst onvolledig");
  } else if (state.listing.errorIsNew) {
    PutText(FitToColumns(" " + state.listing.error, PanelColumns()));
  }
}

// Steps shared by both layouts, on a line already adjusted for its layout:
// the attribute flags, a too-wide size shown in thousands (this changes
// line), and the display form with the flags where the size field began.
std::string FormatDisplayLine(std::string& line, const std::string& flags) {
  std::size_t shift = static_cast<std::size_t>(state.columnShift);
  char sizeLead = Columns(line, 21 + shift, 21 + shift)[0];
  if (sizeLead >= '1' && sizeLead <= '9') Overwrite(line, 19, Columns(line, 16, 31) + "k");
  return Columns(line, 1, 11) + Columns(line, 13, 18 + shift) + flags + From(line, 22 + shift);
}

// The full-width form of a listing line with its flags.
std::string FullWidthLine(std::string line, const std::string& flags) {
  if (IsFolderLine(line)) Overwrite(line, 22, "   <DIR>");
  return FormatDisplayLine(line, flags);
}

// The half-screen form: the date and time without separators, then the
// size (in thousands from a billion on) and the name. Also gives the
// display line, which the cursor row makes the current line.
std::string BuildSplitText(std::string line, const std::string& flags, std::string& display) {
  std::size_t shift = static_cast<std::size_t>(state.columnShift);
  if (IsFolderLine(line)) Overwrite(line, 24, "   <DIR>");
  if (line.find("<KOPPELING>") != std::string::npos) Overwrite(line, 25, "<KOPPELING>");
  display = FormatDisplayLine(line, flags);
  if (Columns(line, 24 + shift, 24 + shift) == ".") {
    Overwrite(line, 25 + shift, Columns(line, 21 + shift, 31 + shift) + "k");
  }
  return Columns(line, 1, 2) + Columns(line, 4, 5) + Columns(line, 7, 10) + Columns(line, 13, 17) +
         From(line, 25 + shift);
}

// Gives columns first to last (1-based) of the half's row the current
// colours, keeping what they show.
void Recolour(int row, int first, int last, int c0) { RecolourCells(row, c0 + first, last - first + 1); }

// The active half of a split screen, after the HalfOffset columns before
// it; the other half keeps what was last drawn there.
void DrawSplitWindow(const std::vector<std::string>& lines) {
  SetColors(12, 1);
  for (int row = 2; row <= state.lastBodyRow; ++row) {
    MoveCursor(row, HalfColumns(0) + 1);
    PutText("\xB3\xB3");
  }
  int c0 = HalfOffset(state.halfColumnOffset);
  int half = HalfColumns(state.halfColumnOffset);
  for (int r = 1; r <= state.lastBodyRow - 1; ++r) {
    bool cursorHere = r == state.cursorRow;
    MoveCursor(r + 1, c0 + 1);
    if (static_cast<std::size_t>(r) > lines.size()) {
      DrawBlankRow(static_cast<std::size_t>(half), cursorHere);
      continue;
    }
    std::string display;
    std::int64_t lineNumber = static_cast<std::int64_t>(r) + state.scrollOffset;
    std::string text = BuildSplitText(lines[static_cast<std::size_t>(r - 1)], ListedFlags(lineNumber), display);
    int background = IsSelected(lineNumber) ? 8 : 1;
    if (cursorHere) {
      background = 7;
      TakeCurrentLine(display, lineNumber);
      if (TextColumns(text) > half) text = LastColumns(text, half);
    }
    SetColors(cursorHere ? 3 : 11, background);
    // A name cut short ends in '~' in the half's last column.
    if (TextColumns(text) > half) {
      PutText(FitToColumns(text, half - 1) + "~");
    } else {
      PutText(FitToColumns(text, half));
    }
    // Month, time and column 25 in green, so that day, year, size and name stand out.
    SetColors(cursorHere ? 2 : 10, background);
    Recolour(r + 1, 3, 4, c0);
    Recolour(r + 1, 9, 13, c0);
    Recolour(r + 1, 25, 25, c0);
    SetColors(7, 1);
  }
}

// A cursor row kept from another folder (the depth memory, a path change)
// that lies below this listing's last entry would stand on a blank row,
// where Enter does nothing: it goes to the last entry. Down can still take
// the cursor below the last entry; only an arrival is moved.
void KeepCarriedCursorOnAnEntry() {
  if (!state.positionCarried) return;
  state.positionCarried = false;
  std::int64_t lines = CountListingLines();
  if (static_cast<std::int64_t>(state.cursorRow) + state.scrollOffset <= lines) return;
  int windowRows = std::max(state.lastBodyRow - 1, 1);
  if (lines <= state.scrollOffset) state.scrollOffset = static_cast<int>(std::max<std::int64_t>(lines - windowRows, 0));
  state.cursorRow = static_cast<int>(std::max<std::int64_t>(lines - state.scrollOffset, 1));
}

}  // namespace

std::string ReadAttributeFlags(const std::string& name) {
  // An empty name (the blank line of a listing without entries) names no
  // entry; the file services would answer for the current folder itself.
  return FlagsOf(name.empty() ? -1 : FindEntryAttributes(name));
}

std::string BuildDisplayLine(std::string line) { return FullWidthLine(line, ReadAttributeFlags(EntryName(line))); }

// At 80 columns: a path of up to 70 columns after " Map van ", "F1 = help"
// in columns 71 to 79 beside one shorter than 55; a wider panel moves both
// limits and the help mark by its extra columns.
std::string BuildHeaderLine() {
  const std::string& path = state.currentPath;
  int columns = PanelColumns();
  if (TextColumns(path) > columns - 10) {
    // A long path keeps its end; a wide character cut in two leaves a blank.
    std::string text = LastColumns(path + " ", columns);
    return std::string(static_cast<std::size_t>(columns - TextColumns(text)), ' ') + text;
  }
  return FitToColumns(" Map van " + path + " ", columns);
}

void DrawPanel() {
  SetColors(11, 5);
  state.headerLine = BuildHeaderLine();
  MoveCursor(1, 1);
  PutText(state.headerLine);
  int columns = PanelColumns();
  if (TextColumns(state.currentPath) < columns - 25) {
    MoveCursor(1, columns - 9);
    PutText("F1 = help");
  }
  FlushScreen();  // the new header shows while the listing is produced

  std::string footer = ProduceListing();
  KeepCarriedCursorOnAnEntry();
  SetColors(11, 5);
  MoveCursor(state.lastBodyRow + 1, 1);
  PutText(WidePanel() ? FitToColumns(footer, PanelColumns()) : footer);
  DrawListingReport();

  DrawListingWindow();
}

void DrawListingWindow() {
  std::vector<std::string> lines;
  ReadListingLines(static_cast<std::int64_t>(state.scrollOffset) + 1, state.lastBodyRow - 1, lines);
  if (state.splitScreen == 1) {
    DrawSplitWindow(lines);
  } else {
    DrawFullWidthWindow(lines);
  }
  SetColors(7, 1);
  MoveCursor(2, 1);
}
