// 'v' and 'p' in move mode: the entry under the cursor or the selection goes
// on the clipboard or to a typed destination; 'p' moves the clipboard into
// the folder shown.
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

// A destination folder that is not there, in the interpreter's words.
constexpr const char* DESTINATION_MISSING = "Het systeem kan het opgegeven pad niet vinden.";

void MoveEntry(const std::string& source, const std::string& destination) {
  RunKeepingMessage("move " + Quoted(source) + " " + Quoted(destination) + ">nul");
}

void DrawMoveDialog(bool selection, const std::string& name, bool folder) {
  DrawBox(6, 18, 7, 68, 2);
  PutAt(8, 10, selection ? "Selectie" : CutToColumns(name, 62), 2);
  PutAt(10, 10, "verplaatsen.", 2);
  PutAt(12, 10, "(1) Clipboard. Manoevreer zelf naar de juiste map en doe 'p'.", 2);
  PutAt(14, 10,
        selection || folder ? "(2) Vul hier map of pad in van de bestemming:"
                            : "(2) Vul hier map, pad en/of naam in van de bestemming:",
        2);
}

void MoveSingle(const KeyCode& choice, const std::string& name, bool folder) {
  if (choice == "1") {
    state.clipboard = (folder ? FOLDER_PREFIX : "") + state.currentPath + name;
    KeepCursorIdentityForClipboard();
    return;
  }
  std::string answer = ReadDestination();
  if (answer.empty() || !CursorEntryUnchanged()) return;
  // A folder only goes into a folder that is there: 'v' never renames one,
  // and says so.
  if (folder && !ProbeExists(answer)) {
    KeepMessage(DESTINATION_MISSING);
    return;
  }
  MoveEntry(name, answer);
}

void MoveSelection(const KeyCode& choice) {
  CollectSelection();
  KeepSelectionIdentitiesForClipboard();
  if (choice == "2") {
    std::string answer = ReadDestination();
    if (answer.empty()) {
      // The selection stays, so that the move can be tried again.
      state.clipboard.clear();
      return;
    }
    bool there = ProbeExists(answer);
    if (!there) KeepMessage(DESTINATION_MISSING);
    if (there && SelectionUnchanged()) {
      bool single = false;
      CommandGroup group;
      for (const ClipboardEntry& entry : ClipboardEntries(single)) MoveEntry(entry.path, answer);
    }
  }
  ClearSelectionFlags();
}

}  // namespace

bool ProbeExists(const std::string& destination) {
  // What an earlier probe left must never answer this one, and this one's
  // answer goes at once.
  std::string probe = SlotFilePath(PATH_PROBE_TAIL);
  RemoveFile(probe);
  RemoveAtAnyEnd(probe, FileIdentity());
  RunCommand("if exist " + Quoted(destination) + " echo Jaja>" + SlotFileInCommand(PATH_PROBE_TAIL));
  TextFile* answer = OpenTextRead(probe);
  std::string line;
  bool exists = answer && ReadTextLine(answer, line) && line == "Jaja";
  if (answer) CloseText(answer);
  RemoveFile(probe);
  NoLongerRemoveAtEnd(probe);
  return exists;
}

void MoveCommand() {
  ForgetCommandMessage();
  bool selection = FindFirstSelected() >= 0;
  std::string name = EntryName(state.currentLine);
  if (!selection && (name.empty() || name == "..")) return;
  if (selection ? !SelectionUnchanged() : !CursorEntryUnchanged()) return;
  state.clipboardMode = 1;
  bool folder = IsFolderLine(state.currentLine);
  DrawMoveDialog(selection, name, folder);
  KeyCode choice = WaitKey();
  if (choice == "1" || choice == "2") {
    // The interpreter's questions come in the dialog's last two rows.
    QuestionsInDialog questions;
    if (selection) {
      MoveSelection(choice);
    } else {
      MoveSingle(choice, name, folder);
    }
  }
  // Only a dialog left with Escape has both halves listed again.
  if (choice == KEY_ESC) QueueBothHalves();
  state.currentKey = KeyCode(1, ' ');
  ShowCommandMessage();
}

void PasteMove() {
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
  // Entries moved into the folder they are in stay where they are.
  if (!entries.empty() && entries[0].folderPath != state.currentPath) {
    FollowNameAtNextListing(entries[0].name);
    CommandGroup group;
    for (const ClipboardEntry& entry : entries) MoveEntry(entry.path, state.currentPath);
  }
  state.currentKey = KeyCode(1, ' ');
  state.clipboard.clear();
  state.clipboardIdentities.clear();
  ShowCommandMessage();
}
