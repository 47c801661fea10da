// The questions of the file built-ins: answered from standard input when it
// is redirected or piped, else on the console from the keyboard.
#include "platform/interp/questions.h"

#include "platform/interp/command.h"
#include "platform/interp/interp.h"
#include "platform/interp/progress.h"

Answers QuestionsFrom(const std::string& input) { return Answers{input, 0, !CommandInputGiven()}; }

std::string NextAnswer(Answers& answers) {
  const std::string& text = answers.text;
  if (answers.position >= text.size()) return "";
  std::size_t end = text.find('\n', answers.position);
  if (end == std::string::npos) end = text.size();
  std::string line = text.substr(answers.position, end - answers.position);
  answers.position = end + 1;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

bool InputLeft(const Answers& answers) { return answers.position < answers.text.size(); }

namespace {

// Within a group of command lines, whether "Alle" has been answered.
bool grouped = false;
bool groupAll = false;

char FirstLetter(const std::string& answer) {
  std::size_t at = answer.find_first_not_of(" \t");
  if (at == std::string::npos) return 0;
  char c = answer[at];
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool Ask(Answers& answers, std::string& out, const std::string& question, const std::string& letters,
         std::string& answer, const std::string& name) {
  if (answers.keyboard) return ConsoleAnswer(question, letters, answer, name);
  out += question;
  bool more = InputLeft(answers);
  answer = NextAnswer(answers);
  out += "\r\n";
  return more;
}

bool AskOverwrite(Answers& answers, std::string& out, const std::string& shownTarget, bool& all) {
  std::string question =
      Say("Overschrijven van ", "Overwrite ") + shownTarget + Say("? (Ja/Nee/Alle): ", "? (Yes/No/All): ");
  if (grouped && groupAll) {
    all = true;
    return true;
  }
  std::string answer;
  // Both languages' yes and the all of either.
  while (Ask(answers, out, question, "jyna", answer, shownTarget)) {
    // Both languages' yes: the program looks for "j" and "y" alike.
    char letter = FirstLetter(answer);
    if (letter == 'j' || letter == 'y') return true;
    if (letter == 'a') {
      all = true;
      groupAll = grouped;
      return true;
    }
    if (letter == 'n' || letter == 0) return false;
  }
  return false;
}

bool AskYesNo(Answers& answers, std::string& out, const std::string& question) {
  char yes = EnglishOutput() ? 'y' : 'j';
  for (;;) {
    out += question;
    bool more = InputLeft(answers);
    char answer = FirstLetter(NextAnswer(answers));
    out += "\r\n";
    if (answer == yes) return true;
    if (answer == 'n' || !more) return false;
  }
}

void BeginCommandGroup() {
  SetWorkGroup(true);
  grouped = true;
  groupAll = false;
}

void EndCommandGroup() {
  SetWorkGroup(false);
  grouped = false;
  groupAll = false;
}
