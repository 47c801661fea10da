#include "panel/sameentry.h"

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

// An entry as the screen showed it: its name and identity.
struct ShownEntry {
  std::string name;
  FileIdentity identity;
  bool operator==(const ShownEntry& other) const {
    return name == other.name && SameIdentity(identity, other.identity);
  }
};

// The entry under the cursor and the selected entries, in listing order.
std::vector<ShownEntry> ShownEntries() {
  std::vector<ShownEntry> shown;
  shown.push_back({EntryName(state.currentLine), state.currentIdentity});
  std::int64_t lines = CountListingLines();
  for (std::int64_t n = 1; n < MAX_SELECTION && n <= lines; ++n) {
    if (!state.selectionFlags[n]) continue;
    ListedEntry entry;
    if (ListedEntryOf(n, entry) && IsNamedEntry(entry.shown)) shown.push_back({entry.shown, entry.identity});
  }
  return shown;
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
  std::int64_t lines = CountListingLines();
  for (std::int64_t n = 1; n < MAX_SELECTION && n <= lines; ++n) {
    if (!state.selectionFlags[n]) continue;
    ListedEntry entry;
    if (!ListedEntryOf(n, entry) || !IsNamedEntry(entry.shown)) continue;
    if (!StillThere(state.currentPath + entry.shown, entry.identity)) {
      SayEntryGone();
      return false;
    }
  }
  return true;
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
  std::int64_t lines = CountListingLines();
  for (std::int64_t n = 1; n < MAX_SELECTION && n <= lines; ++n) {
    if (!state.selectionFlags[n]) continue;
    ListedEntry entry;
    if (ListedEntryOf(n, entry) && IsNamedEntry(entry.shown)) state.clipboardIdentities.push_back(entry.identity);
  }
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
  if (ShownEntries() == noted) return true;
  PutText("\a");
  SayOnHeader(FOLDER_CHANGED_TEXT);
  return false;
}
