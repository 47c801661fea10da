#include <string>

#include "app/state.h"
#include "console/messages.h"
#include "extras/extras.h"
#include "panel/draw.h"
#include "panel/layout.h"
#include "panel/listing.h"
#include "panel/sameentry.h"
#include "platform/interp/command.h"
#include "platform/console/console.h"
#include "platform/console/keys.h"

namespace {

constexpr char LETTERS[] = "ASHR";  // archive, system, hidden, read-only: the order of the flags

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The flags stand at this column of a display line, in both layouts.
int FlagsColumn() { return state.columnShift + 18; }

}  // namespace

void ChangeAttributes() {
  std::string name = EntryName(state.currentLine);
  if (name.empty() || name == ".." || !CursorEntryUnchanged()) return;
  std::string flags = state.currentLine.size() >= static_cast<std::size_t>(FlagsColumn() + 3)
                          ? state.currentLine.substr(FlagsColumn() - 1, 4)
                          : "    ";
  int column = FlagsColumn() + (state.splitScreen == 1 ? HalfOffset(state.halfColumnOffset) : 0);
  SetColors(15, 4);
  KeyCode key;
  do {
    MoveCursor(state.cursorRow + 1, column);
    PutText(flags);
    key = WaitKey();
    for (int i = 0; i < 4; ++i) {
      if (key.size() == 1 && Upper(key[0]) == LETTERS[i]) flags[i] = flags[i] == ' ' ? LETTERS[i] : ' ';
    }
  } while (key != KEY_ESC && key != KEY_ENTER);

  // Escape applies what is shown, as Enter does: all four go, then the
  // letters left standing come back; only to the entry that was shown.
  if (!CursorEntryUnchanged()) return;
  // A change the system refuses (another user's file, a read-only disk)
  // says so on the header row until the next key.
  ForgetCommandMessage();
  std::string quoted = "\"" + name + "\"";
  RunKeepingMessage("attrib -a -s -h -r " + quoted);
  std::string settings;
  for (int i = 0; i < 4; ++i) {
    if (flags[i] == LETTERS[i]) settings += std::string("+") + static_cast<char>(LETTERS[i] | 0x20) + " ";
  }
  if (!settings.empty()) RunKeepingMessage("attrib " + settings + quoted);
  // A file system that keeps no attributes (vfat) refuses even the clearing
  // of letters that come back at once; only letters other than those shown
  // are a refusal the user must see. A dot name stays hidden whatever is
  // asked.
  std::string now = ReadAttributeFlags(name);
  if (name[0] == '.') now[2] = flags[2];
  if (now == flags) return ForgetCommandMessage();
  KeepMessage("Toegang geweigerd.");
  ShowCommandMessage();
}
