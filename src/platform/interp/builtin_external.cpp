// start and external programs, the part both systems share: which file a
// written program name stands for, what its arguments become, and start's
// words. The system's half (builtin_external_posix.cpp,
// builtin_external_win32.cpp) finds programs on PATH, starts them and opens
// entries as the desktop does.
#include "platform/interp/external.h"

#include "platform/interp/builtin_support.h"
#include "platform/files/files.h"
#include "platform/files/paths.h"

std::vector<std::string> SplitWords(const std::string& text, char separator) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  for (char c : text + separator) {
    if (separator == ' ' && c == '"') {
      quoted = !quoted;
      continue;
    }
    bool ends = separator == ' ' ? !quoted && (c == ' ' || c == '\t') : c == separator;
    if (!ends) {
      word += c;
    } else if (!word.empty() || separator != ' ') {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool HasFolderPart(const std::string& written) {
  return written.find_first_of("\\/:") != std::string::npos || written == "." || written == "..";
}

namespace {

// Two separators at the start name a share on another machine, which this
// program never runs a program from.
bool IsUncName(const std::string& written) {
  return written.size() >= 2 && (written[0] == '\\' || written[0] == '/') && (written[1] == '\\' || written[1] == '/');
}

// An argument for a program. A quoted word is a name: an existing entry or a
// Windows path becomes its system path (the program knows no drive map and
// no shown names), and a name that could pass for an option is made a
// relative path ("./-x"). False for a Windows path that leads to no entry
// the platform can name (a folder on the way is missing, or the name shows
// like two entries): handed over as written, it would be a file of that odd
// name in the program's own folder.
bool ProgramArgument(const Word& word, std::string& argument) {
  if (!word.quoted) {
    argument = Cp850ToUtf8(word.text);
    return true;
  }
  std::string systemPath;
  bool windowsPath = word.text.find_first_of("\\:") != std::string::npos;
  bool isPath = ResolveExisting(word.text, systemPath) || (windowsPath && ResolveForCreate(word.text, systemPath));
  if (windowsPath && !isPath) return false;
  argument = isPath ? ProgramPathForm(systemPath) : Cp850ToUtf8(word.text);
  if (argument.starts_with("-")) argument = JoinSystemPath(".", argument);
  return true;
}

}  // namespace

std::string ProgramAtPath(const std::string& written) {
  if (IsUncName(written)) return "";
  for (const std::string& candidate : ProgramCandidates(written)) {
    std::string systemPath;
    if (ResolveExisting(candidate, systemPath) && IsRunnableFile(systemPath)) return systemPath;
  }
  return "";
}

void NotRecognised(const std::string& written) {
  InterpError("'" + written + "' " +
              Say("wordt niet herkend als een interne of externe opdracht, programma of batchbestand.",
                  "is not recognized as an internal or external command, operable program or batch file."));
}

int RunExternal(const std::vector<Word>& argv, const std::string& input, std::string* capturedOutput) {
  if (argv.empty()) return 0;
  std::vector<Word> args(argv.begin() + 1, argv.end());
  std::vector<std::string> command = ProgramCommand(argv[0].text, args);
  if (command.empty()) {
    NotRecognised(argv[0].text);
    return NOT_FOUND_STATUS;
  }
  for (const Word& arg : args) {
    std::string argument;
    if (!ProgramArgument(arg, argument)) {
      InterpError(FileNotFoundText());
      return 1;
    }
    command.push_back(argument);
  }
  return RunProgram(command, input, capturedOutput, argv[0].text);
}

int BuiltinStart(const std::vector<Word>& args, const std::string&, std::string&) {
  bool wait = false;
  std::vector<Word> names;
  for (const Word& word : args) {
    if (!word.quoted && word.text.starts_with("/")) {
      wait = wait || LowerAscii(word.text) == "/wait";
    } else {
      names.push_back(word);
    }
  }
  // A quoted first word followed by more is the window's title.
  if (names.size() >= 2 && names[0].quoted) names.erase(names.begin());
  if (names.empty()) return 0;
  std::string systemPath;
  if (!ResolveExisting(names[0].text, systemPath)) {
    InterpError(FileNotFoundText());
    return 1;
  }
  return OpenEntry(systemPath, wait);
}
