// The built-ins the Windows build does not have yet, for the test program
// that runs the others under Wine: each refuses and says so. One that
// comes to build for Windows goes from this list (the linker names it
// twice otherwise).
#include <string>
#include <vector>

#include "platform/interp/interp.h"

namespace {

int NotYet(const char* name) {
  InterpError(std::string(name) + " is not built for Windows yet");
  return 1;
}

}  // namespace

int BuiltinStart(const std::vector<Word>&, const std::string&, std::string&) { return NotYet("start"); }
int RunExternal(const std::vector<Word>&, const std::string&, std::string*) { return NotYet("a program"); }
void RunInteractiveShell() { NotYet("the shell"); }
