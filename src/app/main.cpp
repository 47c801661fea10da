#include <string>
#include <vector>

#include "app/zavro.h"
#include "platform/interp/command.h"
#include "platform/files/files.h"

namespace {

constexpr const char* USAGE =
    "Gebruik: zavro [map]\n"
    "Bladert door de mappen, te beginnen in map (anders in de huidige map).\n"
    "  -h, --help  toont deze tekst\n"
    "  --version   toont het versienummer\n"
    "Een map die zo heet als een optie: geef ./-h, of zet -- voor de naam.\n"
    "In het programma: F1 = help, Escape stopt. Zie ook: man zavro\n";

}  // namespace

int main(int argc, char** argv) {
  // -h, --help and --version answer on standard output and never start the
  // browser; any other arguments name the start folder.
  std::vector<std::string> arguments;
  if (AnsweredOption(argc, argv, USAGE, std::string("zavro ") + ZAVRO_VERSION, arguments)) return 0;
  // Long file work shows its progress after 300 ms and can be stopped.
  ShowWorkProgress(300);
  RunZavro(arguments);
  return 0;
}
