// The temp folder chosen when the user set none, on either system: chosen
// once by the system's half (ChooseTempFolder) and kept until the
// environment is read again.
#include <string>

#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/files/system.h"

TempChoice tempChoice;

std::string TempFolderPosix() {
  ChooseTempFolder();
  return tempChoice.folder;
}

std::string TempFoldersTried() {
  ChooseTempFolder();
  return tempChoice.tried;
}

void ForgetTempFolder() { tempChoice = TempChoice{}; }

const std::string& TempFolderFound() {
  static std::string key, found;
  std::string temp = GetEnv("temp");
  std::string now = temp + '\n' + DriveRoot(DriveOf(temp));
  if (now != key || found.empty()) {
    key = now;
    if (!ResolveExisting(temp, found)) found.clear();
  }
  return found;
}
