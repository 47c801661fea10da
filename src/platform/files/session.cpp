// The session's checks that are the same on either system: whether the
// temp folder the user named, or the one chosen, can serve.
#include "platform/files/session.h"

#include <string>

#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/files/system.h"

std::string UnreachableFolderProblem() {
  // A map that does not parse says nothing about where the folders lie.
  std::string mapProblem = DriveMapProblem();
  if (!mapProblem.empty()) return mapProblem;
  std::string value;
  if (UserVariable("temp", value)) {
    std::string system = value;
    if (value.empty() || (!FullSystemPath(value) && !ResolveExisting(Utf8ToCp850(value), system))) {
      return "zavro: de map voor tijdelijke bestanden die temp noemt (" + value +
             ") bestaat niet; zet temp anders of haal het weg.";
    }
    std::string problem = PrivateFolderProblem(system);
    if (!problem.empty()) {
      return "zavro: de map voor tijdelijke bestanden die temp noemt (" + value + ") " + problem +
             "; zet temp op een map van uzelf die alleen u kunt beschrijven, of haal het weg.";
    }
  } else if (TempFolderPosix().empty()) {
    // Without a temp folder of its own no slot can be claimed, and the
    // copy would end as silently as when ten copies run.
    return "zavro: geen eigen map voor tijdelijke bestanden (geprobeerd: " + TempFoldersTried() +
           "): elk ligt buiten alle stations, is niet van u of is ook voor anderen beschrijfbaar; zet " +
           TEMP_VARIABLE + " of ZAVRO_DRIVES anders.";
  }
  return SettingsFolderProblem();
}
