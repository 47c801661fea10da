// The temp folder chosen when the user set none, on either system: chosen
// once by the system's half (ChooseTempFolder) and kept until the
// environment is read again.
#include <string>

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
