// Internal to start and the external programs (builtin_external.cpp and
// its _posix / _win32 halves): what the portable half asks of the
// system's half. A program always runs from an argument list, never
// through a shell, so nothing in a name can become an option, a
// redirection or a second command.
//
//     std::vector<Word> args = ...;                       // the words after the name
//     std::vector<std::string> command = ProgramCommand("7za.exe", args);
//     if (command.empty()) NotRecognised("7za.exe");
//     else RunProgram(command, "", &output, "7za.exe");  // {"/usr/bin/7za", ...} on Linux
#pragma once

#include <string>
#include <vector>

#include "platform/interp/interp.h"

// The exit code of a program that could not be started, as the command
// prompt gives it.
constexpr int NOT_FOUND_STATUS = 9009;

// The portable half.
// Words between separators; with ' ' split at blanks and tabs (a command in
// a variable), double quotes grouping a word with its blanks, as in a helper
// line.
std::vector<std::string> SplitWords(const std::string& text, char separator);
// ASCII lower case, for program names and switches.
std::string LowerAscii(std::string text);
// A name with a folder part (a drive, a separator, "." or "..") names one
// file only, never one found on PATH: a mistyped or removed tool must not
// stand for another program of the same name.
bool HasFolderPart(const std::string& written);
// The file a name with a folder part stands for: the first of its
// candidates (ProgramCandidates) that exists through the drives and may be
// run; "" when none does. A share on another machine is never run from.
std::string ProgramAtPath(const std::string& written);
// The interpreter's message for a program it cannot start.
void NotRecognised(const std::string& written);

// The system's half.
// The names a written program name with a folder part may stand for, in
// the order tried (on Linux also without ".exe", on Windows with the
// extensions of PATHEXT that start a program).
std::vector<std::string> ProgramCandidates(const std::string& written);
// True for a file (not a folder) at a system path that this system starts
// as a program.
bool IsRunnableFile(const std::string& systemPath);
// The command for a program name as the program wrote it: the program's
// system path first, words of its own after it (an editor's options from a
// variable). A name with a folder part is that file only (ProgramAtPath);
// a bare name is looked up on PATH, never in the folder shown. Empty when
// nothing fits. It may change args (a stand-in lister's listing command).
std::vector<std::string> ProgramCommand(const std::string& written, std::vector<Word>& args);
// A system path as it is handed to a program: the system's plain form
// where that names the entry, else one that cannot name another.
std::string ProgramPathForm(const std::string& systemPath);
// Runs argv (argv[0] a system path) in the current folder and waits for its
// end; its exit code. input, when not empty, is its standard input. With
// captured null the program has the console (handed over while it runs);
// otherwise its standard output is appended there, in the program's code
// page, and its error lines go to the console as they come. shownName is
// the name a failure to start it names.
int RunProgram(const std::vector<std::string>& argv, const std::string& input, std::string* captured,
               const std::string& shownName);
// Opens an existing entry (a system path) the way the desktop opens it, as
// start does; with wait, until the program that opened it ended.
int OpenEntry(const std::string& systemPath, bool wait);
