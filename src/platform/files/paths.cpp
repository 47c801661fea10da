// Windows paths on either system: the drive map that ZAVRO_DRIVES gives,
// each drive's current folder, the walk of a path name by name (each name
// looked up by the system's half, system.h) and the one pattern matcher.
#include "platform/files/paths.h"

#include <cstring>
#include <utility>

#include "platform/console/codepage.h"
#include "platform/console/textcolumns.h"
#include "platform/files/files.h"
#include "platform/files/system.h"
#include "platform/interp/interp.h"

DriveMap drives;

namespace {

// A part of ZAVRO_DRIVES that does not say letter=folder: its text, and
// whether it was empty or named a drive given before; kind is NONE while
// the map is sound.
enum class MapFault { NONE, MALFORMED, EMPTY, TWICE };
struct DriveMapFault {
  MapFault kind = MapFault::NONE;
  std::string part;
};
DriveMapFault mapFault;
unsigned mapsLoaded = 0;

// A map that does not parse is not taken in part: C: would become the
// whole system where the user meant to fence it in. The parts that do
// parse are kept for callers that go on all the same.
void LoadDrives() {
  SystemDrives(drives.roots);
  for (int d = 0; d < 26; ++d) drives.currentNames[d].clear();
  drives.loaded = true;
  ++mapsLoaded;
  mapFault = DriveMapFault();
  std::string text = SystemVariable("ZAVRO_DRIVES");
  bool given[26] = {};
  for (std::size_t i = 0; !text.empty() && i <= text.size();) {
    std::size_t end = text.find(';', i);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(i, end - i);
    i = end + 1;
    std::size_t first = item.find_first_not_of(' ');
    item = first == std::string::npos ? "" : item.substr(first);
    while (!item.empty() && item.back() == ' ') item.pop_back();
    std::string root = item.size() > 2 && IsLetter(item[0]) && item[1] == '=' ? MappedRoot(item.substr(2)) : "";
    DriveMapFault fault;
    if (item.empty()) {
      fault = {MapFault::EMPTY, text};
    } else if (root.empty()) {
      fault = {MapFault::MALFORMED, item};
    } else if (given[Upper(item[0]) - 'A']) {
      fault = {MapFault::TWICE, item};
    } else {
      given[Upper(item[0]) - 'A'] = true;
      drives.roots[Upper(item[0]) - 'A'] = root;
    }
    if (fault.kind != MapFault::NONE && mapFault.kind == MapFault::NONE) mapFault = fault;
  }
}

// The bytes of the name's next character: one in code page 850, a whole
// UTF-8 sequence in 65001, where '?' stands for one character.
std::size_t CharacterLength(const char* name) {
  if (static_cast<unsigned char>(*name) < 0x80 || !Utf8Console()) return 1;
  char32_t character;
  int length = DecodeUtf8(reinterpret_cast<const unsigned char*>(name), strnlen(name, 4), character);
  return length == 0 ? 1 : static_cast<std::size_t>(length);
}

// Wildcards as Windows matches names: '*' any run, '?' one character,
// case-blind; "*.*" is everything and a final ".*" also takes a name
// without extension.
bool Match(const char* pattern, const char* name) {
  while (*pattern) {
    if (*pattern == '*') {
      while (*pattern == '*') ++pattern;
      if (!*pattern) return true;
      for (const char* rest = name; *rest; ++rest) {
        if (Match(pattern, rest)) return true;
      }
      return Match(pattern, "");  // the star takes the rest: only ".*" may follow
    }
    if (*pattern == '.' && pattern[1] == '*' && pattern[2] == '\0' && !*name) return true;
    if (!*name) return false;
    if (*pattern == '?') {
      ++pattern;
      name += CharacterLength(name);
      continue;
    }
    if (FoldCp850(static_cast<unsigned char>(*pattern)) != FoldCp850(static_cast<unsigned char>(*name))) return false;
    ++pattern;
    ++name;
  }
  return !*name;
}

// Splits a Windows path into its drive, the names it starts from (the
// drive's current folder, or none when it starts at the root) and its own
// components.
void SplitWindows(const std::string& winPath, char& drive, std::vector<std::string>& start,
                  std::vector<std::string>& components) {
  std::string rest = winPath;
  drive = drives.currentDrive;
  if (rest.size() >= 2 && rest[1] == ':' && IsLetter(rest[0])) {
    drive = Upper(rest[0]);
    rest = rest.substr(2);
  }
  if (!rest.empty() && IsSeparator(rest[0])) {
    start.clear();
  } else {
    start = drives.currentNames[drive - 'A'];
  }
  components.clear();
  std::size_t i = 0;
  while (i <= rest.size()) {
    std::size_t end = rest.find_first_of("\\/", i);
    if (end == std::string::npos) end = rest.size();
    if (end > i) components.push_back(rest.substr(i, end - i));
    i = end + 1;
  }
}

bool ResolvedTo(const std::string& winPath, bool forCreate, bool exactLast, std::string& systemPath) {
  ResolvedPath resolved;
  if (!ResolvePath(winPath, forCreate, resolved, exactLast)) return false;
  systemPath = resolved.posix;
  return true;
}

}  // namespace

void EnsureLoaded() {
  if (!drives.loaded) ReloadEnvironment();
}

unsigned DriveMapsLoaded() { return mapsLoaded; }

std::string JoinWindows(char drive, const std::vector<std::string>& names) {
  std::string path = std::string(1, drive) + ":\\";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) path += '\\';
    path += ShownName(names[i]);
  }
  return path;
}

void TallyEntry(NameTally& tally, const char* raw, const std::string& shown, const std::string& name, bool exactOnly) {
  if (shown == name) {
    ++tally.exact;
    tally.exactName = raw;
  } else if (!exactOnly && SameNameCaseBlind(shown, name)) {
    ++tally.folded;
    tally.foldedName = raw;
  }
}

Lookup TalliedEntry(const NameTally& tally, std::string& systemName) {
  if (tally.exact == 1) {
    systemName = tally.exactName;
    return FOUND;
  }
  if (tally.exact > 1) return AMBIGUOUS;
  if (tally.folded == 1) {
    systemName = tally.foldedName;
    return FOUND;
  }
  return tally.folded > 1 ? AMBIGUOUS : MISSING;
}

void NoteCurrentFolder(const ResolvedPath& resolved) {
  drives.currentDrive = resolved.drive;
  drives.currentNames[resolved.drive - 'A'] = resolved.names;
}

void CollapseNames(const std::string& path, std::size_t start, const char* separators,
                   std::vector<std::string>& names) {
  std::size_t i = start;
  while (i < path.size()) {
    std::size_t end = path.find_first_of(separators, i);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(i, end - i);
    if (part == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!part.empty() && part != ".") {
      names.push_back(part);
    }
    i = end + 1;
  }
}

const FoldTables& Folds() {
  static const FoldTables tables;
  return tables;
}

const unsigned char* FoldTable() { return Utf8Console() ? Folds().asciiUpper : Folds().upper; }

unsigned char FoldCp850(unsigned char byte) { return FoldTable()[byte]; }

bool ResolvePath(const std::string& winPath, bool forCreate, ResolvedPath& result, bool exactLast) {
  EnsureLoaded();
  char drive;
  std::vector<std::string> names, components;
  SplitWindows(winPath, drive, names, components);
  const std::string& root = drives.roots[drive - 'A'];
  if (root.empty()) return false;
  // A name just reached exists; only a path that ends otherwise (no names,
  // "." or "..", or a name found only in its folder's list) is looked at
  // once more.
  bool checked = false;
  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::string& part = components[i];
    checked = false;
    if (part == ".") continue;
    if (part == "..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    bool last = i + 1 == components.size();
    std::string folder = JoinSystem(root, names);
    std::string systemName;
    bool reached = false;
    // Only the last name of a path read, never one made, removed or
    // changed, may be a pattern.
    Lookup found = LookupName(folder, part, systemName, reached, last && exactLast, last && !exactLast && !forCreate);
    if (found == AMBIGUOUS) return false;
    if (found == MISSING) {
      // Finding a name in it proves the folder is one, which spares a
      // look at each folder on the way when every name is there.
      if (!(last && forCreate) || !NewNameAllowed(part) || !IsFolder(folder)) return false;
      systemName = Cp850ToUtf8(part);
    }
    checked = reached;
    names.push_back(systemName);
  }
  std::string system = JoinSystem(root, names);
  if ((!forCreate || components.empty()) && !checked && !EntryExists(system)) return false;
  result.drive = drive;
  result.names = names;
  result.posix = std::move(system);
  result.windows = JoinWindows(drive, names);
  return true;
}

bool ResolveExisting(const std::string& winPath, std::string& systemPath) {
  return ResolvedTo(winPath, false, false, systemPath);
}

bool ResolveExact(const std::string& winPath, std::string& systemPath) {
  return ResolvedTo(winPath, false, true, systemPath);
}

bool ResolveForCreate(const std::string& winPath, std::string& systemPath) {
  return ResolvedTo(winPath, true, false, systemPath);
}

char DriveOf(const std::string& winPath) {
  EnsureLoaded();
  if (winPath.size() >= 2 && winPath[1] == ':' && IsLetter(winPath[0])) return Upper(winPath[0]);
  return drives.currentDrive;
}

std::string DriveRoot(char drive) {
  EnsureLoaded();
  drive = Upper(drive);
  if (drive < 'A' || drive > 'Z') return "";
  return drives.roots[drive - 'A'];
}

bool IsNulDevice(const std::string& winPath) {
  std::size_t start = winPath.find_last_of("\\/:");
  std::string last = start == std::string::npos ? winPath : winPath.substr(start + 1);
  return SameNameCaseBlind(last, "NUL");
}

void ReloadEnvironment() {
  ChooseConsoleCodePage();
  LoadDrives();
  ForgetTempFolder();
  std::string folder;
  char drive;
  std::vector<std::string> names;
  if (SystemCurrentFolder(folder) && SplitUnderDrive(folder, drive, names)) {
    drives.currentDrive = drive;
    drives.currentNames[drive - 'A'] = names;
  } else {
    // A folder outside every drive cannot be shown: start in C's root.
    drives.currentDrive = 'C';
    EnterSystemFolder(drives.roots['C' - 'A']);
  }
  std::string language = SystemVariable("ZAVRO_LANG");
  drives.english = language.size() >= 2 && Upper(language[0]) == 'E' && Upper(language[1]) == 'N';
}

std::string DriveMapProblem() {
  EnsureLoaded();
  if (mapFault.kind == MapFault::NONE) return "";
  // The user's own text, but nothing in it may steer the terminal.
  std::string part;
  for (char c : mapFault.part) part += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
  std::string quoted(1, '"');
  quoted += VariableText(part);
  quoted += '"';
  part = quoted;
  std::string example = DRIVE_MAP_EXAMPLE;
  if (drives.english) {
    std::string where = mapFault.kind == MapFault::EMPTY ? ": an empty part in " + part
                        : mapFault.kind == MapFault::TWICE ? " at " + part + ": that drive is given twice"
                                                            : " at " + part;
    return "zavro: ZAVRO_DRIVES is wrong" + where +
           "; each part is a drive letter, = and a full path, with ; between them (" + example + ").";
  }
  std::string where = mapFault.kind == MapFault::EMPTY ? ": een leeg deel in " + part
                      : mapFault.kind == MapFault::TWICE ? " bij " + part + ": dat station staat er twee keer in"
                                                          : " bij " + part;
  return "zavro: ZAVRO_DRIVES is onjuist" + where +
         "; elk deel is een stationsletter, = en een volledig pad, met ; ertussen (" + example + ").";
}

bool EnglishOutput() {
  EnsureLoaded();
  return drives.english;
}

std::string CurrentFolder() {
  EnsureLoaded();
  return JoinWindows(drives.currentDrive, drives.currentNames[drives.currentDrive - 'A']);
}

bool PatternMatchesNoName(const std::string& pattern) { return pattern.find_first_of("\"<>|:\\") != std::string::npos; }

bool MatchesPattern(const std::string& pattern, const std::string& shown) {
  if (pattern == "*" || pattern == "*.*") return true;
  return Match(pattern.c_str(), shown.c_str());
}
