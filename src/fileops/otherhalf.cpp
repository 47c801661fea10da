#include <string>

#include "app/state.h"
#include "fileops/common.h"
#include "fileops/fileops.h"
#include "panel/drivepath.h"
#include "panel/listing.h"
#include "panel/sameentry.h"
#include "panel/split.h"
#include "platform/interp/command.h"
#include "platform/console/console.h"
#include "platform/files/files.h"

namespace {

// The red box over the panel; true when the answer is "j" or "J". The
// answer is a key of its own: Escape here only closes the box.
bool ConfirmOverwrite() {
  DrawBox(5, 7, 28, 26, 4);
  PutAt(6, 28, "   Overschrijven? (j/n)   ", 4);
  KeyCode answer = WaitKey();
  SetColors(7, 1);
  return answer == "j" || answer == "J";
}

}  // namespace

void CopyToOtherHalf() {
  ForgetCommandMessage();
  std::string name = EntryName(state.currentLine);
  if (name.empty() || !CursorEntryUnchanged()) return;
  if (!OtherFolderShownThere()) {
    SayOnHeader(FOLDER_GONE_TEXT);
    return;
  }
  state.currentName = name;
  std::string source = state.currentPath + name;
  std::string destination = state.otherPath + name;
  // Any entry of that name is asked about, a folder or an unreadable file
  // too: the copy would replace or fill it. After the user's "J" the copy
  // says /y, or the interpreter would ask a second time.
  bool exists = FileExists(destination);
  if ((!exists || ConfirmOverwrite()) && CursorEntryUnchanged()) {
    // Long work shows how far it is in the question's box where it stands,
    // else on the header row.
    ProgressInBox progress(exists ? 6 : 0, 28, 26, 4);
    if (IsFolderLine(state.currentLine)) {
      // The folder with its whole tree, under its own name; copy would
      // spill its files loose into the other folder.
      RunKeepingMessage("xcopy " + Quoted(source) + " " + Quoted(destination) + " /e /i /q /h /r /k /y>nul");
    } else {
      RunKeepingMessage("copy " + Quoted(source) + " " + Quoted(state.otherPath) + (exists ? " /y" : "") + ">nul");
    }
  }
  QueueBothHalves();
  ShowCommandMessage();
}
