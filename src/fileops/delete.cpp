// 'd': one question in a red box, then the entry under the cursor or every
// selected entry goes. Files are removed by the program, folders with their
// whole tree by the interpreter's rd.
#include <string>

#include "app/state.h"
#include "fileops/common.h"
#include "fileops/fileops.h"
#include "panel/listing.h"
#include "panel/sameentry.h"
#include "panel/split.h"
#include "platform/interp/command.h"
#include "platform/console/console.h"
#include "platform/console/textcolumns.h"
#include "platform/files/files.h"

namespace {

constexpr int READ_ONLY = 1;

// The column where a name of length characters (at most 60) starts so that
// it stands centred in the box: 11 + (60 - length) / 2, a half going to the
// even neighbour (a name of 9 starts in column 37, one of 11 in column 35).
int CentredColumn(int length) {
  int twice = 60 - length;
  int half = twice / 2;
  if (twice % 2 != 0 && half % 2 != 0) ++half;
  return 11 + half;
}

// With ZAVRO_TRASH=1 entries go to the user's trash instead; the trash an
// entry went to, for the header.
bool TrashWanted() { return GetEnv("ZAVRO_TRASH") == "1"; }
std::string trashUsed;

void DeleteEntry(const std::string& name, bool folder) {
  if (name.empty() || name == "." || name == "..") return;
  // A read-only file stays in the trash's way too, as it does a removal's,
  // so that the setting never changes which entries go.
  int attributes = folder ? -1 : FindEntryAttributes(name);
  if (TrashWanted() && !(attributes >= 0 && (attributes & READ_ONLY) != 0)) {
    std::string trash;
    if (MoveToTrash(name, trash)) {
      trashUsed = trash;
    } else if (FindEntryAttributes(name) >= 0 || FileExists(name)) {
      KeepMessage(name + " - kan niet naar de prullenbak; niets gewist.");
    }
    return;
  }
  if (folder) {
    RunKeepingMessage("rd /s /q " + Quoted(name));
  } else {
    // A read-only file stays, as the system refuses to delete it, and so
    // does one the program cannot name ("nul"): either says so. An entry
    // that is gone (-1) is passed over.
    bool refused = attributes >= 0 && (attributes & READ_ONLY) != 0;
    if (!refused && attributes >= 0) refused = !RemoveFile(name);
    if (!refused && attributes < 0 && FileExists(name)) refused = true;
    if (refused) KeepMessage("Toegang geweigerd.");
  }
}

}  // namespace

void DeleteCommand() {
  ForgetCommandMessage();
  bool selection = FindFirstSelected() >= 0;
  std::string name = EntryName(state.currentLine);
  if (!selection && name.empty()) return;
  if (selection ? !SelectionUnchanged() : !CursorEntryUnchanged()) return;
  DrawBox(6, 12, 7, 68, 4);
  if (selection) {
    PutAt(8, 36, "Selectie", 4);
  } else {
    std::string shown = CutToColumns(name, 60);
    PutAt(8, CentredColumn(TextColumns(shown)), shown, 4);
  }
  PutAt(10, 34, "wissen? (j/n)", 4);
  trashUsed.clear();
  KeyCode answer = WaitKey();
  // What was asked about is still what goes, or nothing does.
  if ((answer == "j" || answer == "J") && (selection ? SelectionUnchanged() : CursorEntryUnchanged())) {
    // rd's messages come inside the box, below the figures of long work,
    // which stand where the question stood.
    SetColors(15, 4);
    MoveCursor(11, 9);
    QuestionsInBox messages(11, 9, 64, 4);
    ProgressInBox progress(10, 9, 64, 4);
    if (selection) {
      // A removal the user stopped ends the whole selection's: what it has
      // not reached stays.
      for (const std::string& line : SelectedListingLines()) {
        DeleteEntry(EntryName(line), IsFolderLine(line));
        if (LastCommandReport().stopped) break;
      }
      ClearSelectionFlags();
    } else {
      DeleteEntry(name, IsFolderLine(state.currentLine));
    }
  }
  state.currentKey = KeyCode(2, ' ');
  QueueBothHalves();
  if (!trashUsed.empty()) KeepMessage("Naar de prullenbak: " + trashUsed);
  ShowCommandMessage();
}
