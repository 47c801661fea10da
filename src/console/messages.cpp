#include "console/messages.h"

#include "platform/command.h"
#include "platform/console.h"
#include "platform/textcolumns.h"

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
  SetColors(11, 5);
  MoveCursor(1, 1);
  PutText(FitToColumns(message, SCREEN_COLUMNS));
  // The key that dismisses the line stays for the main loop.
  WaitKeyAvailable();
}
