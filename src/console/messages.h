// Messages that must outlive the redraw after a command. The main loop
// redraws the whole panel after every command routine, which would cover
// what the interpreter wrote at the cursor at once; a routine keeps the
// first message of its command lines and puts it on the header row, where it
// stays until the next key, which is left for the main loop (as the folder
// totals leave theirs).
//
//     ForgetCommandMessage();                    // at the start of the routine
//     RunKeepingMessage("copy \"a.txt\" \"D:\\\">nul");
//     ShowCommandMessage();                      // at the end of the routine
#pragma once

#include <string>

void ForgetCommandMessage();
// RunCommand, keeping the interpreter's first message of the routine.
void RunKeepingMessage(const std::string& line);
// A message of the program's own kept as the interpreter's are: shown by
// ShowCommandMessage unless an earlier one of the routine was kept.
void KeepMessage(const std::string& message);
// The message kept, if any, on the header row until the next key.
void ShowCommandMessage();
// A message of the program's own on the header row, in 11 on 5, over the
// panel listed and drawn again, until the next key, which stays for the
// main loop; Escape only removes the message, and keys typed before the
// message showed are dropped. A "name - reason" wider than the row keeps
// the reason whole and the name's end, with "~" where it was cut.
void SayOnHeader(const std::string& message);
