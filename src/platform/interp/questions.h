// The questions of the file built-ins (copy's and move's "Overschrijven van
// NAAM? (Ja/Nee/Alle):", xcopy's file-or-folder question, yes/no). A command
// takes its answers from its standard input when that is redirected or
// piped, else from the keyboard at the cursor.
//
//     Answers answers = QuestionsFrom(input);
//     bool all = false;
//     if (AskOverwrite(answers, out, ShownPath(landing), all)) Replace();
#pragma once

#include <cstddef>
#include <string>

// The answers a command reads to its questions. When its standard input is
// redirected or piped, they are the lines of that input (an exhausted input
// answers "", and an empty answer means No); otherwise each question is
// asked on the console at the cursor and answered on the keyboard.
struct Answers {
  const std::string& text;
  std::size_t position = 0;
  bool keyboard = false;
};
// The answers for the built-in now running, with the input it was given.
Answers QuestionsFrom(const std::string& input);
std::string NextAnswer(Answers& answers);
// True while answers are left: a question asked once more must stop when
// the input has ended.
bool InputLeft(const Answers& answers);
// Asks one question: on the console with the answer from the keyboard, or
// on standard output with the next line of the input. False when no answer
// can come (Escape, or the input ended before the question). On the
// keyboard one key answers, one of letters (lower case); a line of the
// input answers with its text. name is the path that may be cut to fit a
// dialog (ConsoleAnswer).
bool Ask(Answers& answers, std::string& out, const std::string& question, const std::string& letters,
         std::string& answer, const std::string& name = "");
// Asks whether the file shownTarget may be replaced: true for yes (J or Y),
// and sets all for "Alle"/"All"; No (N), an empty answer or Escape is false.
// Another answer is asked again.
bool AskOverwrite(Answers& answers, std::string& out, const std::string& shownTarget, bool& all);
// Asks a yes/no question (j/n in Dutch, y/n in English) on standard output;
// false when the input ends first.
bool AskYesNo(Answers& answers, std::string& out, const std::string& question);

