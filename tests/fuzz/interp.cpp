// The command interpreter's parser and evaluator on any command lines, run
// in the rig's throwaway drives: no crash, no hang, nothing changed beyond
// the drives, and every external program only the recorder.
//
// Input: up to eight command lines, one a line.
#include <cstdint>
#include <string>

#include "fuzz/rig/rig.h"
#include "platform/interp/command.h"
#include "platform/console/virtual_console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzRig& rig = Rig();
  rig.ResetDrives();
  // Questions (label, copy over a file) are answered with Escape.
  std::string escapes;
  for (int i = 0; i < 20; ++i) escapes += "{Esc}";
  rig.FreshConsole(escapes);
  std::string input = Bytes(data, size);
  int lines = 0;
  for (std::size_t start = 0; start <= input.size() && lines < 8; ++lines) {
    std::size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    try {
      RunCommand(input.substr(start, end - start));
    } catch (const ScriptExhausted&) {
    }
    start = end + 1;
  }
  rig.CheckOutsideUntouched();
  return 0;
}
