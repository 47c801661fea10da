// The interpreter's messages and count lines, in Dutch or English.
#include "platform/interp/wintexts.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// Gives the built-ins their message texts and count lines, choosing Dutch or English through Say
// at each call. KnownSwitches prints its complaint itself through InterpError, while the other
// functions return text for the caller to place. ErrorText turns an errno value into such a
// sentence and reuses the file and path texts for it.
bool KnownSwitches(const Switches& parsed, std::initializer_list<const char*> known,
                   const char* dutchMessage, const char* englishMessage) {
  for (const std::string& given : parsed.switches) {
    bool found = false;
    // The match is exact, so known must hold lower-case names without the slash, as ParseSwitches
    // stores them.
    for (const char* name : known) found = found || given == name;
    if (!found) {
      // Stops at the first unknown switch. Its slash is gone, so a slash or space before it has to
      // come from the message.
      InterpError(Say(dutchMessage, englishMessage) + given);
      return false;
    }
  }
  return true;
}

std::string CountLine(int count, const char* dutchWords, const char* englishWords) {
  char number[32];
  // Right-aligned in nine columns so that counts line up: 127 gets six spaces before it and one
  // after.
  std::snprintf(number, sizeof number, "%9d ", count);
  return number + std::string(Say(dutchWords, englishWords)) + "\r\n";
}

const char* FileNotFoundText() {
  return Say("Het systeem kan het opgegeven bestand niet vinden.", "The system cannot find the file specified.");
}

const char* PathNotFoundText() {
  return Say("Het systeem kan het opgegeven pad niet vinden.", "The system cannot find the path specified.");
}

const char* SyntaxErrorText() {
  return Say("De syntaxis van de opdracht is onjuist.", "The syntax of the command is incorrect.");
}

const char* BadNameText() {
  return Say("De syntaxis van de bestandsnaam, mapnaam of volumenaam is onjuist.",
             "The filename, directory name, or volume label syntax is incorrect.");
}

std::string ErrorText(int error) {
  switch (error) {
    case ENOENT:
      return FileNotFoundText();
    case ENOTDIR:
    case ELOOP:
      return PathNotFoundText();
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBUSY:
      return Say("Toegang geweigerd.", "Access is denied.");
    // A used-up quota or a file too large is told as a full disk.
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
      return Say("Er is niet genoeg ruimte op de schijf.", "There is not enough space on the disk.");
    case ENOTEMPTY:
      return Say("De map is niet leeg.", "The directory is not empty.");
    case EEXIST:
      return Say("Kan geen bestand maken dat al bestaat.", "Cannot create a file when that file already exists.");
    case ENAMETOOLONG:
      return Say("De bestandsnaam of extensie is te lang.", "The filename or extension is too long.");
    case EROFS:
      return Say("Het medium is tegen schrijven beveiligd.", "The media is write protected.");
    case EIO:
      return Say("De aanvraag kan niet worden uitgevoerd vanwege een I/O-apparaatfout.",
                 "The request could not be performed because of an I/O device error.");
    default:
      // strerror follows the C locale, not EnglishOutput, so the part in parentheses may be in
      // another language.
      return Say("De bewerking is mislukt (", "The operation failed (") + std::string(std::strerror(error)) + ").";
  }
}
