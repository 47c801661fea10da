// Internal to src/platform: what the interpreter's evaluator and its built-in
// commands share. A built-in is called like a small main: its words (quotes
// removed, %temp% expanded, each remembering whether it was quoted, so that
// a quoted "/s" is a name and never a switch), the text on its standard
// input (a pipe or "<" file, else empty) and a string for its standard
// output. Error output goes straight to the console with InterpError.
//
//     int BuiltinMd(const std::vector<Word>& args, const std::string& input,
//                   std::string& out);
#pragma once

#include <string>
#include <vector>

struct Word {
  std::string text;
  bool quoted;
};

using Builtin = int (*)(const std::vector<Word>& args, const std::string& input, std::string& out);

// Writes one message line to the console at the cursor (line break added).
void InterpError(const std::string& message);
// True while a built-in runs whose standard input is redirected ("<") or
// piped: its questions then read their answers from that input; otherwise
// they are asked on the console and answered on the keyboard.
bool CommandInputGiven();
// Writes question on the console at the cursor (whatever standard output
// goes to) and takes one key as the answer: one of letters (lower case, a
// key of either case), shown at once; any other key rings and is not
// taken; false when Escape ends it. zavro-cmd asks on its standard streams
// instead and reads a line, and its end of input is an Escape. Where the
// program has set a place for questions (AskQuestionsIn), it is asked
// there, name being the path in the question that is cut in its middle
// when it does not fit.
bool ConsoleAnswer(const std::string& question, const std::string& letters, std::string& answer,
                   const std::string& name = "");
// The place AskQuestionsIn set; false while questions come at the cursor.
bool QuestionPlace(int& row, int& column, int& width, int& background);
// A built-in with much output (dir of a big folder) hands what it has so
// far to its redirection now and then, and out is empty again; output bound
// for a pipe or the console stays in out.
void FlushRedirectedOutput(std::string& out);
// For a front end without a screen (zavro-cmd): what would go to the
// console goes to stdout, as UTF-8, and messages to stderr.
void InterpUseStandardStreams(bool on);
// True when ZAVRO_LANG=en asks for English output instead of Dutch.
bool EnglishOutput();
// Picks the Dutch or the English text.
inline const char* Say(const char* dutch, const char* english) {
  return EnglishOutput() ? english : dutch;
}

// The one switch parser: splits args into switches ("/s", "/-y", glued
// "/b/o-d" as two) and names (everything else, and every quoted word).
struct Switches {
  std::vector<std::string> switches;  // lower case, without the "/"
  std::vector<std::string> names;
};
Switches ParseSwitches(const std::vector<Word>& args);
bool HasSwitch(const Switches& parsed, const std::string& name);

// The built-in commands.
int BuiltinDir(const std::vector<Word>& args, const std::string& input, std::string& out);
int BuiltinFind(const std::vector<Word>& args, const std::string& input, std::string& out);
int BuiltinCopy(const std::vector<Word>& args, const std::string& input, std::string& out);
int BuiltinXcopy(const std::vector<Word>& args, const std::string& input, std::string& out);
int BuiltinMove(const std::vector<Word>& args, const std::string& input, std::string& out);
int BuiltinRd(const std::vector<Word>& args, const std::string& input, std::string& out);
int BuiltinMd(const std::vector<Word>& args, const std::string& input, std::string& out);
int BuiltinAttrib(const std::vector<Word>& args, const std::string& input, std::string& out);
int BuiltinLabel(const std::vector<Word>& args, const std::string& input, std::string& out);
int BuiltinChkdsk(const std::vector<Word>& args, const std::string& input, std::string& out);
int BuiltinStart(const std::vector<Word>& args, const std::string& input, std::string& out);
// Any other first word: a program found on PATH (Windows names mapped to
// their POSIX counterparts). With capturedOutput null its output goes to the
// terminal, which is handed over while it runs; otherwise its standard
// output is collected there (a redirection or a pipe follows). Waits for
// its end.
int RunExternal(const std::vector<Word>& argv, const std::string& input, std::string* capturedOutput);
// $SHELL (else /bin/sh) with the terminal, in the current folder, to its end.
void RunInteractiveShell();
