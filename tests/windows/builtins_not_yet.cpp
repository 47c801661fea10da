// The built-ins the Windows build does not have yet, for the programs that
// link the interpreter (zavro.exe, zavro-cmd.exe and the test program that
// runs the other built-ins under Wine): each refuses and says so. One that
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

int BuiltinCopy(const std::vector<Word>&, const std::string&, std::string&) { return NotYet("copy"); }
int BuiltinMove(const std::vector<Word>&, const std::string&, std::string&) { return NotYet("move"); }
int BuiltinXcopy(const std::vector<Word>&, const std::string&, std::string&) { return NotYet("xcopy"); }
