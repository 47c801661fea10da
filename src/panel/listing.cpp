#include "panel/listing.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/state.h"
#include "app/tempfiles.h"
#include "panel/follow.h"
#include "panel/sort.h"
#include "platform/interp/command.h"
#include "platform/console/console.h"
#include "platform/files/files.h"
#include "platform/files/folderwatch.h"
#include "platform/files/listedentries.h"

namespace {

// What dir reported of the entries of the listing being made, in the order
// it printed them; the filter hands each to its line.
ListedEntries seenByDir;
std::string folderSeenByDir;

// The listing file, open for reading while its listing stands, so that
// drawing a window opens and looks up nothing; with the identity it had
// when the listing was written (another one is opened again).
BinaryFile* listingRead = nullptr;
FileIdentity listingReadIdentity;

// The name the cursor goes to in the next listing of the same folder (a
// command's new entry), "" for the entry it stands on.
std::string nameToFollow;

// An entry by name and identity, as a listing line's facts give it.
using EntryKey = std::tuple<std::string, std::uint64_t, std::uint64_t, std::int64_t>;
// A status-change time standing in for a birth time is left out: an entry
// written to is still the one marked.
EntryKey KeyOf(const ListedEntries& entries, std::size_t i) {
  FileIdentity identity = entries.Identity(i);
  return {entries.Shown(i), identity.device, identity.inode, std::max<std::int64_t>(identity.birth, 0)};
}

// KeyOf(entries, i) == key, without making the name's string.
bool HasKey(const ListedEntries& entries, std::size_t i, const EntryKey& key) {
  FileIdentity identity = entries.Identity(i);
  return identity.inode == std::get<2>(key) && identity.device == std::get<1>(key) &&
         std::max<std::int64_t>(identity.birth, 0) == std::get<3>(key) && std::get<0>(key) == entries.Shown(i);
}

// What the cursor and the selection stood on before a new listing of the
// folder, order and half the listing files hold.
struct Followed {
  bool sameListing = false;
  bool onEntry = false;
  EntryKey cursorEntry;
  std::set<EntryKey> selected;
};

Followed WhatToFollow() {
  Followed followed;
  const ListingRecord& kept = state.listing;
  followed.sameListing = kept.made && kept.path == state.currentPath && kept.sortOption == state.sortOption &&
                         kept.half == state.halfColumnOffset;
  if (!followed.sameListing) return followed;
  const ListedEntries& entries = kept.entries;
  std::int64_t line = static_cast<std::int64_t>(state.cursorRow) + state.scrollOffset;
  if (line >= 1 && line <= static_cast<std::int64_t>(entries.Count())) {
    followed.onEntry = true;
    followed.cursorEntry = KeyOf(entries, static_cast<std::size_t>(line - 1));
  }
  if (std::memchr(state.selectionFlags, 1, sizeof state.selectionFlags)) {
    std::size_t last = std::min(entries.Count(), static_cast<std::size_t>(MAX_SELECTION - 1));
    for (std::size_t n = 1; n <= last; ++n) {
      if (state.selectionFlags[n]) followed.selected.insert(KeyOf(entries, n - 1));
    }
  }
  return followed;
}

// The cursor onto line (1-based), on the screen row it had where that fits:
// the window neither scrolls above the first line nor leaves blank rows
// below the last that a listing longer than the window would fill.
void PutCursorOnLine(std::int64_t line) {
  std::int64_t windowRows = std::max(state.lastBodyRow - 1, 1);
  std::int64_t lastOffset = std::max<std::int64_t>(CountListingLines() - windowRows, 0);
  std::int64_t offset =
      std::clamp<std::int64_t>(line - state.cursorRow, 0, std::min<std::int64_t>(lastOffset, INT32_MAX / 2));
  offset = std::max(offset, line - windowRows);  // the line stays in the window
  state.scrollOffset = static_cast<int>(offset);
  state.cursorRow = static_cast<int>(line - offset);
}

// After a new listing of the same folder the cursor stays on its entry (or
// goes to the command's new one) and the selection flags stay with theirs;
// an entry not found leaves the cursor on the row it had, on the entry that
// now holds its place.
void FollowEntries(const Followed& followed) {
  std::string wanted;
  wanted.swap(nameToFollow);
  if (!followed.sameListing) return;
  const ListedEntries& entries = state.listing.entries;
  for (std::size_t i = 0; i < entries.Count(); ++i) {
    bool found = wanted.empty() ? followed.onEntry && HasKey(entries, i, followed.cursorEntry)
                                : wanted == entries.Shown(i);
    if (found) {
      PutCursorOnLine(static_cast<std::int64_t>(i) + 1);
      break;
    }
  }
  if (followed.selected.empty()) return;
  std::memset(state.selectionFlags, 0, sizeof state.selectionFlags);
  std::size_t last = std::min(entries.Count(), static_cast<std::size_t>(MAX_SELECTION - 1));
  for (std::size_t n = 1; n <= last; ++n) {
    if (followed.selected.count(KeyOf(entries, n - 1))) state.selectionFlags[n] = 1;
  }
}

// Puts the facts of the entry a listing line names at entries.facts[kept]:
// those of the next entries dir reported from next on, where only "."
// (which the listing drops) may come between, so that the array dir made
// becomes the listing's in place. A line dir did not report (the way up of
// a folder without entries) is looked up once, here.
void KeepFactsForLine(ListedEntries& entries, std::string_view name, std::size_t& kept, std::size_t& next) {
  constexpr std::size_t LOOK_AHEAD = 4;
  std::vector<ListedFacts>& facts = entries.facts;
  for (std::size_t j = next; j < facts.size() && j < next + LOOK_AHEAD; ++j) {
    if (name == entries.Shown(j)) {
      next = j + 1;
      facts[kept++] = facts[j];
      return;
    }
  }
  FileIdentity identity;
  int attributes = -1;
  std::string unreported(name);
  if (!name.empty()) {
    attributes = FindEntryAttributes(unreported);
    ReadFileIdentity(unreported, identity);
  }
  entries.Add(unreported, unreported, identity, attributes, true);
  ListedFacts added = facts.back();
  facts.pop_back();
  if (kept == next) {
    facts.insert(facts.begin() + static_cast<std::ptrdiff_t>(kept), added);
    ++next;
  } else {
    facts[kept] = added;
  }
  ++kept;
}

// 1-based column of the first character at or after from that is (or is
// not) a blank; one past the end of the text when there is none, so that the
// totals searches never run off a line that lacks the expected words.
std::size_t FindColumn(const std::string& text, std::size_t from, bool blank) {
  for (std::size_t column = from; column <= text.size(); ++column) {
    if ((text[column - 1] == ' ') == blank) return column;
  }
  return text.size() + 1;
}

std::string Columns(const std::string& text, std::size_t first, std::size_t last) {
  if (first > text.size() || last < first) return "";
  return text.substr(first - 1, last - first + 1);
}

// Splits a totals line into its count text ("12 bestand(en)") and the
// figure after it ("123.456 bytes"). The search for the end of the count
// starts eleven columns on, so a one-digit folder count keeps a blank.
void SplitTotalsLine(const std::string& line, std::string& count, std::string& figure) {
  std::size_t i = FindColumn(line, 2, false);
  std::size_t j = FindColumn(line, i + 11, true);
  std::size_t k = FindColumn(line, j + 1, false);
  count = Columns(line, i, j - 1);
  figure = k <= line.size() ? line.substr(k - 1) : "";
}

// Each run of three or more blanks shrinks to two; the leading three become two.
std::string SqueezeBlanks(const std::string& text) {
  std::string result = "  ";
  for (std::size_t pos = 3; pos < text.size(); ++pos) {
    bool runOfThree = pos + 2 < text.size() && text[pos] == ' ' && text[pos + 1] == ' ' &&
                      text[pos + 2] == ' ';
    if (!runOfThree) result += text[pos];
  }
  return result;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "1234567 " becomes "1.234.567 ": dots between groups of three digits.
std::string GroupThousands(const std::string& text) {
  std::size_t end = 0;
  while (end < text.size() && IsDigit(text[end])) ++end;
  std::string digits = text.substr(0, end);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += '.';
    grouped += digits[i];
  }
  return grouped + text.substr(end);
}

std::string RightAlign(const std::string& text) {
  if (text.size() >= SCREEN_COLUMNS) return text.substr(text.size() - SCREEN_COLUMNS);
  return std::string(SCREEN_COLUMNS - text.size(), ' ') + text;
}

// The footer when dir printed no totals (an unreadable folder): the free
// space from chkdsk, asked once per folder visit.
std::string FooterFromChkdsk() {
  if (state.currentPath != state.chkdskPath) {
    state.chkdskPath = state.currentPath;
    RunCommand("chkdsk " + state.currentPath.substr(0, 2) + ">" + SlotFileInCommand(CHKDSK_TAIL));
  }
  std::string report;
  bool found = false;
  TextFile* file = OpenTextRead(SlotFilePath(CHKDSK_TAIL));
  std::string line;
  while (file && ReadTextLine(file, line)) {
    if (line.find("beschikbaar op") != std::string::npos ||
        line.find("available on") != std::string::npos) {
      report = line;
      found = true;
      break;
    }
  }
  if (file) CloseText(file);
  if (!found) return std::string(SCREEN_COLUMNS, ' ');
  return RightAlign(FreeSpaceFromChkdsk(report));
}

// The entry "." (its name is exactly "."); the listing drops it.
bool IsDotEntry(const std::string& line) {
  std::size_t column = static_cast<std::size_t>(state.nameColumn);
  return line.size() == column && line[column - 1] == '.';
}

// Writes the listing's batch and runs it. False when the temp folder could
// not take the batch whole: a batch cut short could list another folder, so
// it is not run.
bool RunListingDir() {
  TextFile* batch = OpenTextWrite(SlotFilePath(LISTING_BATCH_TAIL));
  if (batch) {
    WriteTextLine(batch, "@echo off");
    WriteTextLine(batch, "dir " + ListedAttributes("") + " " + state.sortOption + " \"" + state.currentPath + "\" > " +
                             SlotFileInCommand(RAW_LISTING_TAIL));
  }
  if (!CloseText(batch)) return false;
  RunCommand("cmd /c " + SlotFileInCommand(LISTING_BATCH_TAIL));
  return true;
}

// A folder whose listing shows no entry (unreadable, or removed while
// shown) still offers the way up, unless it is a drive's root.
std::string ListingLineWithoutEntries() {
  if (state.currentPath.size() <= 3) return " ";
  std::size_t nameAt = static_cast<std::size_t>(state.nameColumn - 1);
  std::size_t folderAt = static_cast<std::size_t>(21 + state.columnShift);
  std::string line(nameAt, ' ');
  if (folderAt + 5 <= nameAt) line.replace(folderAt, 5, "<DIR>");
  return line + "..";
}

std::string MakeListing() {
  // What the interpreter writes on the console lands in the body, which the
  // window covers; the panel shows the first message on the header row.
  MoveCursor(2, 1);
  bool listed = true;
  bool twoRuns = state.sortOption == "/og" || state.sortOption == "/o-g";
  StartCollectingListedEntries();
  if (twoRuns) {
    WriteFoldersFirstListing();
  } else {
    listed = RunListingDir();
  }
  seenByDir = TakeListedEntries(folderSeenByDir);
  state.listing.entriesFolder = folderSeenByDir;
  CommandReport report = LastCommandReport();
  state.listing.incomplete = !listed || report.outputIncomplete;

  std::string prevLine, lastLine;
  if (!FilterRawListing(listed, prevLine, lastLine)) state.listing.incomplete = true;
  seenByDir = ListedEntries();

  bool haveTotals = !lastLine.empty() && lastLine.find("bytes") != std::string::npos;
  // Folders first and last run dir twice; in a folder without files or
  // without subfolders one run finds nothing and says so, which is no fault
  // of the listing as long as it ends in its totals. A message is news once:
  // the passes after it, listing the same folder with the same complaint,
  // show the path again.
  std::string error = listed && !(twoRuns && haveTotals) ? report.firstError : "";
  state.listing.errorIsNew = !error.empty() && (error != state.listing.error || state.listing.path != state.currentPath);
  state.listing.error = error;
  state.listing.path = state.currentPath;

  // No totals (an unreadable folder ends in an empty line, a vanished one in
  // its volume lines): the footer shows what chkdsk says instead.
  if (!haveTotals) return FooterFromChkdsk();
  state.footerLine = FooterFromTotals(prevLine, lastLine);
  return state.footerLine;
}

// The piece of the listing file last read, from where it starts: a key that
// moves the window by a few lines reads nothing from the file.
constexpr std::int64_t WINDOW_READ_BYTES = 64 * 1024;
std::string windowBytes;
std::int64_t windowBytesFrom = -1;

void CloseListingFile() {
  CloseBinary(listingRead);
  listingRead = nullptr;
  windowBytes.clear();
  windowBytesFrom = -1;
}

// The listing file of the listing kept, opened once per listing.
BinaryFile* ListingFile() {
  if (listingRead && SameIdentity(listingReadIdentity, state.listing.listingFile)) return listingRead;
  CloseListingFile();
  listingRead = OpenBinaryRead(SlotFilePath(LISTING_TAIL));
  listingReadIdentity = state.listing.listingFile;
  return listingRead;
}

// Where each line of the listing file starts, read from the file as it
// stands (a listing the temp folder could not take whole holds less than was
// written to it).
void IndexListingFile() {
  std::vector<std::uint32_t>& starts = state.listing.lineStarts;
  BinaryFile* file = ListingFile();
  // Room for lines of 40 bytes (a dir line is longer) in one piece: a
  // growing index would hold its old copies too.
  starts.clear();
  starts.shrink_to_fit();
  starts.reserve(static_cast<std::size_t>(BinaryFileSize(file) / 40 + 2));
  starts.push_back(0);
  // Four bytes a line: a listing file of 4 GiB would take some 80 million
  // entries; lines past that much are not shown.
  std::vector<char> buffer(1 << 16);
  const std::int64_t limit = UINT32_MAX;
  std::int64_t offset = 0;
  while (std::size_t got = ReadBytesAt(file, offset, buffer.data(), std::min<std::int64_t>(buffer.size(), limit - offset))) {
    const char* end = buffer.data() + got;
    for (const char* at = buffer.data(); (at = static_cast<const char*>(std::memchr(at, '\n', end - at))); ++at) {
      starts.push_back(static_cast<std::uint32_t>(offset + (at - buffer.data()) + 1));
    }
    offset += static_cast<std::int64_t>(got);
  }
  if (offset > starts.back()) starts.push_back(static_cast<std::uint32_t>(offset));  // a last line without its line end
}

// The listing kept is of the folder, order and half shown, whole, and no
// command ran since it was made.
bool ListingKeptFor() {
  const ListingRecord& kept = state.listing;
  return kept.made && !kept.incomplete && !kept.lineStarts.empty() && kept.path == state.currentPath &&
         kept.sortOption == state.sortOption && kept.hiddenShown == state.hiddenShown &&
         kept.half == state.halfColumnOffset && kept.commandNumber == LastCommandReport().commandNumber;
}

// The watch slot of the active half.
int WatchSlot() { return state.halfColumnOffset == 0 ? 0 : 1; }

// Whether the listing files still show what listing the folder again would:
// no command ran, and the watches saw no change to the folder or to the
// files the listing was written to. Nothing on disk is looked at.
bool ListingStillHolds() {
  return ListingKeptFor() && ListingFilesUnchanged() && FolderUnchanged(WatchSlot());
}

// The orders a write or an attribute change can move a line in: by date and by size.
bool OrderedByContents() {
  const std::string& order = state.sortOption;
  return order == "/od" || order == "/o-d" || order == "/os" || order == "/o-s";
}

}  // namespace

std::string ListedAttributes(const std::string& kind) {
  return "/a" + kind + (state.hiddenShown == 1 ? "" : "-h");
}

std::string EntryName(const std::string& line) {
  std::size_t from = static_cast<std::size_t>(state.nameColumn - 1);
  return from < line.size() ? line.substr(from) : "";
}

bool IsFolderLine(const std::string& line) { return line.find("<DIR>") != std::string::npos; }

std::string FooterFromTotals(const std::string& countLine, std::string freeLine) {
  // The last word ("vrij", "free") always becomes "vrij".
  while (!freeLine.empty() && freeLine.back() != ' ') freeLine.pop_back();
  freeLine += "vrij";
  std::string count, size, folders, freeSpace;
  SplitTotalsLine(countLine, count, size);
  SplitTotalsLine(freeLine, folders, freeSpace);
  std::string footer = "   " + count + "   " + size + "   " + folders + "   " + freeSpace;
  if (footer.size() > 83) footer = SqueezeBlanks(footer);
  if (footer.size() > SCREEN_COLUMNS) footer = footer.substr(footer.size() - SCREEN_COLUMNS);
  footer.resize(SCREEN_COLUMNS, ' ');
  for (char& c : footer) {
    if (c == ',') c = '.';
  }
  return footer;
}

std::string FreeSpaceFromChkdsk(const std::string& reportLine) {
  std::string text = reportLine.substr(std::min(reportLine.find_first_not_of(' '), reportLine.size()));
  if (text.find(" kB ") != std::string::npos || text.find(" KB ") != std::string::npos) {
    text = "KB" + text;
  }
  std::size_t blank = text.find(' ');
  if (blank != std::string::npos) text.resize(blank + 1);
  if (text.compare(0, 2, "KB") == 0) {
    std::int64_t kilobytes = 0;
    for (std::size_t i = 2; i < text.size() && IsDigit(text[i]); ++i) {
      if (kilobytes > (INT64_MAX / 1024 - 9) / 10) break;  // no disk is that large
      kilobytes = kilobytes * 10 + (text[i] - '0');
    }
    text = std::to_string(kilobytes * 1024) + " ";
  }
  if (text.find('.') == std::string::npos && text.find(',') == std::string::npos) {
    text = GroupThousands(text);
  }
  return text + "bytes vrij    ";
}

bool FilterRawListing(bool listed, std::string& countLine, std::string& freeLine) {
  std::string line;
  bool wroteEntry = false;
  TextFile* raw = listed ? OpenTextRead(SlotFilePath(RAW_LISTING_TAIL)) : nullptr;
  TextFile* listing = OpenTextWrite(SlotFilePath(LISTING_TAIL));
  countLine.clear();
  freeLine.clear();
  // What dir reported becomes the listing's, and the lines' facts take
  // the places of those reported in front of them.
  ListedEntries& entries = state.listing.entries;
  entries = std::move(seenByDir);
  seenByDir = ListedEntries();
  std::size_t kept = 0;
  std::size_t next = 0;
  while (raw && ReadTextLine(raw, line)) {
    countLine.swap(freeLine);
    freeLine.swap(line);
    if (freeLine.empty() || freeLine[0] == ' ' || IsDotEntry(freeLine)) continue;
    WriteTextLine(listing, freeLine);
    std::size_t nameAt = std::min(freeLine.size(), static_cast<std::size_t>(state.nameColumn - 1));
    KeepFactsForLine(entries, std::string_view(freeLine).substr(nameAt), kept, next);
    wroteEntry = true;
  }
  if (!wroteEntry) {
    WriteTextLine(listing, ListingLineWithoutEntries());
    KeepFactsForLine(entries, EntryName(ListingLineWithoutEntries()), kept, next);
  }
  entries.facts.resize(kept);
  CloseText(raw);
  return CloseText(listing);
}

std::string ProduceListing() {
  if (state.splitScreen == 0) StopWatching(1 - WatchSlot());
  // A key in a folder where entries were only written to keeps the listing
  // (each line names the entry it named); the change is drawn when the
  // wait asks for it.
  if (ListingStillHolds() || (!DrawingChangeAsked() && ListingLinesStillHold())) {
    state.listing.errorIsNew = false;
    return state.listing.footer;
  }
  Followed followed = WhatToFollow();
  // The old listing's facts go before dir collects the new ones: in a
  // folder of a million entries both together were twice the memory.
  state.listing.entries = ListedEntries();
  CloseListingFile();
  // Watched before it is listed: a change while dir runs shows at the next pass.
  WatchFolder(WatchSlot(), state.currentPath);
  ListingRecord& kept = state.listing;
  kept.footer = MakeListing();
  kept.made = true;
  kept.sortOption = state.sortOption;
  kept.hiddenShown = state.hiddenShown;
  kept.half = state.halfColumnOffset;
  kept.commandNumber = LastCommandReport().commandNumber;
  ReadFileIdentity(SlotFilePath(LISTING_TAIL), kept.listingFile);
  WatchListingFiles(SlotFilePath(RAW_LISTING_TAIL), SlotFilePath(LISTING_TAIL));
  IndexListingFile();
  FollowEntries(followed);
  return kept.footer;
}

bool ListingLinesStillHold() {
  return ListingKeptFor() && !OrderedByContents() && ListingFilesUnchanged() && FolderEntriesUnchanged(WatchSlot());
}

void FollowNameAtNextListing(const std::string& name) {
  // Only a name in the folder shown: a path names an entry elsewhere.
  nameToFollow = name.find_first_of("\\/:") == std::string::npos ? name : "";
}

std::int64_t CountListingLines() {
  if (state.listing.lineStarts.empty()) IndexListingFile();
  return static_cast<std::int64_t>(state.listing.lineStarts.size()) - 1;
}

bool ListingHasLine(std::int64_t n) { return n >= 1 && n <= CountListingLines(); }

bool HasListedEntry(std::int64_t n) {
  return n >= 1 && n <= static_cast<std::int64_t>(state.listing.entries.Count()) && ListingHasLine(n);
}

bool ListedEntryOf(std::int64_t n, ListedEntry& entry) {
  if (!HasListedEntry(n)) return false;
  std::size_t i = static_cast<std::size_t>(n - 1);
  entry.shown = state.listing.entries.Shown(i);
  entry.identity = state.listing.entries.Identity(i);
  return true;
}

int ListedAttributesOf(std::int64_t n) {
  if (!HasListedEntry(n)) return -1;
  std::size_t i = static_cast<std::size_t>(n - 1);
  ReadListedLetters(state.listing.entriesFolder, state.listing.entries, i);
  return state.listing.entries.Attributes(i);
}

void ReadListingLines(std::int64_t first, int count, std::vector<std::string>& lines) {
  std::int64_t last = std::min(first + count - 1, CountListingLines());
  if (first < 1 || last < first) {
    lines.clear();
    return;
  }
  const std::vector<std::uint32_t>& starts = state.listing.lineStarts;
  std::int64_t from = starts[static_cast<std::size_t>(first - 1)];
  std::int64_t to = starts[static_cast<std::size_t>(last)];
  BinaryFile* file = ListingFile();  // a listing file opened anew forgets the piece read
  if (windowBytesFrom < 0 || from < windowBytesFrom ||
      to > windowBytesFrom + static_cast<std::int64_t>(windowBytes.size())) {
    // A piece around the window, most of it below (the usual way is down).
    std::int64_t pieceFrom = std::max<std::int64_t>(0, from - WINDOW_READ_BYTES / 4);
    std::int64_t pieceTo = std::min<std::int64_t>(starts.back(), std::max(to, pieceFrom + WINDOW_READ_BYTES));
    windowBytes.resize(static_cast<std::size_t>(pieceTo - pieceFrom));
    windowBytes.resize(ReadBytesAt(file, pieceFrom, windowBytes.data(), windowBytes.size()));
    windowBytesFrom = pieceFrom;
  }
  std::int64_t offset = std::min(from - windowBytesFrom, static_cast<std::int64_t>(windowBytes.size()));
  std::string_view text = std::string_view(windowBytes).substr(static_cast<std::size_t>(offset),
                                                               static_cast<std::size_t>(to - from));
  std::size_t n = 0;
  for (std::size_t at = 0; at < text.size(); ++n) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::size_t kept = end > at && text[end - 1] == '\r' ? end - 1 : end;
    if (n == lines.size()) lines.emplace_back();
    lines[n].assign(text.substr(at, kept - at));
    at = end + 1;
  }
  lines.resize(n);
}
