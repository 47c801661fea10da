// The interpreter's own texts, Dutch or English as the output language
// says: the messages for failed system calls, the usual errors, the count
// lines ("        3 bestand(en) gekopieerd.") and the switch check.
//
//     if (!KnownSwitches(parsed, {"y", "-y"})) return 1;
//     if (failed) InterpError(ShownPath(path) + " - " + ErrorText(errno));
//     out += CountLine(moved, "bestand(en) verplaatst.", "file(s) moved.");
#pragma once

#include <initializer_list>
#include <string>

#include "platform/interp/interp.h"

// False, with the message given, when a switch is not one of known.
bool KnownSwitches(const Switches& parsed, std::initializer_list<const char*> known,
                   const char* dutchMessage = "Ongeldige parameter - /",
                   const char* englishMessage = "Invalid switch - /");

// "        1 bestand(en) gekopieerd." and its relatives: the count right-aligned
// in nine columns, then the text.
std::string CountLine(int count, const char* dutchWords, const char* englishWords);

// The interpreter's words for a failed system call, by its errno (the
// Win32 file services set errno from the system's error, ErrnoFromWin32).
std::string ErrorText(int error);
// The usual messages, in the interpreter's words.
const char* FileNotFoundText();
const char* PathNotFoundText();
const char* SyntaxErrorText();
const char* BadNameText();

