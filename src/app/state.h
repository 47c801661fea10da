// The program-wide state record. The main loop owns it, start-up fills it,
// and every routine reads and changes it directly: routines take no
// arguments and return nothing. Searching for "state." finds every use.
//
//     state.cursorRow = 1;
//     state.scrollOffset = 0;
//     DrawPanel();
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/console/keys.h"
#include "platform/files/listedentries.h"

struct BinaryFile;

inline constexpr int MAX_SELECTION = 100000;   // selection flags, by listing line
inline constexpr int KEY_QUEUE_SIZE = 20;
inline constexpr int MAX_DEPTH_MEMORY = 100;   // depths 0 to 99 keep a cursor
inline constexpr int VIEWED_SLOTS = 9;
inline constexpr int MAX_INDEXED_LINES = 1179648;
inline constexpr int MAX_PIECES = 2359296;
inline constexpr int MAX_SEARCH_TEXT = 128;

struct HelperPrograms {
  std::string zipTool;           // 'u' on a .zip file
  std::string rarTool;           // 'u' on a .rar file
  std::string textEditor;        // 't'
  std::string hexEditor;         // 'e'
  std::string secondTextEditor;  // 'n'
};

struct ViewedFile {
  std::string path;                  // full path, "" while the slot is empty
  std::int64_t savedHexPosition;     // hexPosition when the file was left
  std::int64_t savedFirstLine;       // firstShownLine when the file was left
};

// A half's listing, and what came of making it. A pass whose folder, order
// and half are those listed, with no command run and nothing changed in the
// folder since, draws from its listing file again. Each half of a split
// screen keeps its own (the left half's, and the full-width panel's while
// the left half is active, in the listing file; the right half's in a file
// of its own), so that Tab lists nothing while neither folder changed.
struct ListingRecord {
  bool made;                         // its listing file holds the listing described here
  std::string path;                  // the folder listed
  std::string sortOption;            // the order it was listed in
  int hiddenShown;                   // hiddenShown when it was listed
  int half;                          // halfColumnOffset of the half it was listed for
  std::uint64_t commandNumber;       // LastCommandReport().commandNumber once it was made
  FileIdentity listingFile;          // the listing file as the listing wrote it (the one read from)
  std::string footer;                // the footer text it gave
  std::string countLine;             // dir's totals as the footer took them: the count line
  std::string freeLine;              // and the free-space line; both "" when the footer came from chkdsk
  std::int64_t entriesRead;          // entries dir examined for the listing or its last refresh
  std::string error;                 // first line of the listing command's message, "" when none
  bool errorIsNew;                   // the listing before was of another folder or said something else
  bool incomplete;                   // the temp folder could not take the listing whole
  std::vector<std::uint32_t> lineStarts;  // where every LISTING_LINE_STEP-th line of the listing file starts, from its first
  std::int64_t lineCount;            // the listing file's lines, as indexed
  std::int64_t listingSize;          // its bytes, as indexed
  // What dir saw of each line's entry (its attribute bits and identity), read
  // once with the listing: entries[n - 1] for line n; a line dir did not
  // report (the way up of a folder without entries) has attributes -1.
  ListedEntries entries;
  std::string entriesFolder;     // where dir read them (a POSIX folder), for their stored letters
  // The selection flags as they stood for this listing when a new listing
  // of the other half moved them onto its entries' new lines (empty while
  // the flags shown stand for this listing too), and the flags as that move
  // left them: while the flags are still those, a new listing of this half
  // follows the entries these mark.
  std::vector<unsigned char> heldFlags;
  std::vector<unsigned char> flagsWhenHeld;
};

// The folder a half shows, held by the identity it had when the half first
// listed it: a path that leads to another folder by now is no way into it.
struct HeldFolder {
  std::string path;                  // the folder shown, as currentPath spells it; "" before the first listing
  FileIdentity identity;             // the folder itself (zero when it could not be examined)
};

// An entry as a drawing showed it: its name and identity ("" and zero for a
// row below the last entry).
struct ShownEntry {
  std::string name;
  FileIdentity identity;
};

// What a half's last drawing showed of the entries a key acts on.
struct HalfShown {
  bool drawn;                        // the half was drawn since the program started
  std::vector<ShownEntry> actedOn;   // the entry under the cursor, then the selected entries
  std::vector<ShownEntry> rows;      // what each window row showed
};

// The last drawing of a change from outside (the folder watch, the timer)
// that changed what a command would act on.
struct OutsideChange {
  long long drawnAt;                 // ClockMilliseconds when it was drawn
  int half;                          // halfColumnOffset of the half drawn
  std::string path;                  // the folder that half showed
  bool actedOnChanged;               // the entry under the cursor or the selection changed
  std::vector<std::int64_t> changedLines;  // listing lines whose row shows another entry than before
  std::int64_t cursorLine;           // the line under the cursor after the drawing
};

struct ProgramState {
  // Start-up and temporary files
  std::string slotDigit;          // the instance slot, "0" to "9"; names every temporary file
  int nameColumn;                 // 1-based column where dir prints entry names
  int columnShift;                // 1 when nameColumn is beyond 37, else 0
  HelperPrograms helpers;         // the five helper programs of the settings file
  // The start folder, to be cleared (with the temp folder) of the scratch
  // files killed copies left, once the first panel is on the screen; ""
  // when that is done. Reading a large folder whole would delay the panel.
  std::string scratchSweepFolder;

  // Panel
  std::string currentPath;        // the folder shown, ending in "\"; also the current folder
  int folderDepth;                // number of "\" in currentPath, not counting its last
  int savedCursorRows[MAX_DEPTH_MEMORY];     // cursor row last used at each depth
  int savedScrollOffsets[MAX_DEPTH_MEMORY];  // scroll offset last used at each depth
  int cursorRow;                  // window row of the cursor, 1 to lastBodyRow - 1
  int scrollOffset;               // listing lines above the window
  bool positionCarried;           // cursorRow and scrollOffset came from another folder: the next drawing puts a cursor below the last entry on it
  int lastBodyRow;                // last screen row of the body; the footer is one below
  int alternateLastBodyRow;       // the other height of the block-size key (33 at start)
  // Display line of the entry under the cursor, as last drawn. After a
  // change of folder it is "" until the cursor stands on an entry of the new
  // listing, so that no command acts on a name from another folder; a
  // command that acts on the entry under the cursor does nothing then.
  std::string currentLine;
  // The identity the entry under the cursor had when it was listed, taken
  // with currentLine; a command finds its entry still the same file or does
  // nothing. Zero while currentLine is "" or the entry could not be examined.
  FileIdentity currentIdentity;
  std::string currentName;        // name of the entry acted on
  KeyCode currentKey;             // the key being handled
  bool keyFromQueue;              // currentKey was played back from keyQueue, not typed
  bool shiftHeld;                 // Shift was down when currentKey was taken
  int shiftLatch;                 // 1 while a Shift+arrow run is selecting
  unsigned char selectionFlags[MAX_SELECTION];  // 1 = listing line selected
  KeyCode keyQueue[KEY_QUEUE_SIZE];  // keys played back by ReadKey, highest index first
  int queuedKeyCount;             // keys waiting in keyQueue; 101 marks the archive's Enter
  std::string sortOption;         // dir sort switch, "" for unsorted
  int hiddenShown;                // 1: entries with the H letter (dot names too) are listed; '.' switches
  int fullWidth;                  // 1: the panel takes the terminal's width (ZAVRO_COLUMNS=full); 'c' switches
  std::string headerLine;         // the text on row 1, as wide as the panel
  std::string footerLine;         // the 80-column footer built from the dir totals
  std::string chkdskPath;         // folder whose free space chkdsk last reported
  ListingRecord listing;          // the active half's listing
  HalfShown shown[2];             // what the last drawing of each half showed (left, right)
  OutsideChange outsideChange;    // the change from outside last drawn, for keys just after it

  // Split screen
  int splitScreen;                // 1 while the body shows two halves
  int halfColumnOffset;           // 0 for the left half active, 41 for the right
  std::string otherPath;          // the inactive half's folder
  int otherCursorRow;             // the inactive half's cursor row
  int otherScrollOffset;          // the inactive half's scroll offset
  ListingRecord otherListing;     // the inactive half's listing, drawn again while its folder does not change
  HeldFolder folderShown;         // the active half's folder, by identity
  HeldFolder otherFolderShown;    // the inactive half's

  // Viewer switches, kept between visits and toggled from the panel too
  int hexView;                    // 1: the viewer shows hex rows
  int wrapLines;                  // 1: long lines wrap into 80-byte pieces
  int hexOffsets;                 // 1: hex offsets in hexadecimal, 0: decimal

  // The archive listing made for the coming viewer visit, in the folder
  // shown: the viewer removes exactly this file on leaving, and only when
  // the program made it; a user's entry of that name is never touched.
  std::string archiveListingPath;       // full path of the listing made, "" when none
  FileIdentity archiveListingIdentity;  // the file as the lister's redirection made it
  // The copy 'u' made to start a file whose name holds a blank or "&". An
  // opener may return before its application has read the file, so the copy
  // stays until the next 'u' or the program's end, and goes only while it is
  // still the file the copy made.
  std::string startCopyPath;            // full path of the copy, "" when none
  FileIdentity startCopyIdentity;       // the file as the copy made it

  // Clipboard
  std::string clipboard;          // what 'p' pastes
  std::vector<FileIdentity> clipboardIdentities;  // each clipboard entry as it was when put there, in order
  int clipboardMode;              // 0: 'p' copies, 1: 'p' moves

  // Viewer, per visit
  std::string viewedPath;         // full path of the file shown
  std::string viewerTitle;        // the 80-column title on row 1
  std::int64_t firstShownLine;    // first text row: index into lineStarts (or pieceStarts when wrapping)
  std::int64_t firstShownColumn;  // tab-expanded column shown in screen column 1
  std::int64_t hexPosition;       // first byte of the hex view; where a new search begins
  bool needIndex;                 // the line index must be built before the next text display
  BinaryFile* viewedFile;         // open for the length of a visit; null when it could not be opened
  std::int64_t viewedSize;        // size of viewedFile when it was opened
  bool viewUtf8;                  // the file reads as UTF-8 text: rows decode it, the search prompt keeps UTF-8

  // Line store, allocated once for the life of the program
  std::int64_t* lineStarts;       // byte offset of each line; lineStarts[lineCount] is the end
  std::int64_t* pieceStarts;      // byte offset of each 80-byte piece
  std::int64_t lineCount;         // lines indexed
  std::int64_t pieceCount;        // pieces indexed

  // Search, kept for the whole run
  std::string searchText;         // the bytes searched for, at most MAX_SEARCH_TEXT
  std::string lastSearchText;     // the text last entered; offered at the prompt
  bool lastSearchTextUtf8;        // lastSearchText was typed at a UTF-8 view's prompt, not as code page 850
  int caseMask;                   // 0xDF: letters match in either case; 0xFF: exact
  std::int64_t searchOffset;      // where the next scan window begins
  std::int64_t scanStart;         // where the current scan began
  std::int64_t foundOffset;       // first byte of the match the last scan found
  bool continueSearch;            // the next search scans on without a prompt
  bool repeatLastSearch;          // the next search takes lastSearchText without a prompt

  // Viewed files
  ViewedFile viewedFiles[VIEWED_SLOTS];  // files the digit keys reopen
  int viewedCount;                // slots recorded, 0 to 9
  int currentSlot;                // slot of the file a digit key opened last
  int reopening;                  // 1 while ReopenViewedFile runs the viewer

  // Line editor field
  KeyCode lastEditKey;            // the key that ended the last EditField
};

extern ProgramState state;
