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

int main(int argc, char** argv) {
  std::vector<std::string> words = ProgramArguments(argc, argv);
  if (words.empty()) {
    std::fprintf(stderr, "usage: zavro-cmd \"COMMAND LINE\"\n");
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
