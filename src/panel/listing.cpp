#include "panel/listing.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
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

// Each half's listing file, open for reading while its listing stands, so
// that drawing a window opens and looks up nothing; with the identity it
// had when the listing was written (another one is opened again), and the
// piece of it last read, from where it starts: a key that moves the window
// by a few lines reads nothing from the file.
struct ListingReader {
  BinaryFile* file = nullptr;
  FileIdentity identity;
  std::string windowBytes;
  std::int64_t windowBytesFrom = -1;
};
ListingReader readers[2];

// A half by its column offset: 0 the left (and the full-width panel while
// the left half is active), 1 the right. It names the half's watch slot,
// listing file and reader.
int HalfIndex(int half) { return half == 0 ? 0 : 1; }

// The watch slot of the active half.
int WatchSlot() { return HalfIndex(state.halfColumnOffset); }

ListingReader& ActiveReader() { return readers[WatchSlot()]; }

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
// folder, order and half the active half's listing file holds.
struct Followed {
  bool sameListing = false;
  bool onEntry = false;
  EntryKey cursorEntry;
  std::set<EntryKey> selected;
  std::vector<unsigned char> flagsBefore;  // the selection flags then, when any was set
};

bool AnyFlagSet(const unsigned char* flags) { return std::memchr(flags, 1, MAX_SELECTION) != nullptr; }

bool FlagsAre(const std::vector<unsigned char>& flags) {
  return flags.size() == MAX_SELECTION && std::memcmp(flags.data(), state.selectionFlags, MAX_SELECTION) == 0;
}

// The flags as they stand for a half's listing: those the other half's new
// listing moved away from its entries, while nobody changed them since;
// else the flags shown.
const unsigned char* FlagsFor(const ListingRecord& record) {
  return !record.heldFlags.empty() && FlagsAre(record.flagsWhenHeld) ? record.heldFlags.data() : state.selectionFlags;
}

Followed WhatToFollow() {
  Followed followed;
  const ListingRecord& kept = state.listing;
  if (AnyFlagSet(state.selectionFlags)) followed.flagsBefore.assign(state.selectionFlags, state.selectionFlags + MAX_SELECTION);
  followed.sameListing = kept.made && kept.path == state.currentPath && kept.sortOption == state.sortOption &&
                         kept.half == state.halfColumnOffset;
  if (!followed.sameListing) return followed;
  const ListedEntries& entries = kept.entries;
  std::int64_t line = static_cast<std::int64_t>(state.cursorRow) + state.scrollOffset;
  if (line >= 1 && line <= static_cast<std::int64_t>(entries.Count())) {
    followed.onEntry = true;
    followed.cursorEntry = KeyOf(entries, static_cast<std::size_t>(line - 1));
  }
  const unsigned char* flags = FlagsFor(kept);
  if (AnyFlagSet(flags)) {
    std::size_t last = std::min(entries.Count(), static_cast<std::size_t>(MAX_SELECTION - 1));
    for (std::size_t n = 1; n <= last; ++n) {
      if (flags[n]) followed.selected.insert(KeyOf(entries, n - 1));
    }
  }
  return followed;
}

// The flags moved onto this half's new lines still stand for the other
// half's listing as they stood: that half, listed again later, follows the
// entries they marked there, unless the flags are changed meanwhile.
void HoldFlagsForOtherHalf(const Followed& followed) {
  ListingRecord& other = state.otherListing;
  if (state.splitScreen != 1 || !other.made || FlagsAre(followed.flagsBefore)) return;
  if (other.heldFlags.empty() || !FlagsAre(other.flagsWhenHeld)) {
    // Until now the flags shown stood for the other half too.
    other.heldFlags = followed.flagsBefore;
    other.heldFlags.resize(MAX_SELECTION, 0);
  }
  other.flagsWhenHeld.assign(state.selectionFlags, state.selectionFlags + MAX_SELECTION);
}

void DropHeldFlags(ListingRecord& record) {
  if (record.heldFlags.empty()) return;
  std::vector<unsigned char>().swap(record.heldFlags);
  std::vector<unsigned char>().swap(record.flagsWhenHeld);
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
  HoldFlagsForOtherHalf(followed);
}

// Puts the facts of the entry a listing line names at entries.facts[kept]:
// those of the next entries dir reported from next on, where only "."
// (which the listing drops) may come between, so that the array dir made
// becomes the listing's in place. A line dir did not report (the way up of
// a folder without entries) is looked up once, here.
void KeepFactsForLine(ListedEntries& entries, std::string_view name, std::size_t& kept, std::size_t& next) {
  constexpr std::size_t LOOK_AHEAD = 4;
  std::vector<ListedFacts>& facts = entries.facts;
  std::vector<std::uint32_t>& nameAt = entries.nameAt;
  for (std::size_t j = next; j < facts.size() && j < next + LOOK_AHEAD; ++j) {
    if (name == entries.Shown(j)) {
      next = j + 1;
      nameAt[kept] = nameAt[j];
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
  std::uint32_t addedName = nameAt.back();
  facts.pop_back();
  nameAt.pop_back();
  if (kept == next) {
    facts.insert(facts.begin() + static_cast<std::ptrdiff_t>(kept), added);
    nameAt.insert(nameAt.begin() + static_cast<std::ptrdiff_t>(kept), addedName);
    ++next;
  } else {
    facts[kept] = added;
    nameAt[kept] = addedName;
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

// To the panel's right edge.
std::string RightAlign(const std::string& text) {
  std::size_t columns = static_cast<std::size_t>(GetConsoleColumns());
  if (text.size() >= columns) return text.substr(text.size() - columns);
  return std::string(columns - text.size(), ' ') + text;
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
  if (!found) return std::string(static_cast<std::size_t>(GetConsoleColumns()), ' ');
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
  state.listing.entriesRead = static_cast<std::int64_t>(seenByDir.Count());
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
  state.listing.countLine = haveTotals ? prevLine : "";
  state.listing.freeLine = haveTotals ? lastLine : "";
  if (!haveTotals) return FooterFromChkdsk();
  state.footerLine = FooterFromTotals(prevLine, lastLine);
  return state.footerLine;
}

constexpr std::int64_t WINDOW_READ_BYTES = 64 * 1024;
// Every how many lines the index of a listing file keeps a line's start.
constexpr std::int64_t LISTING_LINE_STEP = 64;

void CloseListingFile(ListingReader& reader) {
  CloseBinary(reader.file);
  reader.file = nullptr;
  reader.windowBytes.clear();
  reader.windowBytesFrom = -1;
}

// The listing file of the active half's listing, opened once per listing.
BinaryFile* ListingFile() {
  ListingReader& reader = ActiveReader();
  if (reader.file && SameIdentity(reader.identity, state.listing.listingFile)) return reader.file;
  CloseListingFile(reader);
  reader.file = OpenBinaryRead(ListingFilePath());
  reader.identity = state.listing.listingFile;
  return reader.file;
}

// Where each line of the listing file starts, read from the file as it
// stands (a listing the temp folder could not take whole holds less than was
// written to it). The index keeps every LISTING_LINE_STEP-th line: four
// bytes a line took 4 MB at a million entries, beside the entries' facts,
// and a line between two marks is found by reading on from the mark before
// it, a few kilobytes that the window's piece mostly holds already.
void IndexListingFile() {
  ListingRecord& kept = state.listing;
  std::vector<std::uint32_t>& starts = kept.lineStarts;
  BinaryFile* file = ListingFile();
  // Room for lines of 40 bytes (a dir line is longer) in one piece: a
  // growing index would hold its old copies too.
  starts.clear();
  starts.shrink_to_fit();
  starts.reserve(static_cast<std::size_t>(BinaryFileSize(file) / 40 / LISTING_LINE_STEP + 2));
  starts.push_back(0);
  // Offsets of four bytes: a listing file of 4 GiB would take some 80
  // million entries; lines past that much are not shown.
  std::vector<char> buffer(1 << 16);
  const std::int64_t limit = UINT32_MAX;
  std::int64_t offset = 0;
  std::int64_t lineEnds = 0;
  std::int64_t lastStart = 0;
  while (std::size_t got = ReadBytesAt(file, offset, buffer.data(), std::min<std::int64_t>(buffer.size(), limit - offset))) {
    const char* end = buffer.data() + got;
    for (const char* at = buffer.data(); (at = static_cast<const char*>(std::memchr(at, '\n', end - at))); ++at) {
      lastStart = offset + (at - buffer.data()) + 1;
      if (++lineEnds % LISTING_LINE_STEP == 0) starts.push_back(static_cast<std::uint32_t>(lastStart));
    }
    offset += static_cast<std::int64_t>(got);
  }
  // A last line without its line end counts too.
  kept.lineCount = lineEnds + (offset > lastStart ? 1 : 0);
  kept.listingSize = offset;
}

// Where line n (0-based; lineCount for the end) of the active half's
// listing file starts: from the index's mark before it, read on through
// the window's piece where it holds the bytes, else from the file.
std::int64_t LineStart(std::int64_t n) {
  const ListingRecord& kept = state.listing;
  if (n >= kept.lineCount) return kept.listingSize;
  std::int64_t at = kept.lineStarts[static_cast<std::size_t>(n / LISTING_LINE_STEP)];
  std::int64_t left = n % LISTING_LINE_STEP;
  BinaryFile* file = ListingFile();  // a listing file opened anew forgets the piece read
  const ListingReader& reader = ActiveReader();
  char buffer[4096];
  while (left > 0) {
    const char* bytes = buffer;
    std::size_t got;
    std::int64_t pieceEnd = reader.windowBytesFrom + static_cast<std::int64_t>(reader.windowBytes.size());
    if (reader.windowBytesFrom >= 0 && at >= reader.windowBytesFrom && at < pieceEnd) {
      bytes = reader.windowBytes.data() + (at - reader.windowBytesFrom);
      got = static_cast<std::size_t>(pieceEnd - at);
    } else {
      got = ReadBytesAt(file, at, buffer, sizeof buffer);
    }
    if (got == 0) return kept.listingSize;  // shorter than indexed: changed under the listing
    const char* end = bytes + got;
    for (const char* p = bytes; left > 0 && (p = static_cast<const char*>(std::memchr(p, '\n', end - p)));) {
      ++p;
      if (--left == 0) return at + (p - bytes);
    }
    at += static_cast<std::int64_t>(got);
  }
  return at;
}

// The listing kept is of the folder, order and half shown, whole, and no
// command ran since it was made.
bool ListingKeptFor() {
  const ListingRecord& kept = state.listing;
  return kept.made && !kept.incomplete && !kept.lineStarts.empty() && kept.path == state.currentPath &&
         kept.sortOption == state.sortOption && kept.hiddenShown == state.hiddenShown &&
         kept.half == state.halfColumnOffset && kept.commandNumber == LastCommandReport().commandNumber;
}

// Whether the listing file still shows what listing the folder again would:
// no command ran, and the watches saw no change to the folder or to the
// file the listing was written to. Nothing on disk is looked at.
bool ListingStillHolds() {
  return ListingKeptFor() && ListingFileUnchanged(WatchSlot()) && FolderUnchanged(WatchSlot());
}

// The orders a write or an attribute change can move a line in: by date and by size.
bool OrderedByContents() {
  const std::string& order = state.sortOption;
  return order == "/od" || order == "/o-d" || order == "/os" || order == "/o-s";
}

// The size a file's line shows (the size field, without its dots).
std::int64_t SizeOnLine(const std::string& line) {
  std::size_t from = static_cast<std::size_t>(21 + state.columnShift);
  std::int64_t size = 0;
  for (std::size_t i = from; i < from + 14 && i < line.size(); ++i) {
    if (IsDigit(line[i]) && size < INT64_MAX / 10 - 9) size = size * 10 + (line[i] - '0');
  }
  return size;
}

// The count line with its total of bytes changed by delta, written as dir
// writes it: grouped by the separator of its language, ending where it
// ended. False when the line holds no such total or the new one does not fit.
bool ChangeTotalBytes(std::string& countLine, std::int64_t delta) {
  std::size_t end = countLine.rfind(" bytes");
  if (end == std::string::npos) return false;
  std::size_t start = end;
  while (start > 0 && (IsDigit(countLine[start - 1]) || countLine[start - 1] == '.' || countLine[start - 1] == ',')) {
    --start;
  }
  std::int64_t total = 0;
  for (std::size_t i = start; i < end; ++i) {
    if (IsDigit(countLine[i])) total = total * 10 + (countLine[i] - '0');
  }
  if (start == end || total + delta < 0) return false;
  char separator = countLine.find("File(s)") != std::string::npos ? ',' : '.';
  std::string digits = std::to_string(total + delta), figure;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) figure += separator;
    figure += digits[i];
  }
  // A longer figure takes blanks in front of it, keeping one.
  while (end - start < figure.size() && start >= 2 && countLine[start - 1] == ' ' && countLine[start - 2] == ' ') --start;
  if (end - start < figure.size()) return false;
  countLine.replace(start, end - start, std::string(end - start - figure.size(), ' ') + figure);
  return true;
}

// Lists one entry of the folder again (dir of its name alone) and writes
// its new line over its old one in the listing file, in place: the file
// stays the record of the entries, line n entry n, for every reader. False
// when that cannot be done for this entry (not a plain file, a name dir
// would take as a pattern, another file by now, a line of another length);
// the folder is then listed anew.
bool RefreshEntry(const std::string& storedName) {
  ListingRecord& kept = state.listing;
  std::size_t count = kept.entries.Count();
  std::size_t index = count;
  for (std::size_t i = 0; i < count; ++i) {
    if (storedName != kept.entries.Stored(i)) continue;
    if (index != count) return false;  // two lines for one name
    index = i;
  }
  if (index == count) return false;
  std::string shown = kept.entries.Shown(index);
  std::int64_t n = static_cast<std::int64_t>(index) + 1;
  std::vector<std::string> lines;
  ReadListingLines(n, 1, lines);
  if (lines.size() != 1 || shown.find_first_of("?*") != std::string::npos || EntryName(lines[0]) != shown ||
      lines[0].find('<') != std::string::npos || n > kept.lineCount) {
    return false;
  }
  const std::string& old = lines[0];
  StartCollectingListedEntries();
  // With the listing's own attribute switch: an entry hidden meanwhile is
  // not listed, and the folder is listed anew without it.
  RunCommand("dir " + ListedAttributes("") + " \"" + state.currentPath + shown + "\" > " +
             SlotFileInCommand(RAW_LISTING_TAIL));
  std::string folder;
  ListedEntries seen = TakeListedEntries(folder);
  kept.entriesRead += static_cast<std::int64_t>(seen.Count());
  const CommandReport& report = LastCommandReport();
  if (report.outputIncomplete || !report.firstError.empty() || seen.Count() != 1 || shown != seen.Shown(0) ||
      !SameIdentity(seen.Identity(0), kept.entries.Identity(index))) {
    return false;
  }
  std::string line, fresh;
  int entryLines = 0;
  TextFile* raw = OpenTextRead(SlotFilePath(RAW_LISTING_TAIL));
  while (raw && ReadTextLine(raw, line)) {
    if (line.empty() || line[0] == ' ') continue;
    fresh = line;
    ++entryLines;
  }
  CloseText(raw);
  std::int64_t offset = LineStart(n - 1);
  std::int64_t length = LineStart(n) - offset;
  if (entryLines != 1 || EntryName(fresh) != shown || fresh.size() != old.size() ||
      length != static_cast<std::int64_t>(old.size()) + 2 ||
      !ChangeTotalBytes(kept.countLine, SizeOnLine(fresh) - SizeOnLine(old))) {
    return false;
  }
  if (fresh != old && !WriteBytesAt(ListingFilePath(), offset, fresh)) return false;
  // The piece of the file in memory shows the line as the file now does.
  ListingReader& reader = ActiveReader();
  if (reader.windowBytesFrom >= 0 && offset >= reader.windowBytesFrom &&
      offset + static_cast<std::int64_t>(fresh.size()) <=
          reader.windowBytesFrom + static_cast<std::int64_t>(reader.windowBytes.size())) {
    reader.windowBytes.replace(static_cast<std::size_t>(offset - reader.windowBytesFrom), fresh.size(), fresh);
  }
  // Its new facts; its names stay where the listing's pool holds them.
  ListedFacts facts = seen.facts[0];
  kept.entries.PutIdentity(facts, seen.Identity(0));
  kept.entries.facts[index] = facts;
  return true;
}

// A folder whose entries were only written to (or changed in their
// attributes), by names the watch gave: those entries are listed again one
// by one, the rest of the listing stands. False when the listing is to be
// made anew instead; taken is then set when the changes were taken from
// the watch, and the listing must be made anew at once.
bool RefreshWrittenEntries(bool& taken) {
  taken = false;
  ListingRecord& kept = state.listing;
  int slot = WatchSlot();
  if (!ListingKeptFor() || OrderedByContents() || kept.countLine.empty() || !ListingFileUnchanged(slot)) return false;
  std::vector<std::string> names;
  if (!TakeWrittenEntries(slot, names)) return false;
  std::uint64_t commandsBefore = LastCommandReport().commandNumber;
  // Its messages land in the body, which the window covers.
  MoveCursor(2, 1);
  kept.entriesRead = 0;
  bool whole = true;
  for (const std::string& name : names) whole = whole && RefreshEntry(name);
  kept.commandNumber = LastCommandReport().commandNumber;
  if (state.otherListing.commandNumber == commandsBefore) state.otherListing.commandNumber = kept.commandNumber;
  if (!whole) {
    taken = true;  // the changes are shown only by a new listing, which comes now
    return false;
  }
  WatchListingFile(slot, ListingFilePath());  // its own writes are no change
  state.footerLine = kept.footer = FooterFromTotals(kept.countLine, kept.freeLine);
  return true;
}

}  // namespace

void CloseListingFiles() {
  for (ListingReader& reader : readers) CloseListingFile(reader);
}

std::string ListingFilePath() { return SlotFilePath(WatchSlot() == 0 ? LISTING_TAIL : RIGHT_LISTING_TAIL); }

void ExchangeHalfListings() {
  std::swap(state.listing, state.otherListing);
  state.listing.errorIsNew = false;  // said when it was drawn
}

void DropOtherListing() {
  int other = 1 - WatchSlot();
  StopWatching(other);
  CloseListingFile(readers[other]);
  if (state.otherListing.made) RemoveFile(SlotFilePath(other == 0 ? LISTING_TAIL : RIGHT_LISTING_TAIL));
  state.otherListing = ListingRecord();
}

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
  TextFile* listing = OpenTextWrite(ListingFilePath());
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
  entries.nameAt.resize(kept);
  CloseText(raw);
  return CloseText(listing);
}

std::string ProduceListing() {
  if (state.splitScreen == 0) DropOtherListing();
  // Entries only written to are listed again alone, their lines rewritten
  // in place. Where that cannot be, a key keeps the listing (each line
  // names the entry it named), and the change is drawn when the wait asks
  // for it.
  bool writesTaken = false;
  if (ListingStillHolds() || RefreshWrittenEntries(writesTaken) ||
      (!writesTaken && !DrawingChangeAsked() && ListingLinesStillHold())) {
    state.listing.errorIsNew = false;
    // The flags shown stand for this listing from now on.
    DropHeldFlags(state.listing);
    return state.listing.footer;
  }
  Followed followed = WhatToFollow();
  DropHeldFlags(state.listing);
  // The old listing's facts go before dir collects the new ones: in a
  // folder of a million entries both together were twice the memory.
  state.listing.entries = ListedEntries();
  CloseListingFile(ActiveReader());
  std::uint64_t commandsBefore = LastCommandReport().commandNumber;
  // Watched before it is listed: a change while dir runs shows at the next pass.
  WatchFolder(WatchSlot(), state.currentPath);
  ListingRecord& kept = state.listing;
  kept.half = state.halfColumnOffset;
  kept.footer = MakeListing();
  kept.made = true;
  kept.sortOption = state.sortOption;
  kept.hiddenShown = state.hiddenShown;
  kept.commandNumber = LastCommandReport().commandNumber;
  // The commands of this listing changed nothing the other half shows.
  if (state.otherListing.commandNumber == commandsBefore) state.otherListing.commandNumber = kept.commandNumber;
  ReadFileIdentity(ListingFilePath(), kept.listingFile);
  WatchListingFile(WatchSlot(), ListingFilePath());
  IndexListingFile();
  FollowEntries(followed);
  return kept.footer;
}

bool ListingLinesStillHold() {
  return ListingKeptFor() && !OrderedByContents() && ListingFileUnchanged(WatchSlot()) &&
         FolderEntriesUnchanged(WatchSlot());
}

void FollowNameAtNextListing(const std::string& name) {
  // Only a name in the folder shown: a path names an entry elsewhere.
  nameToFollow = name.find_first_of("\\/:") == std::string::npos ? name : "";
}

std::int64_t CountListingLines() {
  if (state.listing.lineStarts.empty()) IndexListingFile();
  return state.listing.lineCount;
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
  std::int64_t from = LineStart(first - 1);
  std::int64_t to = LineStart(last);
  BinaryFile* file = ListingFile();
  std::string& windowBytes = ActiveReader().windowBytes;
  std::int64_t& windowBytesFrom = ActiveReader().windowBytesFrom;
  if (windowBytesFrom < 0 || from < windowBytesFrom ||
      to > windowBytesFrom + static_cast<std::int64_t>(windowBytes.size())) {
    // A piece around the window, most of it below (the usual way is down).
    std::int64_t pieceFrom = std::max<std::int64_t>(0, from - WINDOW_READ_BYTES / 4);
    std::int64_t pieceTo = std::min<std::int64_t>(state.listing.listingSize, std::max(to, pieceFrom + WINDOW_READ_BYTES));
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
