// The folder listing: ProduceListing runs dir for state.currentPath into the
// slot's raw listing file, filters it into the listing file (line n is entry
// n of the panel, never an empty file) and builds the footer text. While the
// folder, the order and the half stay, no command runs and nothing changes
// in the folder, it keeps the listing it made instead of listing again;
// entries that were only written to are listed again alone, their lines
// rewritten in place (where that cannot be, a key keeps the listing while
// ListingLinesStillHold, until the wait asks for the change to be drawn).
//
//     std::string footer = ProduceListing();     // 80 characters
//     std::vector<std::string> rows;
//     ReadListingLines(state.scrollOffset + 1, 23, rows);
//     std::string name = EntryName(state.currentLine);
//     if (IsFolderLine(state.currentLine)) ...
//
// Every routine reads listing and display lines by the same two rules: the
// name is the text from state.nameColumn on, and a line holding "<DIR>" is
// a folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/listedentries.h"

// Lists state.currentPath with state.sortOption. A new listing of the folder,
// order and half listed before (a change from outside, a command's own)
// keeps the cursor on the entry it stood on, by name and identity, on its
// screen row where that fits, and the selection flags on their entries.
// Returns the footer text to
// draw on the last row: state.footerLine when dir printed its totals, else
// the free space that chkdsk reports, right-aligned (state.footerLine is
// then left as it was).
std::string ProduceListing();

// The active half's listing file (line n is entry n): the left half's, also
// the full-width panel's while the left half is active, or the right half's.
std::string ListingFilePath();
// Closes the listing files the panel holds open for reading, as the end of
// the process does; the next read opens them again. On Windows a file open
// keeps its name until it is closed, so a run that follows another in one
// process (the tests) could not write its listing where the last one's was.
void CloseListingFiles();
// Tab: the other half's listing becomes the active one's and the other way
// round, so that a half whose folder did not change is drawn from its own
// listing again.
void ExchangeHalfListings();
// The screen is no longer split: the inactive half's listing, its file and
// its watches go.
void DropOtherListing();

// True when every line of the listing kept still names the entry it named:
// the watch saw entries of the folder only written to or changed in their
// attributes (their sizes, dates and flags on the screen may be out of
// date), in an order these cannot move lines in (not by date or size), and
// no command ran. A key then needs no new listing before it acts.
bool ListingLinesStillHold();

// The next listing of the same folder puts the cursor on the entry of this
// name instead (the new name after 'r', the entry 'f' or 'm' made, the
// first entry pasted); a path is ignored.
void FollowNameAtNextListing(const std::string& name);

// The attribute switch of the listing's dir lines for entries of a kind
// ("" every kind, "d" folders, "-d" files): "/a", "/ad", "/a-d", with "-h"
// added while hidden entries are left out.
std::string ListedAttributes(const std::string& kind);
// The text of line from state.nameColumn to its end ("" when shorter).
std::string EntryName(const std::string& line);
bool IsFolderLine(const std::string& line);

// The filter on its own (ProduceListing runs it after dir): every line of
// the raw listing file that is an entry goes into the listing file (not
// empty, not led by a blank, not "."), or the way up when none is; the last
// two lines read, dir's totals when it printed them, are left in countLine
// and freeLine. With listed false the raw file is not read. False when the
// listing file could not be written whole. Each line written gets the
// facts dir reported of its entry in state.listing.entries.
bool FilterRawListing(bool listed, std::string& countLine, std::string& freeLine);

// The footer built from dir's last two lines (count and free-space lines).
std::string FooterFromTotals(const std::string& countLine, std::string freeLine);
// The free-space figure of a chkdsk report line, as the footer shows it
// (ending in "bytes vrij" and four blanks, not yet aligned).
std::string FreeSpaceFromChkdsk(const std::string& reportLine);

// Lines of the listing file; and whether it has a line number n (1-based).
// Both, and ReadListingLines, go by an index of the listing file made once
// per listing, so that a key costs the window and not the folder.
std::int64_t CountListingLines();
bool ListingHasLine(std::int64_t n);
// What dir saw of the entry of line n (1-based) when the folder was listed:
// its name as shown and its identity; false when the listing has no such
// line.
struct ListedEntry {
  std::string shown;
  FileIdentity identity;
};
bool ListedEntryOf(std::int64_t n, ListedEntry& entry);
// The attribute bits of line n's entry (-1 when unknown), its stored letters
// read the first time they are asked for.
int ListedAttributesOf(std::int64_t n);
// Lines first to first + count - 1 (1-based) of the listing file, fewer
// where it ends, into lines (whose strings are used again: a search reads
// the whole listing through a few of them).
void ReadListingLines(std::int64_t first, int count, std::vector<std::string>& lines);
