// The clipboard and the pieces the file commands share.
#include <cstring>
#include <string>
#include <vector>

#include "app/state.h"
#include "console/pathfield.h"
#include "app/tempfiles.h"
#include "console/boxes.h"
#include "console/input.h"
#include "fileops/common.h"
#include "fileops/fileops.h"
#include "panel/listing.h"
#include "platform/interp/command.h"
#include "platform/console/console.h"
#include "platform/files/files.h"

namespace {

// The first message the interpreter gave since the last ShowCommandMessage.

// Appends the selected entries to the clipboard, each name through mark.
void CollectInto(std::string (*mark)(const std::string&)) {
  state.clipboard.clear();
  for (const std::string& line : SelectedListingLines()) {
    std::string name = EntryName(line);
    // A line without a name (the listing of a folder without entries) is
    // no entry: its path would be the folder shown itself.
    if (name.empty() || name == "." || name == "..") continue;
    if (IsFolderLine(line)) state.clipboard += FOLDER_PREFIX;
    state.clipboard += state.currentPath + mark(name) + CLIPBOARD_SEPARATOR;
  }
}

std::string Unmarked(const std::string& name) { return name; }

ClipboardEntry MakeEntry(const std::string& text) {
  ClipboardEntry entry;
  entry.path = text;
  std::size_t prefix = std::strlen(FOLDER_PREFIX);
  if (entry.path.compare(0, prefix, FOLDER_PREFIX) == 0) {
    entry.folder = true;
    entry.path.erase(0, prefix);
  }
  std::size_t cut = entry.path.rfind('\\');
  entry.folderPath = cut == std::string::npos ? "" : entry.path.substr(0, cut + 1);
  entry.name = cut == std::string::npos ? entry.path : entry.path.substr(cut + 1);
  return entry;
}

}  // namespace

std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"^\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::vector<std::string> SelectedListingLines() {
  std::vector<std::string> lines;
  if (FindFirstSelected() < 0) return lines;
  TextFile* listing = OpenTextRead(ListingFilePath());
  std::string line;
  for (int number = 1; number < MAX_SELECTION && listing && ReadTextLine(listing, line); ++number) {
    if (state.selectionFlags[number]) lines.push_back(line);
  }
  if (listing) CloseText(listing);
  return lines;
}

void ClearSelectionFlags() { std::memset(state.selectionFlags, 0, sizeof state.selectionFlags); }

void PutAt(int row, int column, const std::string& text, int background) {
  if (row > GetConsoleRows()) return;
  SetColors(15, background);
  MoveCursor(row, column);
  PutText(text);
}

void DrawBox(int firstRow, int lastRow, int firstColumn, int width, int background) {
  for (int row = firstRow; row <= lastRow; ++row) PutAt(row, firstColumn, std::string(width, ' '), background);
  // On a console too low for the box its shadow would land on other cells.
  if (lastRow + 1 <= GetConsoleRows()) DrawShadow(firstColumn + 1, firstColumn + width, firstRow + 1, lastRow + 1, 8, 0);
}

std::string ReadDestination() {
  SetColors(15, 2);
  MoveCursor(16, 10);
  return WithHomeFolder(InputItem(true));
}

std::string ParentFolderOf(const std::string& path) {
  if (path.size() <= 3) return path;
  std::string parent = path.substr(0, path.size() - 1);
  while (!parent.empty() && parent.back() != '\\') parent.pop_back();
  return parent.empty() ? path : parent;
}

std::vector<ClipboardEntry> ClipboardEntries(bool& single) {
  std::vector<ClipboardEntry> entries;
  const std::string& clipboard = state.clipboard;
  single = clipboard.find(CLIPBOARD_SEPARATOR) == std::string::npos;
  if (clipboard.empty()) return entries;
  if (single) {
    entries.push_back(MakeEntry(clipboard));
    return entries;
  }
  std::size_t start = 0;
  for (std::size_t end; (end = clipboard.find(CLIPBOARD_SEPARATOR, start)) != std::string::npos; start = end + 1) {
    entries.push_back(MakeEntry(clipboard.substr(start, end - start)));
  }
  return entries;
}

int FindFirstSelected() {
  const void* first = std::memchr(state.selectionFlags, 1, sizeof state.selectionFlags);
  return first ? static_cast<int>(static_cast<const unsigned char*>(first) - state.selectionFlags) : -1;
}

void CollectSelection() { CollectInto(Unmarked); }

void CollectSelectionMarked() { CollectInto(AddCopyMark); }

std::string AddCopyMark(const std::string& name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name + COPY_MARK;
  return name.substr(0, dot) + COPY_MARK + name.substr(dot);
}

void ShowBusyBox() {
  PutAt(6, 29, std::string(24, ' '), 2);
  PutAt(7, 29, "         Bezig          ", 2);
  PutAt(8, 29, std::string(24, ' '), 2);
  // The interpreter's messages and questions come in the box (the paste
  // sets the place), never at a cursor left elsewhere.
  MoveCursor(9, 10);
  // The commands may take a while; the box shows before they start.
  FlushScreen();
}
