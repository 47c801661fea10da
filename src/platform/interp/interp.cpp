// The command interpreter: a line is split into commands joined by pipes,
// each with its words and redirections, then run in turn. %NAME% is
// expanded while the line is read, and the value goes into the word as
// plain text, so nothing in it (a blank, a quote, a '>') can change what the
// line does; the same holds for everything between double quotes.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/interp/builtin_support.h"
#include "platform/interp/command.h"
#include "platform/console/console.h"
#include "platform/files/files.h"
#include "platform/interp/interp.h"
#include "platform/files/paths.h"
#include "platform/interp/progress.h"

namespace {

struct Redirection {
  char kind;  // '<', '>' or 'a' (append, ">>")
  std::string target;
};

struct Command {
  std::vector<Word> words;
  std::vector<std::size_t> wordStarts;  // where each word begins in text
  std::string text;                     // the command as written, expanded, without its redirections
  std::vector<Redirection> redirections;
};

struct Interpreter {
  bool standardStreams = false;  // zavro-cmd: console writes go to stdout and stderr
  int batchDepth = 0;
  bool inputGiven = false;       // the running built-in's input is redirected or piped
};

Interpreter interpreter;
CommandReport report;

// The redirection of the command running now, where FlushRedirectedOutput
// writes: -1 while its output goes to a pipe, a batch's caller or the
// console. A write that failed stops the rest and is reported once.
struct OutputTarget {
  int fd = -1;
  int failure = 0;  // errno of the failed write, 0 while all went well
};
OutputTarget target;

const int MAX_BATCH_DEPTH = 16;
const std::size_t MAX_ANSWER_LENGTH = 64;  // an answer is a letter; the rest is not kept

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool SameWord(const std::string& a, const char* b) { return SameNameCaseBlind(a, b); }

void SyntaxError() { InterpError(SyntaxErrorText()); }

// Reads a line into its piped commands. False on a redirection without a
// target.
bool ParseLine(const std::string& line, std::vector<Command>& commands) {
  commands.assign(1, Command());
  Word word{"", false};
  bool started = false, inQuotes = false;
  char pendingRedirection = 0;
  std::size_t wordStart = 0;

  auto finishWord = [&]() {
    if (!started) return;
    Command& command = commands.back();
    if (pendingRedirection) {
      command.redirections.push_back({pendingRedirection, word.text});
      pendingRedirection = 0;
    } else {
      command.words.push_back(word);
      command.wordStarts.push_back(wordStart);
    }
    word = Word{"", false};
    started = false;
  };
  // Text goes into the word and, unless it names a redirection target, into
  // the command's written form (which echo prints).
  auto add = [&](const std::string& text, const std::string& written) {
    Command& command = commands.back();
    if (!started) {
      started = true;
      wordStart = command.text.size();
    }
    word.text += text;
    if (!pendingRedirection) command.text += written;
  };

  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (inQuotes) {
      if (c == '"') {
        inQuotes = false;
        if (!pendingRedirection) commands.back().text += c;
      } else {
        add(std::string(1, c), std::string(1, c));
      }
      continue;
    }
    switch (c) {
      case '"':
        add("", "\"");
        word.quoted = true;
        inQuotes = true;
        break;
      case '^':
        if (i + 1 < line.size()) {
          ++i;
          add(std::string(1, line[i]), std::string(1, line[i]));
        }
        break;
      case '%': {
        std::size_t close = line.find('%', i + 1);
        if (close == std::string::npos) {
          add("%", "%");
          break;
        }
        std::string name = line.substr(i + 1, close - i - 1);
        std::string value = name.empty() ? "" : GetEnv(name);
        std::string text = value.empty() ? line.substr(i, close - i + 1) : value;
        add(text, text);
        i = close;
        break;
      }
      case '|':
        finishWord();
        if (pendingRedirection) return false;
        commands.emplace_back();
        break;
      case '>':
      case '<':
        finishWord();
        if (pendingRedirection) return false;
        pendingRedirection = c;
        if (c == '>' && i + 1 < line.size() && line[i + 1] == '>') {
          pendingRedirection = 'a';
          ++i;
        }
        break;
      case '@':
        // A leading '@' only silences the echo of a batch line.
        if (commands.back().words.empty() && !started && !pendingRedirection) break;
        add("@", "@");
        break;
      default:
        if (IsBlank(c)) {
          finishWord();
          if (!pendingRedirection && !commands.back().words.empty()) commands.back().text += c;
        } else {
          add(std::string(1, c), std::string(1, c));
        }
    }
  }
  finishWord();
  return !pendingRedirection;
}

// Console output as the program's console shows it, or plain stdout for
// zavro-cmd (code page 850 turned into UTF-8, CR LF into LF).
void WriteConsole(const std::string& text) {
  if (text.empty()) return;
  if (!interpreter.standardStreams) {
    PutText(text);
    return;
  }
  std::string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lines += text[i];
  }
  std::string utf8 = Cp850ToUtf8(lines);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fflush(stdout);
}

struct Builtin {
  const char* name;
  ::Builtin run;
};

const Builtin BUILTINS[] = {
    {"dir", BuiltinDir},       {"find", BuiltinFind},     {"copy", BuiltinCopy},
    {"xcopy", BuiltinXcopy},   {"move", BuiltinMove},     {"rd", BuiltinRd},
    {"rmdir", BuiltinRd},      {"md", BuiltinMd},         {"mkdir", BuiltinMd},
    {"attrib", BuiltinAttrib}, {"label", BuiltinLabel},   {"chkdsk", BuiltinChkdsk},
    {"start", BuiltinStart},
};

const Builtin* FindBuiltin(const std::string& name) {
  for (const Builtin& builtin : BUILTINS) {
    if (SameWord(name, builtin.name)) return &builtin;
  }
  return nullptr;
}

// "dir/b/o-d", "cmd/c": a built-in's name glued to its switches.
void SplitGluedSwitches(Command& command) {
  Word& first = command.words[0];
  if (first.quoted) return;
  std::size_t slash = first.text.find('/');
  if (slash == std::string::npos || slash == 0) return;
  std::string name = first.text.substr(0, slash);
  if (!FindBuiltin(name) && !SameWord(name, "cmd")) return;
  Word rest{first.text.substr(slash), false};
  first.text = name;
  command.words.insert(command.words.begin() + 1, rest);
  command.wordStarts.insert(command.wordStarts.begin() + 1, command.wordStarts[0] + slash);
}

// Drops the first count words, keeping the written text of the rest.
void DropWords(Command& command, std::size_t count) {
  std::size_t cut = count < command.words.size() ? command.wordStarts[count] : command.text.size();
  command.words.erase(command.words.begin(), command.words.begin() + count);
  command.wordStarts.erase(command.wordStarts.begin(), command.wordStarts.begin() + count);
  for (std::size_t& start : command.wordStarts) start -= cut;
  command.text.erase(0, cut);
}

int ExecuteLine(const std::string& line, std::string* capture, bool* echoOn);
int Execute(Command command, const std::string& input, bool inputGiven, std::string* capture, bool* echoOn);

int RunEcho(const Command& command, std::string& out, bool* echoOn) {
  std::string text = command.text.size() > 5 ? command.text.substr(5) : "";
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  bool bare = command.text.size() <= 4 || IsBlank(command.text[4]);
  if (bare && text.empty()) {
    out += Say("ECHO is ingeschakeld.\r\n", "ECHO is on.\r\n");
    return 0;
  }
  if (bare && (SameWord(text, "off") || SameWord(text, "on"))) {
    if (echoOn) *echoOn = SameWord(text, "on");
    return 0;
  }
  out += text + "\r\n";
  return 0;
}

bool IsBatchName(const std::string& name) {
  std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return false;
  std::string extension = name.substr(dot);
  return SameWord(extension, ".bat") || SameWord(extension, ".cmd");
}

int RunBatch(const std::string& path, std::string* capture) {
  TextFile* file = OpenTextRead(path);
  if (!file) {
    InterpError(FileNotFoundText());
    return 1;
  }
  std::vector<std::string> lines;
  std::string line;
  while (ReadTextLine(file, line)) lines.push_back(line);
  CloseText(file);
  bool echoOn = true;
  int code = 0;
  ++interpreter.batchDepth;
  for (const std::string& batchLine : lines) {
    std::size_t first = batchLine.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    std::string trimmed = batchLine.substr(first);
    if (trimmed.compare(0, 2, "::") == 0 ||
        (trimmed.size() >= 3 && SameWord(trimmed.substr(0, 3), "rem") && (trimmed.size() == 3 || IsBlank(trimmed[3])))) {
      continue;
    }
    if (echoOn && trimmed[0] != '@') {
      std::string shown = "\r\n" + CurrentFolder() + ">" + trimmed + "\r\n";
      if (capture) {
        *capture += shown;
      } else {
        WriteConsole(shown);
      }
    }
    code = ExecuteLine(trimmed, capture, &echoOn);
  }
  --interpreter.batchDepth;
  return code;
}

// "cmd /c REST": a batch file runs line by line; anything else runs as a
// command of its own.
int RunCmd(Command command, const std::string& input, bool inputGiven, std::string* capture) {
  std::size_t i = 1;
  while (i < command.words.size() && !command.words[i].quoted && command.words[i].text[0] == '/') {
    std::string option = command.words[i].text;
    ++i;
    if (SameWord(option, "/c") || SameWord(option, "/k")) break;
  }
  if (i >= command.words.size()) return 0;
  if (interpreter.batchDepth >= MAX_BATCH_DEPTH) {
    InterpError(Say("Te veel geneste batchbestanden.", "Too many nested batch files."));
    return 1;
  }
  DropWords(command, i);
  std::string name = command.words[0].text;
  int attributes = FindEntryAttributes(name);
  if (attributes < 0 && !IsBatchName(name)) {
    for (const char* extension : {".bat", ".cmd"}) {
      if (FindEntryAttributes(name + extension) >= 0) {
        name += extension;
        attributes = FindEntryAttributes(name);
        break;
      }
    }
  }
  if (attributes >= 0 && !(attributes & ATTR_FOLDER) && IsBatchName(name)) return RunBatch(name, capture);
  return Execute(command, input, inputGiven, capture, nullptr);
}

int Dispatch(Command& command, const std::string& input, bool inputGiven, std::string& out, bool captured,
             bool* echoOn) {
  const std::string& name = command.words[0].text;
  bool unquoted = !command.words[0].quoted;
  if (unquoted && name.size() >= 4 && SameWord(name.substr(0, 4), "echo") &&
      (name.size() == 4 || std::strchr(".:;,(+=[]", name[4]))) {
    return RunEcho(command, out, echoOn);
  }
  if (unquoted && SameWord(name, "cmd")) return RunCmd(command, input, inputGiven, captured ? &out : nullptr);
  std::vector<Word> args(command.words.begin() + 1, command.words.end());
  if (unquoted) {
    if (const Builtin* builtin = FindBuiltin(name)) {
      interpreter.inputGiven = inputGiven;
      return builtin->run(args, input, out);
    }
  }
  if (!captured && !interpreter.standardStreams) return RunExternal(command.words, input, nullptr);
  return RunExternal(command.words, input, &out);
}

// Runs one command: "if exist" first (a false condition opens no
// redirection), then its input and output files, then the command itself.
int Execute(Command command, const std::string& input, bool inputGiven, std::string* capture, bool* echoOn) {
  while (command.words.size() >= 3 && !command.words[0].quoted && SameWord(command.words[0].text, "if")) {
    bool negate = !command.words[1].quoted && SameWord(command.words[1].text, "not");
    std::size_t at = negate ? 2 : 1;
    if (command.words.size() < at + 3 || command.words[at].quoted || !SameWord(command.words[at].text, "exist")) {
      SyntaxError();
      return 1;
    }
    bool exists = FileExists(command.words[at + 1].text);
    if (exists == negate) return 0;
    DropWords(command, at + 2);
  }
  if (command.words.empty()) return 0;
  SplitGluedSwitches(command);

  std::string commandInput = input;
  int outputFd = -1;
  for (const Redirection& redirection : command.redirections) {
    if (redirection.kind == '<') {
      commandInput.clear();
      inputGiven = true;
      if (IsNulDevice(redirection.target)) continue;
      TextFile* file = OpenTextRead(redirection.target);
      if (!file) {
        if (outputFd >= 0) close(outputFd);
        InterpError(FileNotFoundText());
        return 1;
      }
      std::string line;
      while (ReadTextLine(file, line)) commandInput += line + "\r\n";
      CloseText(file);
      continue;
    }
    if (outputFd >= 0) close(outputFd);
    outputFd = OpenForWriting(redirection.target, redirection.kind == 'a');
    if (outputFd < 0) {
      std::string posix;
      bool folderFound = IsNulDevice(redirection.target) || ResolveForCreate(redirection.target, posix);
      InterpError(folderFound ? ErrorText(EACCES) : PathNotFoundText());
      return 1;
    }
  }

  std::string out;
  bool captured = outputFd >= 0;
  OutputTarget outer = target;
  target = OutputTarget{outputFd, 0};
  int code = Dispatch(command, commandInput, inputGiven, out, captured || capture, echoOn);
  FlushRedirectedOutput(out);  // what is left, when it goes to a file
  int failure = target.failure;
  target = outer;
  if (outputFd >= 0) {
    if (failure != 0) {
      report.outputIncomplete = true;
      InterpError(ErrorText(failure));
      code = 1;
    }
    close(outputFd);
  } else if (capture) {
    *capture += out;
  } else {
    WriteConsole(out);
  }
  return code;
}

int ExecuteLine(const std::string& line, std::string* capture, bool* echoOn) {
  std::vector<Command> commands;
  if (!ParseLine(line, commands)) {
    SyntaxError();
    return 1;
  }
  if (commands.size() == 1) return Execute(commands[0], "", false, capture, echoOn);
  // A pipe: each command's output is the next one's input.
  std::string piped;
  int code = 0;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    if (commands[i].words.empty() && commands[i].redirections.empty()) {
      SyntaxError();
      return 1;
    }
  }
  for (std::size_t i = 0; i < commands.size(); ++i) {
    bool last = i + 1 == commands.size();
    std::string next;
    code = Execute(commands[i], piped, i > 0, last ? capture : &next, echoOn);
    if (!last) piped.swap(next);
  }
  return code;
}

int RunReported(const std::string& line, std::string* capture) {
  std::uint64_t number = report.commandNumber + 1;
  report = CommandReport{};
  report.commandNumber = number;
  StartWork();
  int code = ExecuteLine(line, capture, nullptr);
  report.stopped = WorkStopped();
  EndWork();
  return code;
}

}  // namespace

int RunCommand(const std::string& line) { return RunReported(line, nullptr); }

int RunCommandCapturing(const std::string& line, std::string& output) {
  output.clear();
  return RunReported(line, &output);
}

const CommandReport& LastCommandReport() { return report; }

void RunShell() {
  std::uint64_t number = report.commandNumber + 1;
  report = CommandReport{};
  report.commandNumber = number;
  RunInteractiveShell();
}

void InterpUseStandardStreams(bool on) { interpreter.standardStreams = on; }

void FlushRedirectedOutput(std::string& out) {
  if (target.fd < 0) return;
  if (target.failure == 0) {
    errno = 0;
    // A write that took nothing sets no error: the disk is full.
    if (!WriteWhole(target.fd, out)) target.failure = errno != 0 ? errno : ENOSPC;
  }
  out.clear();
}

bool PlaceMessage(const std::string& message);

namespace {
bool messagesHeld = false;  // HoldMessages
}  // namespace

void HoldMessages(bool on) { messagesHeld = on; }

void InterpError(const std::string& message) {
  if (report.firstError.empty()) report.firstError = message.substr(0, message.find_first_of("\r\n"));
  report.lastError = message.substr(0, message.find_first_of("\r\n"));
  ++report.messageCount;
  if (messagesHeld) return;
  if (interpreter.standardStreams) {
    std::string utf8 = Cp850ToUtf8(message);
    std::fprintf(stderr, "%s\n", utf8.c_str());
    return;
  }
  if (PlaceMessage(message)) return;
  PutText(message + "\r\n");
}

bool CommandInputGiven() { return interpreter.inputGiven; }

namespace {

// The place AskQuestionsIn set; row 0 while questions come at the cursor.
struct Place {
  int row = 0;
  int column = 1;
  int width = 0;
  int background = 0;
  int frameTop = 0;   // the box grown around the place at the first question; 0: none
  int frameLeft = 0;
  int frameWidth = 0;
  bool framed = false;
} questionPlace;

// The question on one row of width columns: name cut in its middle with
// "~" where it holds one, so that both the start of the path and the name
// itself stay; else the end of the question cut.
std::string FittedQuestion(const std::string& question, const std::string& name, std::size_t width) {
  std::string line;
  for (std::size_t i = 0; i < question.size(); ++i) {
    if (question[i] == '\r' && i + 1 < question.size() && question[i + 1] == '\n') {
      line.push_back(' ');
      ++i;
    } else {
      line.push_back(question[i]);
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  if (line.size() <= width) return line;
  std::size_t over = line.size() - width;
  std::size_t at = name.empty() ? std::string::npos : line.find(name);
  std::string fitted;
  if (at != std::string::npos && name.size() > over + 1) {
    // The name (the text after the path's last "\") is kept whole where the
    // cut fits in the folders before it.
    std::size_t last = name.find_last_of('\\');
    std::size_t keepEnd = last == std::string::npos ? 0 : name.size() - last;
    std::size_t kept = name.size() - over - 1;
    std::size_t head = kept > keepEnd ? kept - keepEnd : kept / 2;
    std::size_t tail = kept - head;
    fitted.append(line, 0, at);
    fitted.append(name, 0, head);
    fitted.push_back('~');
    fitted.append(name, name.size() - tail, tail);
    fitted.append(line, at + name.size(), std::string::npos);
  } else {
    fitted.append(line, 0, width - 1);
    fitted.push_back('~');
  }
  return fitted;
}

void BlankQuestionRows() {
  SetColors(15, questionPlace.background);
  for (int row = questionPlace.row; row <= questionPlace.row + 1 && row <= GetConsoleRows(); ++row) {
    MoveCursor(row, questionPlace.column);
    PutText(std::string(static_cast<std::size_t>(questionPlace.width), ' '));
  }
}

// A small box (the paste's "Bezig") grows to hold the question: the cells
// of the frame not yet in the box's colour become its blanks, so that what
// the box shows stays.
void GrowQuestionFrame() {
  if (questionPlace.frameTop <= 0 || questionPlace.framed) return;
  questionPlace.framed = true;
  int last = std::min(questionPlace.row + 1, GetConsoleRows());
  for (int row = questionPlace.frameTop; row <= last; ++row) {
    for (int column = questionPlace.frameLeft;
         column < questionPlace.frameLeft + questionPlace.frameWidth && column <= 80; ++column) {
      if (((ReadCellColors(row, column) >> 4) & 15) == questionPlace.background) continue;
      SetColors(15, questionPlace.background);
      MoveCursor(row, column);
      PutText(" ");
    }
  }
}

}  // namespace

bool PlaceMessage(const std::string& message) {
  if (questionPlace.row <= 0 || questionPlace.row + 1 > GetConsoleRows() || questionPlace.width < 2) return false;
  // Inside the box, on the question's row, whole or cut: nothing of an
  // earlier text stays beside it, and nothing reaches past the box.
  GrowQuestionFrame();
  BlankQuestionRows();
  MoveCursor(questionPlace.row, questionPlace.column);
  PutText(FittedQuestion(message, "", static_cast<std::size_t>(questionPlace.width)));
  MoveCursor(questionPlace.row, questionPlace.column);
  return true;
}

void AskQuestionsIn(int row, int column, int width, int background, int frameTop, int frameLeft, int frameWidth) {
  questionPlace = Place{row, column, width, background, frameTop, frameLeft, frameWidth, false};
}

bool QuestionPlace(int& row, int& column, int& width, int& background) {
  if (questionPlace.row <= 0 || questionPlace.row > GetConsoleRows() || questionPlace.width < 2) return false;
  row = questionPlace.row;
  column = questionPlace.column;
  width = questionPlace.width;
  background = questionPlace.background;
  return true;
}

bool ConsoleAnswer(const std::string& question, const std::string& letters, std::string& answer,
                   const std::string& name) {
  answer.clear();
  if (interpreter.standardStreams) {
    // zavro-cmd answers with lines, typed or piped alike.
    WriteConsole(question);
    int c;
    while ((c = std::getchar()) != EOF && c != '\n') {
      if (answer.size() < MAX_ANSWER_LENGTH) answer += static_cast<char>(c);
    }
    WriteConsole(c == EOF ? "\r\n" : "");
    answer = Utf8ToCp850(answer);
    return c != EOF;
  }
  bool placed = questionPlace.row > 0 && questionPlace.row + 1 <= GetConsoleRows() && questionPlace.width > 1;
  std::string shown = question;
  if (placed) {
    // Inside the dialog: the question on its row, never beyond its edge.
    GrowQuestionFrame();
    BlankQuestionRows();
    MoveCursor(questionPlace.row, questionPlace.column);
    shown = FittedQuestion(question, name, static_cast<std::size_t>(questionPlace.width - 2));
    if (!shown.empty() && shown.back() != ' ') shown += ' ';
  }
  PutText(shown);
  bool wasVisible = GetCursorVisible();
  SetCursorVisible(true);
  FlushScreen();
  // One key answers: a key that is no answer rings and is not taken, so
  // that nothing typed after the answer can join it.
  bool given = false;
  for (;;) {
    KeyCode key = WaitKey();
    if (key == KEY_ESC) break;
    if (key.size() == 1) {
      char letter = key[0] >= 'A' && key[0] <= 'Z' ? static_cast<char>(key[0] - 'A' + 'a') : key[0];
      if (letter != 0 && letters.find(letter) != std::string::npos) {
        answer = key;
        given = true;
        break;
      }
    }
    PutText("\a");
    FlushScreen();
  }
  SetCursorVisible(wasVisible);
  if (given) PutText(answer);
  if (placed) {
    // The answer shows until the work goes on; the rows are free for the
    // next question, and messages follow there.
    FlushScreen();
    BlankQuestionRows();
    MoveCursor(questionPlace.row, questionPlace.column);
  } else {
    PutText("\r\n");
  }
  FlushScreen();
  return given;
}

Switches ParseSwitches(const std::vector<Word>& args) {
  Switches parsed;
  for (const Word& arg : args) {
    if (arg.quoted || arg.text.size() < 2 || arg.text[0] != '/') {
      parsed.names.push_back(arg.text);
      continue;
    }
    std::size_t i = 1;
    while (i <= arg.text.size()) {
      std::size_t end = arg.text.find('/', i);
      if (end == std::string::npos) end = arg.text.size();
      std::string item = arg.text.substr(i, end - i);
      for (char& c : item) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      }
      // "/o:n" is "/on".
      if (item.size() > 2 && item[1] == ':') item.erase(1, 1);
      if (!item.empty()) parsed.switches.push_back(item);
      i = end + 1;
    }
  }
  return parsed;
}

bool HasSwitch(const Switches& parsed, const std::string& name) {
  for (const std::string& item : parsed.switches) {
    if (item == name) return true;
  }
  return false;
}
