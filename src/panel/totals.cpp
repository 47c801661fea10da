#include "panel/totals.h"

#include <string>

#include "app/state.h"
#include "app/tempfiles.h"
#include "panel/listing.h"
#include "panel/sameentry.h"
#include "platform/interp/command.h"
#include "platform/console/console.h"
#include "platform/files/files.h"

bool IsTotalsLine(const std::string& line) {
  std::size_t first = line.find_first_not_of(' ');
  return first != 0 && first != std::string::npos && line[first] >= '0' && line[first] <= '9';
}

void FolderTotals() {
  std::string name = EntryName(state.currentLine);
  if (name.empty() || (name != ".." && !CursorEntryUnchanged())) return;
  // Messages of the interpreter land on the header row, which the next pass redraws.
  MoveCursor(1, 1);
  SetColors(11, 5);
  // One walk: the count lines of both languages hold a "(" ("bestand(en)",
  // "File(s)"), and the last file count line of dir /s is the total of the
  // whole tree. An entry line that find kept because its name holds one is
  // no count line and is passed over, as are the folder counts.
  // Folders it cannot read are counted, not said one by one over the panel.
  HoldMessages(true);
  RunCommand("dir /s/a \"" + name + "\"|find \"(\">" + SlotFileInCommand(TOTALS_TAIL));
  HoldMessages(false);

  // A count the user stopped has no total; its message stands there.
  const CommandReport& report = LastCommandReport();
  bool stopped = report.stopped;
  int unread = report.messageCount - (stopped ? 1 : 0);
  std::string line, total;
  TextFile* totals = stopped ? nullptr : OpenTextRead(SlotFilePath(TOTALS_TAIL));
  while (totals && ReadTextLine(totals, line)) {
    bool files = line.find("bestand(en)") != std::string::npos || line.find("File(s)") != std::string::npos;
    if (files && IsTotalsLine(line)) total = line;
  }
  if (totals) CloseText(totals);
  if (!total.empty() && unread > 0) {
    // One line: the count of what could be read, its blanks closed up to
    // leave room, and how many folders could not, in the interpreter's words.
    std::string shown;
    for (char c : total) {
      if (c != ' ' || (!shown.empty() && shown.back() != ' ')) shown.push_back(c);
    }
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    shown = " " + shown + "; " + std::to_string(unread) + (unread == 1 ? " map" : " mappen") + " niet gelezen";
    std::string reason = ": " + report.firstError;
    if (shown.size() + reason.size() <= 80) shown += reason;
    total = shown.substr(0, 80);
    total.resize(80, ' ');
  } else if (total.empty() && !stopped && unread > 0) {
    total = report.firstError.substr(0, 80);
    total.resize(80, ' ');
  }
  if (!total.empty()) {
    MoveCursor(1, 1);
    SetColors(11, 5);
    PutLine(total);
  } else if (stopped) {
    // The message replaces the figures the count showed on the header row.
    std::string message = report.lastError.substr(0, 80);
    MoveCursor(1, 1);
    SetColors(11, 5);
    PutText(message + std::string(80 - message.size(), ' '));
  }
  // The key stays for the main loop: it removes the line and acts as a
  // command; Escape only removes the line.
  WaitKeyAvailable();
  TakeEscapeIfNext();
  SetColors(7, 1);
}
