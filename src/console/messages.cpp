#include "console/messages.h"

#include "panel/draw.h"
#include "panel/follow.h"
#include "platform/interp/command.h"
#include "platform/console/console.h"
#include "platform/console/textcolumns.h"

namespace {

std::string commandMessage;  // the first message of the routine's command lines

}  // namespace

void ForgetCommandMessage() { commandMessage.clear(); }

void RunKeepingMessage(const std::string& line) {
  RunCommand(line);
  if (commandMessage.empty()) commandMessage = LastCommandReport().firstError;
}

void KeepMessage(const std::string& message) {
  if (commandMessage.empty()) commandMessage = message;
}

void ShowCommandMessage() {
  if (commandMessage.empty()) return;
  std::string message = commandMessage;
  commandMessage.clear();
  SayOnHeader(message);
}

void SayOnHeader(const std::string& message) {
  // The panel is listed and drawn again first: no box of the command stays
  // on the screen, and the next key acts on the entries it shows.
  DrawPanel();
  std::string shown = message;
  int width = TextColumns(shown);
  // The header row's width: 80 columns, or a wide panel's.
  int columns = GetConsoleColumns();
  if (width > columns) {
    // "name - reason": the name gives way, its start cut, so that the
    // reason shows whole; any other message keeps its start.
    std::size_t dash = shown.rfind(" - ");
    int reason = dash == std::string::npos ? 0 : TextColumns(shown.substr(dash));
    if (dash != std::string::npos && reason + 2 <= columns) {
      int kept = columns - 1 - reason;
      std::string cut(1, '~');
      cut.append(LastColumns(shown.substr(0, dash), kept)).append(shown, dash, std::string::npos);
      shown.swap(cut);
    }
  }
  SetColors(11, 5);
  MoveCursor(1, 1);
  PutText(FitToColumns(shown, columns));
  // What was typed on before the message could be read is dropped; the
  // key that dismisses the line stays for the main loop, except Escape,
  // which only removes the line.
  DiscardTypedKeys();
  DropHeldKey();
  WaitKeyAvailable();
  TakeEscapeIfNext();
}
