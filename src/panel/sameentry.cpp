#include "panel/sameentry.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/state.h"
#include "console/messages.h"
#include "fileops/fileops.h"
#include "panel/draw.h"
#include "panel/listing.h"
#include "platform/console/console.h"
#include "platform/files/files.h"
#include "platform/files/listedentries.h"

namespace {

// True when name in the folder shown is still the entry listed as kept.
bool StillThere(const std::string& path, const FileIdentity& kept) {
  FileIdentity now;
  return ReadFileIdentity(path, now) && SameIdentity(kept, now);
}

bool IsNamedEntry(const std::string& name) { return !name.empty() && name != "." && name != ".."; }

// The full paths of the clipboard's entries, in order.
std::vector<std::string> ClipboardPaths() {
  std::vector<std::string> paths;
  const std::string& clipboard = state.clipboard;
  if (clipboard.empty()) return paths;
  auto add = [&paths](std::string entry) {
    std::size_t prefix = std::strlen(FOLDER_PREFIX);
    if (entry.compare(0, prefix, FOLDER_PREFIX) == 0) entry.erase(0, prefix);
    paths.push_back(entry);
  };
  if (clipboard.find(CLIPBOARD_SEPARATOR) == std::string::npos) {
    add(clipboard);
    return paths;
  }
  std::size_t start = 0;
  for (std::size_t end; (end = clipboard.find(CLIPBOARD_SEPARATOR, start)) != std::string::npos; start = end + 1) {
    add(clipboard.substr(start, end - start));
  }
  return paths;
}

// The same entry on the screen: the same name and identity, or the same
// name where neither identity is known (a blank row, a way up not examined).
bool SameShown(const ShownEntry& a, const ShownEntry& b) {
  if (a.name != b.name) return false;
  bool aKnown = a.identity.device != 0 || a.identity.inode != 0;
  bool bKnown = b.identity.device != 0 || b.identity.inode != 0;
  return aKnown || bKnown ? SameIdentity(a.identity, b.identity) : true;
}

bool SameShown(const std::vector<ShownEntry>& a, const std::vector<ShownEntry>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!SameShown(a[i], b[i])) return false;
  }
  return true;
}

// Calls act(entry) for each selected line's named entry, in listing order.
// The flags are searched with memchr: every drawing asks for them, and a
// key must cost the marks, not the folder.
template <typename Act>
void ForEachSelectedEntry(Act act) {
  std::int64_t last = std::min<std::int64_t>(CountListingLines(), MAX_SELECTION - 1);
  const unsigned char* flags = state.selectionFlags;
  for (std::int64_t n = 1; n <= last; ++n) {
    const void* next = std::memchr(flags + n, 1, static_cast<std::size_t>(last - n + 1));
    if (!next) break;
    n = static_cast<const unsigned char*>(next) - flags;
    ListedEntry entry;
    if (ListedEntryOf(n, entry) && IsNamedEntry(entry.shown) && !act(entry)) return;
  }
}

// The entry under the cursor and the selected entries, in listing order.
std::vector<ShownEntry> ShownEntries() {
  std::vector<ShownEntry> shown;
  shown.push_back({EntryName(state.currentLine), state.currentIdentity});
  ForEachSelectedEntry([&](const ListedEntry& entry) {
    shown.push_back({entry.shown, entry.identity});
    return true;
  });
  return shown;
}

// What each window row shows: line scrollOffset + r of the listing.
std::vector<ShownEntry> RowEntries() {
  std::vector<ShownEntry> rows;
  for (int r = 1; r < state.lastBodyRow; ++r) {
    ListedEntry entry;
    bool listed = ListedEntryOf(static_cast<std::int64_t>(state.scrollOffset) + r, entry);
    rows.push_back(listed ? ShownEntry{entry.shown, entry.identity} : ShownEntry{});
  }
  return rows;
}

int ActiveHalf() { return state.halfColumnOffset == 0 ? 0 : 1; }

std::int64_t CursorLine() { return static_cast<std::int64_t>(state.cursorRow) + state.scrollOffset; }

// The entry a key would act on came by the change just drawn: the drawing
// put another entry under the cursor or changed the selection, or the
// cursor went since (a click, a movement key) to a row whose entry the
// drawing changed.
bool CameByOutsideChange() {
  const OutsideChange& change = state.outsideChange;
  if (change.actedOnChanged) return true;
  if (change.half != state.halfColumnOffset || change.path != state.currentPath) return false;
  std::int64_t line = CursorLine();
  if (line == change.cursorLine) return false;
  for (std::int64_t changed : change.changedLines) {
    if (changed == line) return true;
  }
  return false;
}

void SayFolderChanged() {
  PutText("\a");
  SayOnHeader(FOLDER_CHANGED_TEXT);
}

std::vector<ShownEntry> noted;  // what the screen showed when a key was held

}  // namespace

bool CursorEntryUnchanged() {
  std::string name = EntryName(state.currentLine);
  if (name.empty()) return false;
  if (StillThere(state.currentPath + name, state.currentIdentity)) return true;
  SayEntryGone();
  return false;
}

bool SelectionUnchanged() {
  bool same = true;
  ForEachSelectedEntry([&](const ListedEntry& entry) {
    same = StillThere(state.currentPath + entry.shown, entry.identity);
    return same;
  });
  if (!same) SayEntryGone();
  return same;
}

bool ClipboardUnchanged() {
  std::vector<std::string> paths = ClipboardPaths();
  if (paths.empty()) return true;  // nothing to paste, nothing to check
  bool same = paths.size() == state.clipboardIdentities.size();
  for (std::size_t i = 0; same && i < paths.size(); ++i) same = StillThere(paths[i], state.clipboardIdentities[i]);
  if (!same) SayEntryGone();
  return same;
}

void KeepCursorIdentityForClipboard() { state.clipboardIdentities.assign(1, state.currentIdentity); }

void KeepSelectionIdentitiesForClipboard() {
  // The same entries, in the same order, as the clipboard collects from the
  // selection.
  state.clipboardIdentities.clear();
  ForEachSelectedEntry([](const ListedEntry& entry) {
    state.clipboardIdentities.push_back(entry.identity);
    return true;
  });
}

void KeepClipboardIdentitiesFromDisk() {
  state.clipboardIdentities.clear();
  for (const std::string& path : ClipboardPaths()) {
    FileIdentity identity;
    ReadFileIdentity(path, identity);
    state.clipboardIdentities.push_back(identity);
  }
}

void SayEntryGone() {
  // Listed again, whatever the folder's watch has seen.
  state.listing.made = false;
  SayOnHeader(ENTRY_GONE_TEXT);
}

void NoteShownEntries() { noted = ShownEntries(); }

bool ShownEntriesUnchanged() {
  if (SameShown(ShownEntries(), noted)) return true;
  SayFolderChanged();
  return false;
}

void NoteDrawing(bool fromOutside) {
  HalfShown& last = state.shown[ActiveHalf()];
  std::vector<ShownEntry> actedOn = ShownEntries();
  std::vector<ShownEntry> rows = RowEntries();
  if (fromOutside && last.drawn) {
    OutsideChange change{ClockMilliseconds(), state.halfColumnOffset, state.currentPath,
                         !SameShown(actedOn, last.actedOn), {}, CursorLine()};
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (r >= last.rows.size() || !SameShown(rows[r], last.rows[r])) {
        change.changedLines.push_back(static_cast<std::int64_t>(state.scrollOffset) + 1 + static_cast<std::int64_t>(r));
      }
    }
    // A drawing that changed nothing a key acts on leaves the last change's time.
    if (change.actedOnChanged || !change.changedLines.empty()) state.outsideChange = std::move(change);
  }
  last = {true, std::move(actedOn), std::move(rows)};
}

bool ChangeSeenLongEnough() {
  if (ClockMilliseconds() - state.outsideChange.drawnAt >= CHANGE_SEEN_MILLISECONDS) return true;
  if (!CameByOutsideChange()) return true;
  SayFolderChanged();
  return false;
}
