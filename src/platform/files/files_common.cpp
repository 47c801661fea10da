// The file services that are the same on either system: the environment
// as the program sees it, the temp folder's files and the options both
// programs take.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/files/system.h"

namespace {

std::string WindowsFolderOf(const std::string& system) {
  std::string win;
  return !system.empty() && ToWindowsPath(system, win) ? win : "";
}

}  // namespace

std::string GetEnv(const std::string& name) {
  std::string value;
  bool isTemp = SameNameCaseBlind(name, "temp") || SameNameCaseBlind(name, "tmp");
  bool isAppdata = SameNameCaseBlind(name, "appdata");
  if (UserVariable(name, value)) {
    // A folder of the system given for one of the program's folders is
    // shown as the Windows path the program expects, through the drive map.
    if ((isTemp || isAppdata) && FullSystemPath(value)) return WindowsFolderOf(value);
    return Utf8ToCp850(value);
  }
  if (isTemp) return WindowsFolderOf(TempFolderPosix());
  if (isAppdata) return WindowsFolderOf(ConfigFolderPosix());
  if (SameNameCaseBlind(name, "SystemRoot")) return "C:\\";
  return "";
}

std::string TempPath(const std::string& name) {
  std::string temp = GetEnv("temp");
  if (!temp.empty() && temp.back() != '\\') temp += '\\';
  return temp + name;
}

bool AnsweredOption(int argc, char** argv, const char* usage, const std::string& versionLine,
                    std::vector<std::string>& arguments) {
  arguments = ProgramArguments(argc, argv);
  std::string only = arguments.size() == 1 ? arguments[0] : "";
  if (only == "-h" || only == "--help") {
    std::fputs(usage, stdout);
    return true;
  }
  if (only == "--version") {
    std::printf("%s\n", versionLine.c_str());
    return true;
  }
  if (!arguments.empty() && arguments.front() == "--") arguments.erase(arguments.begin());
  return false;
}
