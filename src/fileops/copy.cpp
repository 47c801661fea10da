// 'k' and 'p' in copy mode: the entry under the cursor or the selection goes
// on the clipboard, beside itself with the copy mark, or to a typed
// destination; 'p' copies the clipboard into the folder shown.
#include <string>
#include <vector>

#include "app/state.h"
#include "app/tempfiles.h"
#include "fileops/common.h"
#include "fileops/fileops.h"
#include "panel/drivepath.h"
#include "panel/listing.h"
#include "panel/sameentry.h"
#include "panel/split.h"
#include "platform/interp/command.h"
#include "platform/console/console.h"
#include "platform/console/textcolumns.h"
#include "platform/files/files.h"

namespace {

void CopyFile(const std::string& source, const std::string& destination) {
  RunKeepingMessage("copy " + Quoted(source) + " " + Quoted(destination) + ">nul");
}

// A folder with its whole tree, hidden files and attributes included. Onto
// a folder that is there already the tree is merged, and each file it would
// replace is asked about, as a copied file is.
void CopyTree(const std::string& source, const std::string& destination) {
  RunKeepingMessage("xcopy " + Quoted(source) + " " + Quoted(destination) + " /e /i /q /h /r /k>nul");
}

void CopyEntry(bool folder, const std::string& source, const std::string& destination) {
  if (folder) {
    CopyTree(source, destination);
  } else {
    CopyFile(source, destination);
  }
}

bool IsBareDrive(const std::string& path) { return path.size() == 2 && path[1] == ':'; }

// path + "\" + name, without doubling a "\" the path ends in.
std::string Inside(const std::string& path, const std::string& name) {
  return path.empty() || path.back() != '\\' ? path + "\\" + name : path + name;
}

void DrawCopyDialog(bool selection, const std::string& name) {
  DrawBox(6, 18, 7, 68, 2);
  PutAt(8, 10,
        selection ? std::string("Selectie kopi\x89ren naar:")
                  : CutToColumns(name, 46) + (TextColumns(name) > 46 ? "~" : "") + "  kopi\x89ren naar:",
        2);
  PutAt(10, 10, "(1) Clipboard. Manoeuvreer naar bestemming en doe 'p'.", 2);
  PutAt(12, 10, "(2) Standaardnaam, (Kopie) erachter.", 2);
  PutAt(14, 10,
        selection ? "(3) Vul hier een pad of map in van de bestemming:"
                  : "(3) Vul hier een pad, map en/of naam in van de bestemming:",
        2);
}

// Messages and questions of the interpreter come inside the dialog.
void PlaceCursorForCommands() {
  SetColors(15, 2);
  MoveCursor(16, 10);
}

void CopySingle(const KeyCode& choice, const std::string& name, bool folder) {
  if (choice == "1") {
    state.clipboard = (folder ? FOLDER_PREFIX : "") + state.currentPath + name;
    KeepCursorIdentityForClipboard();
  } else if (choice == "2") {
    if (!CursorEntryUnchanged()) return;
    PlaceCursorForCommands();
    CopyEntry(folder, name, AddCopyMark(name));
  } else {
    std::string answer = ReadDestination();
    if (answer == "..") answer = ParentFolderOf(state.currentPath);
    if (answer.empty() || !CursorEntryUnchanged()) return;
    if (!folder) {
      CopyFile(name, answer);
      return;
    }
    // A drive or a path from a root names the folder the copy goes into.
    if (answer.size() > 1 && answer[0] == '\\') answer = Inside(answer, name);
    if (answer.size() > 1 && answer[1] == ':') answer = Inside(answer, name);
    if (answer == "\\") {
      answer = "\\" + name;
    } else if (ProbeFolder(answer)) {
      // An existing folder takes the copy under its own name.
      answer = Inside(answer, name);
    }
    CopyTree(name, answer);
  }
}

// The typed destination of a selection, as a folder path without its final
// "\"; false when it names no existing folder.
bool ReadSelectionDestination(std::string& destination) {
  destination = ReadDestination();
  if (!destination.empty() && destination.back() == '\\') destination.pop_back();
  if (destination.empty()) return false;
  // Relative names and paths are taken from the folder shown; paths from a
  // root and drive paths stay.
  bool hasSeparator = destination.find('\\') != std::string::npos;
  if (!hasSeparator && destination != ".." && !IsBareDrive(destination)) destination.insert(0, state.currentPath);
  hasSeparator = destination.find('\\') != std::string::npos;
  if (destination[0] != '\\' && hasSeparator && destination[1] != ':') destination.insert(0, state.currentPath);
  // A bare drive means its root; a root named otherwise lists no "." and is
  // not taken.
  if (!IsBareDrive(destination) && !ProbeFolder(destination)) return false;
  if (destination == "..") {
    // The folder above the one shown, without its final "\"; a root keeps its own.
    destination = ParentFolderOf(state.currentPath);
    if (destination.size() > 3) destination.pop_back();
  }
  return true;
}

void CopySelection(const KeyCode& choice) {
  if (choice == "1") {
    CollectSelection();
    KeepSelectionIdentitiesForClipboard();
  } else if (choice == "2") {
    if (!SelectionUnchanged()) return;
    CollectSelection();
    bool single = false;
    std::vector<ClipboardEntry> sources = ClipboardEntries(single);
    // What stays on the clipboard is the copies made.
    CollectSelectionMarked();
    PlaceCursorForCommands();
    CommandGroup group;
    for (const ClipboardEntry& source : sources) {
      CopyEntry(source.folder, source.path, source.folderPath + AddCopyMark(source.name));
    }
    KeepClipboardIdentitiesFromDisk();
  } else {
    CollectSelection();
    KeepSelectionIdentitiesForClipboard();
    std::string destination;
    if (!ReadSelectionDestination(destination)) {
      // The selection stays, so that another destination can be tried.
      state.clipboard.clear();
      return;
    }
    if (!SelectionUnchanged()) return;
    bool single = false;
    CommandGroup group;
    for (const ClipboardEntry& entry : ClipboardEntries(single)) {
      if (entry.folder) {
        CopyTree(entry.path, Inside(destination, entry.name));
      } else {
        CopyFile(entry.path, Inside(destination, ""));
      }
    }
  }
  ClearSelectionFlags();
}

}  // namespace

bool ProbeFolder(const std::string& destination) {
  // A listing left by an earlier probe must never answer this one.
  RemoveFile(SlotFilePath(DESTINATION_TAIL));
  // Its "Bestand niet gevonden" is the answer, not a message for the user:
  // said in the dialog, it stood before the next question there.
  HoldMessages(true);
  RunCommand("dir " + Quoted(destination) + ">" + SlotFileInCommand(DESTINATION_TAIL));
  HoldMessages(false);
  TextFile* listing = OpenTextRead(SlotFilePath(DESTINATION_TAIL));
  std::string line;
  bool folder = false;
  while (listing && ReadTextLine(listing, line)) {
    if (line.empty() || line[0] == ' ') continue;
    folder = EntryName(line) == ".";
    break;
  }
  if (listing) CloseText(listing);
  return folder;
}

void CopyCommand() {
  ForgetCommandMessage();
  bool selection = FindFirstSelected() >= 0;
  std::string name = EntryName(state.currentLine);
  if (!selection && (name.empty() || name == "..")) return;
  if (selection ? !SelectionUnchanged() : !CursorEntryUnchanged()) return;
  state.clipboardMode = 0;
  DrawCopyDialog(selection, name);
  KeyCode choice = WaitKey();
  if (choice == "1" || choice == "2" || choice == "3") {
    // The interpreter's questions come in the dialog's last two rows.
    QuestionsInDialog questions;
    if (selection) {
      CopySelection(choice);
    } else {
      CopySingle(choice, name, IsFolderLine(state.currentLine));
    }
  }
  QueueBothHalves();
  state.currentKey = KeyCode(1, ' ');
  ShowCommandMessage();
}

void PasteCopy() {
  ForgetCommandMessage();
  // Only into the folder shown; the clipboard stays for another folder.
  if (!state.clipboard.empty() && !EnterFolderShown()) return;
  if (!ClipboardUnchanged()) {
    // What the clipboard named is no longer there to paste.
    state.clipboard.clear();
    state.clipboardIdentities.clear();
    return;
  }
  ShowBusyBox();
  // Long work shows how far it is on the box's last row.
  ProgressInBox progress(8, 29, 24, 2);
  QuestionsInBusyBox questions;
  bool single = false;
  std::vector<ClipboardEntry> entries = ClipboardEntries(single);
  // Into the folder they came from, the copies get the copy mark.
  bool sameFolder = !entries.empty() && entries[0].folderPath == state.currentPath;
  if (!entries.empty()) FollowNameAtNextListing(sameFolder ? AddCopyMark(entries[0].name) : entries[0].name);
  // An "Alle" holds for the whole clipboard.
  CommandGroup group;
  for (const ClipboardEntry& entry : entries) {
    if (sameFolder) {
      CopyEntry(entry.folder, entry.path, entry.folderPath + AddCopyMark(entry.name));
    } else if (entry.folder) {
      CopyTree(entry.path, state.currentPath + entry.name + (single ? "\\" : ""));
    } else {
      CopyFile(entry.path, single ? state.currentPath + entry.name : state.currentPath);
    }
  }
  state.currentKey = KeyCode(1, ' ');
  state.clipboard.clear();
  state.clipboardIdentities.clear();
  ShowCommandMessage();
}
