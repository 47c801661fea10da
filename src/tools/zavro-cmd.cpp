// zavro-cmd: runs one command line through Zavro's interpreter, in the
// current folder with the same environment and drive map as the program,
// and prints what it writes: console output on stdout, messages on stderr.
//
//     build/zavro-cmd 'dir /a /on "Werk"'
//     ZAVRO_LANG=en build/zavro-cmd 'dir /s/a | find "File(s)"'
#include <cstdio>
#include <string>

#include "platform/interp/command.h"
#include "platform/files/files.h"
#include "platform/interp/interp.h"

namespace {

constexpr const char* USAGE =
    "Gebruik: zavro-cmd OPDRACHTREGEL\n"
    "Voert een opdrachtregel uit met de opdrachtinterpreter van zavro, in de\n"
    "huidige map; alle argumenten samen, gescheiden door een spatie, zijn de regel.\n"
    "  -h, --help  toont deze tekst\n"
    "  --version   toont het versienummer\n"
    "Een regel die met zo'n optie begint: zet -- ervoor. Zie ook: man zavro-cmd\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words;
  if (AnsweredOption(argc, argv, USAGE, std::string("zavro-cmd ") + ZAVRO_VERSION, words)) return 0;
  if (words.empty()) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  std::string line;
  for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
  ReloadEnvironment();
  std::string problem = DriveMapProblem();
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  InterpUseStandardStreams(true);
  return RunCommand(line);
}
