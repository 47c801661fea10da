#include "panel/mainloop.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/state.h"
#include "console/boxes.h"
#include "console/messages.h"
#include "extras/extras.h"
#include "fileops/fileops.h"
#include "panel/draw.h"
#include "panel/drivepath.h"
#include "panel/follow.h"
#include "panel/jumpname.h"
#include "panel/layout.h"
#include "panel/listing.h"
#include "panel/markpattern.h"
#include "panel/sameentry.h"
#include "panel/sort.h"
#include "panel/split.h"
#include "panel/terminal.h"
#include "panel/totals.h"
#include "platform/console/console.h"
#include "platform/files/files.h"
#include "platform/files/folderwatch.h"
#include "viewer/viewer.h"

namespace {

// Page Down has no end of its own; this only keeps the sum from overflowing.
constexpr int MAX_SCROLL_OFFSET = INT_MAX / 2;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool KeyIsLetter(char letter) {
  return state.currentKey.size() == 1 && Upper(state.currentKey[0]) == Upper(letter);
}

std::string NameUnderCursor() { return EntryName(state.currentLine); }

bool CursorOnParent() { return NameUnderCursor() == ".."; }

constexpr const char* SELECTION_LIMIT_TEXT = "Alleen de eerste 99.999 regels van een lijst kunnen worden geselecteerd.";
constexpr const char* TOO_DEEP_TEXT = "Map te diep om te openen: het pad wordt langer dan 4095 bytes.";

// A key that cannot do what it asks rings and says why over the panel.
void Refuse(const char* text) {
  PutText("\a");
  SayOnHeader(text);
}

// Listing lines beyond the flags have none: a mark there would be lost
// without a word (the line above line 1 has no flag either, and no entry).
void ToggleSelection(std::int64_t lineNumber) {
  if (lineNumber >= MAX_SELECTION) return Refuse(SELECTION_LIMIT_TEXT);
  if (lineNumber >= 0) state.selectionFlags[lineNumber] ^= 1;
}

std::int64_t CursorLine() { return static_cast<std::int64_t>(state.cursorRow) + state.scrollOffset; }

void ClearSelection() { std::memset(state.selectionFlags, 0, sizeof state.selectionFlags); }

// The cursor position is remembered per folder depth (0 to 99); a deeper
// folder keeps none and starts on the first row.
void StorePosition() {
  if (state.folderDepth >= 0 && state.folderDepth < MAX_DEPTH_MEMORY) {
    state.savedCursorRows[state.folderDepth] = state.cursorRow;
    state.savedScrollOffsets[state.folderDepth] = state.scrollOffset;
  }
}

void RestorePosition() {
  state.positionCarried = true;
  if (state.folderDepth >= 0 && state.folderDepth < MAX_DEPTH_MEMORY) {
    state.cursorRow = state.savedCursorRows[state.folderDepth];
    state.scrollOffset = state.savedScrollOffsets[state.folderDepth];
  } else {
    state.cursorRow = 1;
    state.scrollOffset = 0;
  }
}

// A lower console (a smaller terminal, the viewer's block-size key) can
// leave a kept cursor row below the window; it comes back to the last
// window row: the active half's, the other half's and the depth memory's.
void KeepCursorInWindow() {
  int lastRow = std::max(state.lastBodyRow - 1, 1);
  state.cursorRow = std::clamp(state.cursorRow, 1, lastRow);
  state.otherCursorRow = std::clamp(state.otherCursorRow, 1, lastRow);
  for (int& row : state.savedCursorRows) row = std::clamp(row, 1, lastRow);
}

// The other half keeps what it showed, cut or lengthened with blank rows;
// two Tabs draw both halves at the new height, unless keys are waiting.
void RedrawBothHalves() {
  if (state.queuedKeyCount == 0) QueueBothHalves();
}

// '.': hidden entries left out or listed again, in both halves at once.
void ToggleHiddenEntries() {
  state.hiddenShown = 1 - state.hiddenShown;
  if (state.splitScreen == 1) RedrawBothHalves();
}

void HandleShiftSelection() {
  if (!state.shiftHeld) {
    state.shiftLatch = 0;
    return;
  }
  int step = 0;
  if (KeyIs(state.currentKey, KEY_DOWN)) step = 1;
  if (KeyIs(state.currentKey, KEY_UP)) step = -1;
  if (step == 0 || CursorOnParent()) return;
  ToggleSelection(CursorLine() + step);
  if (state.shiftLatch == 0) {
    ToggleSelection(CursorLine());
    state.shiftLatch = 1;
  }
}

void HandleExtendedKey() {
  HandleShiftSelection();
  int windowRows = state.lastBodyRow - 1;
  const KeyCode& key = state.currentKey;
  if (KeyIs(key, KEY_DOWN)) {
    if (state.cursorRow == windowRows) {
      if (ListingHasLine(static_cast<std::int64_t>(state.scrollOffset) + state.lastBodyRow)) {
        ++state.scrollOffset;
      }
    } else {
      ++state.cursorRow;
    }
  } else if (KeyIs(key, KEY_UP)) {
    if (state.cursorRow > 1) {
      --state.cursorRow;
    } else if (state.scrollOffset > 0) {
      --state.scrollOffset;
    }
  } else if (KeyIs(key, KEY_PGUP)) {
    state.scrollOffset = state.scrollOffset > windowRows ? state.scrollOffset - windowRows : 0;
  } else if (KeyIs(key, KEY_PGDN)) {
    state.scrollOffset = state.scrollOffset < MAX_SCROLL_OFFSET - windowRows
                             ? state.scrollOffset + windowRows
                             : MAX_SCROLL_OFFSET;
  } else if (KeyIs(key, KEY_HOME)) {
    state.cursorRow = 1;
    state.scrollOffset = 0;
  } else if (KeyIs(key, KEY_END)) {
    std::int64_t lines = CountListingLines();
    if (lines - windowRows < 0) {
      state.cursorRow = static_cast<int>(lines);
      state.scrollOffset = 0;
    } else {
      state.cursorRow = windowRows;
      state.scrollOffset = static_cast<int>(std::min<std::int64_t>(lines - windowRows, MAX_SCROLL_OFFSET));
    }
    if (state.cursorRow < 1) state.cursorRow = 1;
  } else if (KeyIs(key, KEY_F1)) {
    ShowHelp();
  } else if (IsMouseKey(key)) {
    PanelMouseCommand();
  }
}

void EnterFolder(const std::string& path) {
  ClearSelection();
  state.currentPath = path;
  ChangeFolder(state.currentPath);
  ForgetEntryUnderCursor();
  StorePosition();
}

// Enter on ".." and Backspace: the parent folder, unless this is a root.
void LeaveFolder() {
  ClearSelection();
  const std::string& path = state.currentPath;
  std::size_t last = path.size() >= 2 ? path.rfind('\\', path.size() - 2) : std::string::npos;
  // Column of that "\" (1-based); the root's own "\" is column 3.
  std::size_t p = last == std::string::npos ? 0 : last + 1;
  if (p > 2 && path.size() > 3) {
    EnterFolder(path.substr(0, p));
    --state.folderDepth;
    RestorePosition();
  }
}

bool AtDriveRoot() { return state.currentPath.size() <= 3; }

void HandleEnter() {
  state.currentName = NameUnderCursor();
  if (state.currentName == "..") {
    LeaveFolder();
  } else if (IsFolderLine(state.currentLine)) {
    // A folder beyond the system's path limit cannot become the current
    // one; the commands that walk trees by handle still reach it.
    if (PathTooLongToOpen(state.currentPath + state.currentName)) return Refuse(TOO_DEEP_TEXT);
    // Only into the folder shown: one gone, made anew or no longer named by
    // its shown name alone leaves the panel where it is.
    if (!CursorEntryUnchanged()) return;
    EnterFolder(state.currentPath + state.currentName + "\\");
    ++state.folderDepth;
    RestorePosition();
  } else if (!state.currentName.empty()) {
    ViewFile();
    RecordViewedFile();
  }
}

// The commands on the one entry under the cursor need a name there: after a
// change of folder a blank row names none. 'd', 'k' and 'v' also work on a
// selection, so their routines decide for themselves.
bool OnEntry() { return !NameUnderCursor().empty(); }
bool NotParent() { return !CursorOnParent(); }
bool OnEntryNotParent() { return OnEntry() && NotParent(); }
bool OnFileNotParent() { return OnEntryNotParent() && !IsFolderLine(state.currentLine); }

// Each test sees currentKey as the routines before it left it.
void HandleCharacterKey() {
  if (state.currentKey == " " && OnEntryNotParent()) ToggleSelection(CursorLine());
  if (state.currentKey == "+") MarkByPattern();
  if (state.currentKey == "-") UnmarkByPattern();
  if (state.currentKey == "*") InvertFileMarks();
  if (IsSlotDigit(state.currentKey)) ReopenViewedFile();
  if (state.currentKey == KEY_ENTER && OnEntry()) HandleEnter();
  if (KeyIsLetter('x')) ChangeFolder(state.currentPath);
  if (KeyIsLetter('s')) SortPrompt();
  if (KeyIsLetter('w')) state.wrapLines = 1 - state.wrapLines;
  if (KeyIsLetter('h')) state.hexView = 1 - state.hexView;
  if (state.currentKey == ".") ToggleHiddenEntries();
  if (KeyIsLetter('c')) ToggleFullWidth();
  if (state.currentKey == "\\") ChangeDrivePath();
  if (state.currentKey == "=" && OnEntryNotParent() && state.splitScreen == 1) CopyToOtherHalf();
  if (KeyIsLetter('r') && OnEntryNotParent()) RenameCommand();
  if (KeyIsLetter('t') && OnFileNotParent()) TextEditorCommand();
  if (KeyIsLetter('e') && OnFileNotParent()) HexEditorCommand();
  if (KeyIsLetter('n') && OnFileNotParent()) SecondTextEditorCommand();
  if (KeyIsLetter('u') && OnEntry()) ArchiveCommand();
  if (KeyIsLetter('i')) HelperSettingsDialog();
  if (KeyIsLetter('d')) DeleteCommand();
  if (KeyIsLetter('k') && NotParent()) CopyCommand();
  if (KeyIsLetter('v') && NotParent()) MoveCommand();
  if (KeyIsLetter('p')) {
    if (state.clipboardMode == 0) PasteCopy(); else PasteMove();
  }
  if (KeyIsLetter('a') && OnEntry()) ChangeAttributes();
  if (KeyIsLetter('m')) MakeFolderCommand();
  if (KeyIsLetter('f')) MakeFileCommand();
  if (KeyIsLetter('l')) VolumeLabelCommand();
  if (KeyIsLetter('g') && IsFolderLine(state.currentLine)) FolderTotals();
  // A z played back from the queue is the viewer's search key that found a
  // folder where it expected the next file; it opens no prompt.
  if (KeyIsLetter('z') && !state.keyFromQueue) JumpToName();
  if (state.currentKey == KEY_BACKSPACE && !AtDriveRoot()) LeaveFolder();
  if (state.currentKey == KEY_TAB && state.splitScreen == 1) SwitchHalves();
  if (state.currentKey == "/") ToggleSplit();
  if (state.currentKey == KEY_CTRL_O) ShellCommand();
}

// The keys of the commands that change, copy, move or open entries.
bool CommandOnEntries() {
  if (state.currentKey == "=") return true;
  for (char letter : std::string("DRKVATNEU")) {
    if (KeyIsLetter(letter)) return true;
  }
  return false;
}

// The keys that act on the entry under the cursor or on the selection.
bool ActsOnEntries() { return CommandOnEntries() || state.currentKey == KEY_ENTER || KeyIsLetter('g'); }

bool EndsTheLoop() { return state.currentKey == KEY_ESC || KeyIsLetter('x'); }

}  // namespace

void ForgetEntryUnderCursor() {
  state.currentLine = "";
  state.currentIdentity = FileIdentity();
}

bool FollowConsoleSize() {
  if (!TakeTerminalResize()) return false;
  state.lastBodyRow = GetConsoleRows() - 1;
  return true;
}

namespace {

// The folder's listing, just made whole with every entry, shows none that
// a killed copy may have left: reading the folder again for them (as long
// as its listing at a million entries) would only find what the listing
// found. A scratch file made since belongs to a copy that runs.
bool ListedWithoutScratchFiles(const std::string& folder) {
  const ListingRecord& listing = state.listing;
  if (!listing.made || listing.incomplete || listing.hiddenShown != 1 || listing.path != folder) return false;
  for (std::size_t i = 0; i < listing.entries.Count(); ++i) {
    if (MayBeLeftScratchFile(listing.entries.Stored(i))) return false;
  }
  return true;
}

}  // namespace

// What reads a whole folder but the drawing does not need waits until the
// panel has reached the screen and the keys typed on it are served: the
// watch of the files the folder's links lead to, and once, what killed
// copies left while they wrote a file in the folders this copy started with
// (a removal the watch reports is drawn by the next pass). In a folder of
// 100,000 entries each read takes some 20 ms, which the first keys after
// the first screen waited for. A link's file changed meanwhile counts as
// written to once its watch begins.
void WorkAfterTheScreen() {
  constexpr int QUIET_MILLISECONDS = 50;  // no key for this long: the user reads the screen
  bool sweep = !state.scratchSweepFolder.empty();
  if (!sweep && !FolderLinksDue()) return;
  if (KeyWaitingWithin(QUIET_MILLISECONDS)) return;
  WatchFoldersLinks();
  if (!sweep) return;
  RemoveLeftScratchFiles(GetEnv("temp"));
  if (!ListedWithoutScratchFiles(state.scratchSweepFolder)) RemoveLeftScratchFiles(state.scratchSweepFolder);
  state.scratchSweepFolder.clear();
}

void ReadKey() {
  state.keyFromQueue = state.queuedKeyCount != 0;
  if (state.queuedKeyCount == 0) state.currentKey = WaitKeyFollowingFolders();
  state.shiftHeld = IsShiftDown();
  if (state.queuedKeyCount == 0) return;
  // A marker the drawing did not take (cursor below the last entry) is
  // dropped here, and no count ever reaches past the queue.
  if (state.queuedKeyCount >= 101) state.queuedKeyCount -= 100;
  if (state.queuedKeyCount > KEY_QUEUE_SIZE) state.queuedKeyCount = KEY_QUEUE_SIZE;
  if (state.queuedKeyCount < 0) {
    state.queuedKeyCount = 0;
    state.keyFromQueue = false;
    state.currentKey = WaitKeyOrMouse();
    return;
  }
  --state.queuedKeyCount;
  state.currentKey = state.keyQueue[state.queuedKeyCount];
}

void MainLoop() {
  ExpectWatchEvents();  // whatever came while the loop did not run is read at the first look
  for (;;) {
    if (FollowConsoleSize()) RedrawBothHalves();
    KeepCursorInWindow();
    // The viewer queues a single digit to switch files; the panel would only flash.
    bool skipRedraw = state.queuedKeyCount == 1 && IsSlotDigit(state.keyQueue[0]);
    // A new width (the terminal's, or 'c') leaves the other half blank.
    if (!skipRedraw && UsePanelWidth()) RedrawBothHalves();
    LeaveVanishedFolder();
    // What the listing's making reported stands on the header row until
    // the next key, as a command's message does: Escape only removes it.
    bool reportShown = false;
    if (!skipRedraw) {
      DrawPanel();
      NoteDrawing(DrawingChangeAsked());
      reportShown = state.listing.errorIsNew && !state.listing.incomplete;
    }
    SetColors(7, 1);
    MoveCursor(2, 1);
    WorkAfterTheScreen();
    ReadKey();
    if (reportShown && state.currentKey == KEY_ESC && !state.keyFromQueue) state.currentKey.clear();
    if (state.currentKey.size() == 2) {
      HandleExtendedKey();
    } else if (state.currentKey.size() == 1) {
      // A key typed before a change was drawn, or just after, acts only on
      // what the user saw.
      if (KeyCameAfterChange() && ActsOnEntries() && !ShownEntriesUnchanged()) {
        state.currentKey.clear();
      } else if (CommandOnEntries() && !ChangeSeenLongEnough()) {
        state.currentKey.clear();
      } else {
        HandleCharacterKey();
      }
    }
    SetCursorVisible(false);
    if (EndsTheLoop()) return;
  }
}
