// Runs one interpreter line on the terminal console between a drawn screen
// and a key wait, for the terminal test of programs that take the terminal
// over (editors, openers with /wait).
//
//     run-line 'notepad "C:\x.txt"'      "q" ends it afterwards
#include <string>

#include "platform/interp/command.h"
#include "platform/console/console.h"

int main(int argc, char** argv) {
  SetColors(15, 1);
  ClearScreen();
  MoveCursor(1, 1);
  PutText("before the line");
  FlushScreen();
  if (argc > 1) RunCommand(argv[1]);
  MoveCursor(2, 1);
  PutText("after the line, q ends");
  while (WaitKey() != "q") {
  }
  EndProgram(0);
}
