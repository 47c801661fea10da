// attrib, label and chkdsk: the attribute bits of one entry and what the
// program reads about a drive.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/interp/builtin_support.h"
#include "platform/files/files.h"
#include "platform/interp/interp.h"
#include "platform/files/paths.h"

namespace {

// Reads and changes the attribute bits of entries, and reads or sets what belongs to a drive: its
// label, serial number and sizes. BuiltinAttrib gathers the + and - words into two bit masks and
// applies them to each name, or prints the bits when there are none. BuiltinLabel and
// BuiltinChkdsk pick a drive letter, the current drive by default, and go on only once DriveMapped
// accepts it. New labels, from the command line or from an answer, pass through ApplyLabel.
constexpr std::size_t MAX_LABEL = 32;

int AttributeBit(char letter) {
  // Setting bit 0x20 turns an ASCII capital into its small letter: 'R' (0x52) becomes 'r' (0x72).
  // A result of 0 tells BuiltinAttrib that the word is no attribute.
  switch (letter | 0x20) {
    case 'a':
      return ATTR_ARCHIVE;
    case 's':
      return ATTR_SYSTEM;
    case 'h':
      return ATTR_HIDDEN;
    case 'r':
      return ATTR_READ_ONLY;
    default:
      return 0;
  }
}

std::string AttributeLine(int attributes, const std::string& shownPath) {
  // Each letter has a fixed column, so paths line up whatever bits are set: archive with read-only
  // gives 'A' in column 0 and 'R' in column 5.
  std::string line = "           ";
  if (attributes & ATTR_ARCHIVE) line[0] = 'A';
  if (attributes & ATTR_SYSTEM) line[3] = 'S';
  if (attributes & ATTR_HIDDEN) line[4] = 'H';
  if (attributes & ATTR_READ_ONLY) line[5] = 'R';
  return line + shownPath + "\r\n";
}

std::string WindowsPathOf(const std::string& posixPath, const std::string& typed) {
  std::string winPath;
  // An entry without a Windows path is shown as the user typed it.
  return ToWindowsPath(posixPath, winPath) ? winPath : typed;
}

// attrib without a name lists the files of the current folder.
void ListFolderAttributes(std::string& out) {
  std::string folder = CurrentFolder();
  std::string posixFolder;
  std::vector<std::string> names;
  if (!ResolveExisting(folder, posixFolder) || !ListFileNames(posixFolder, names)) return;
  std::sort(names.begin(), names.end());
  // A drive's root ends in a separator already and must not get a second one.
  if (!EndsInSeparator(folder)) folder += '\\';
  for (const std::string& name : names) {
    out += AttributeLine(ReadAttributes(JoinPath(posixFolder, name)), folder + ShownName(name));
  }
}

bool DriveMapped(char drive) {
  // An empty root means the letter is not mapped. The message is given here, so callers just
  // return 1.
  if (!DriveRoot(drive).empty()) return true;
  InterpError(Say("Het systeem kan het opgegeven station niet vinden.", "The system cannot find the drive specified."));
  return false;
}

std::string Trimmed(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t");
  // Text of blanks alone has no first character to cut from. Otherwise "  ab " gives first 2 and
  // last 3, so a length of 2.
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Sets a label after checking it; false with the message given.
bool ApplyLabel(char drive, const std::string& label) {
  if (label.size() > MAX_LABEL) {
    InterpError(Say("De volumenaam is te lang (hoogstens 32 tekens).",
                    "The volume label is too long (32 characters at most)."));
    return false;
  }
  // The characters a FAT volume label cannot hold; a double quote could
  // not be given back inside a quoted word either, and a control character
  // would break the lines label and dir print.
  for (char c : label) {
    // Without the cast, a byte above 127 would be negative where char is signed, and so be refused
    // as a control character.
    if (std::strchr("*?/\\|.,;:+=[]<>\"", c) || static_cast<unsigned char>(c) < 32 || c == 127) {
      InterpError(Say("Ongeldige tekens in volumenaam", "Invalid characters in volume label"));
      return false;
    }
  }
  // An empty label passes both checks above; BuiltinLabel sends one to delete the current label.
  if (SetVolumeLabel(drive, label)) return true;
  InterpError(ErrorText(EACCES));
  return false;
}

}  // namespace

int BuiltinAttrib(const std::vector<Word>& args, const std::string&, std::string& out) {
  int set = 0;
  int clear = 0;
  std::vector<Word> rest;
  for (const Word& word : args) {
    const std::string& text = word.text;
    // Only an unquoted word of exactly two characters is a change, so a quoted "+r" stays a file
    // name, and so does +rh. Changes and names may come in any order.
    if (!word.quoted && text.size() == 2 && (text[0] == '+' || text[0] == '-') && AttributeBit(text[1])) {
      (text[0] == '+' ? set : clear) |= AttributeBit(text[1]);
    } else {
      rest.push_back(word);
    }
  }
  Switches parsed = ParseSwitches(rest);
  if (!KnownSwitches(parsed, {}, "Parameterformaat onjuist - /", "Parameter format not correct - /")) return 1;
  if (parsed.names.empty()) {
    // A change needs a name: it is refused here rather than applied to the whole folder.
    if (set || clear) {
      InterpError(SyntaxErrorText());
      return 1;
    }
    ListFolderAttributes(out);
    return 0;
  }
  int status = 0;
  for (const std::string& name : parsed.names) {
    std::string posixPath;
    // A change is made only to the entry of exactly that name.
    bool found = set || clear ? ResolveExact(name, posixPath) : ResolveExisting(name, posixPath);
    // An entry not found and one whose attributes cannot be read both end up below zero, with the
    // same message. The names after it are still handled.
    int attributes = found ? ReadAttributes(posixPath) : -1;
    if (attributes < 0) {
      InterpError(Say("Bestand niet gevonden - ", "File not found - ") + name);
      status = 1;
      continue;
    }
    std::string shown = WindowsPathOf(posixPath, name);
    if (!set && !clear) {
      out += AttributeLine(attributes, shown);
      continue;
    }
    // Bits are cleared first and set after, so +r wins over -r in one command. With +r -h, an
    // entry holding A and H becomes A and R. The mask keeps other bits from reaching
    // WriteAttributes.
    int wanted = ((attributes & ~clear) | set) & (ATTR_ARCHIVE | ATTR_SYSTEM | ATTR_HIDDEN | ATTR_READ_ONLY);
    if (!WriteAttributes(posixPath, wanted)) {
      InterpError(Say("Toegang geweigerd - ", "Access denied - ") + shown);
      status = 1;
    }
  }
  return status;
}

int BuiltinLabel(const std::vector<Word>& args, const std::string& input, std::string& out) {
  char drive = DriveOf("");  // an empty path lies on the current drive
  std::string text;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string word = args[i].text;
    // Only the first word, unquoted, can name the drive, and what follows the colon begins the
    // label: D:My disk sets "My disk" on drive D.
    if (i == 0 && !args[i].quoted && word.size() >= 2 && word[1] == ':' && std::isalpha(static_cast<unsigned char>(word[0]))) {
      drive = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
      word = word.substr(2);
      if (word.empty()) continue;
    }
    // Words are joined by one blank, however many were typed between them unquoted.
    if (!text.empty()) text += ' ';
    text += word;
  }
  if (!DriveMapped(drive)) return 1;
  text = Trimmed(text);
  // A label on the command line is set without any question; the lines below serve label without
  // one.
  if (!text.empty()) return ApplyLabel(drive, text) ? 0 : 1;

  std::string label = VolumeLabel(drive);
  std::string letter(1, drive);
  if (label.empty()) {
    out += Say("Het volume in station ", "Volume in drive ") + letter + Say(": heeft geen naam", ": has no label") + "\r\n";
  } else {
    out += Say("Het volume in station ", "Volume in drive ") + letter + ": is " + label + "\r\n";
  }
  out += Say("Het volumenummer is ", "Volume Serial Number is ") + VolumeSerial(drive) + "\r\n";
  Answers answers{input};
  for (;;) {
    out += Say("Volumenaam (32 tekens, Enter voor geen)? ", "Volume label (32 characters, ENTER for none)? ");
    // Must be asked before NextAnswer takes the answer. When nothing was left and the label is
    // refused, the command ends with 1 instead of asking again.
    bool more = InputLeft(answers);
    std::string answer = Trimmed(NextAnswer(answers));
    out += "\r\n";
    if (!answer.empty()) {
      if (ApplyLabel(drive, answer)) return 0;
      if (!more) return 1;
      continue;  // asked again, as for a label typed wrong
    }
    // An empty answer deletes only a label that exists, and only after a yes. Otherwise the label
    // stays and the result is 0.
    if (!label.empty() &&
        AskYesNo(answers, out, Say("\r\nHuidige volumenaam verwijderen (J/N)? ", "\r\nDelete current volume label (Y/N)? ")))
      return ApplyLabel(drive, "") ? 0 : 1;
    return 0;
  }
}

int BuiltinChkdsk(const std::vector<Word>& args, const std::string&, std::string& out) {
  Switches parsed = ParseSwitches(args);
  char drive = DriveOf("");  // an empty path lies on the current drive
  if (!parsed.names.empty()) {
    const std::string& name = parsed.names[0];
    // Only the first two characters count, so c:\temp stands for drive C.
    if (name.size() < 2 || name[1] != ':' || !std::isalpha(static_cast<unsigned char>(name[0]))) {
      InterpError(Say("Ongeldige parameter - ", "Invalid parameter - ") + name);
      return 1;
    }
    drive = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  }
  if (!DriveMapped(drive)) return 1;
  std::string root = DriveRoot(drive);
  long long unit = AllocationUnitAt(root);
  long long total = TotalBytes(drive);
  long long free = FreeBytes(drive);
  char line[160];
  out += Say("Het type bestandssysteem is ", "The type of the file system is ") + FileSystemName(root) + ".\r\n\r\n";
  out += Say("WAARSCHUWING! De parameter F is niet opgegeven.\r\nCHKDSK wordt uitgevoerd in de alleen-lezen modus.\r\n\r\n",
             "WARNING!  F parameter not specified.\r\nRunning CHKDSK in read-only mode.\r\n\r\n");
  // Figures are set right in 12 columns. Whole division drops the remainder: 1536 bytes show as 1
  // KB.
  std::snprintf(line, sizeof line, "%12lld %s\r\n", total / 1024, Say("kB totale schijfruimte.", "KB total disk space."));
  out += line;
  std::snprintf(line, sizeof line, "%12lld %s\r\n\r\n", free / 1024, Say("kB beschikbaar op schijf.", "KB available on disk."));
  out += line;
  std::snprintf(line, sizeof line, "%12lld %s\r\n", unit, Say("bytes in elke toewijzingseenheid.", "bytes in each allocation unit."));
  out += line;
  // Counts whole units only: 10000 bytes in units of 4096 give 2.
  std::snprintf(line, sizeof line, "%12lld %s\r\n", total / unit,
                Say("totale toewijzingseenheden op schijf.", "total allocation units on disk."));
  out += line;
  std::snprintf(line, sizeof line, "%12lld %s\r\n", free / unit,
                Say("toewijzingseenheden beschikbaar op schijf.", "allocation units available on disk."));
  out += line;
  return 0;
}
