#include "console/messages.h"

#include "panel/draw.h"
#include "platform/command.h"
#include "platform/console.h"

namespace {

std::string commandMessage;  // the first message of the routine's command lines

}  // namespace

void ForgetCommandMessage() { commandMessage.clear(); }

void RunKeepingMessage(const std::string& line) {
  RunCommand(line);
  if (commandMessage.empty()) commandMessage = LastCommandReport().firstError;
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
  std::string shown = message.substr(0, SCREEN_COLUMNS);
  SetColors(11, 5);
  MoveCursor(1, 1);
  PutText(shown + std::string(SCREEN_COLUMNS - shown.size(), ' '));
  // The key that dismisses the line stays for the main loop.
  WaitKeyAvailable();
}
