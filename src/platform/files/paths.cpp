// Windows paths on the POSIX file system: the drive map, each drive's
// current folder, the code page 850 names and the lookup of a component
// (exact, then case-blind, then by its shown form; ambiguity is "not found").
#include "platform/files/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/files/files.h"
#include "platform/interp/interp.h"
#include "platform/console/textcolumns.h"

namespace {

struct DriveMap {
  bool loaded = false;
  std::string roots[26];                       // POSIX root per letter, "" unmapped
  std::vector<std::string> currentNames[26];   // POSIX names below the root
  char currentDrive = 'C';
  bool english = false;                        // ZAVRO_LANG=en
};

DriveMap drives;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Collapses "//", "." and ".." of an absolute POSIX path.
std::string NormalisePosix(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < path.size()) {
    std::size_t end = path.find('/', i);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(i, end - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = end + 1;
  }
  std::string result;
  for (const std::string& part : parts) result += "/" + part;
  return result.empty() ? "/" : result;
}

std::string CanonicalRoot(const std::string& path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer)) return buffer;
  return NormalisePosix(path);
}

// A part of ZAVRO_DRIVES that does not say letter=/folder: its text, and
// whether it was empty or named a drive given before; kind is NONE while
// the map is sound.
enum class MapFault { NONE, MALFORMED, EMPTY, TWICE };
struct DriveMapFault {
  MapFault kind = MapFault::NONE;
  std::string part;
};
DriveMapFault mapFault;

// A map that does not parse is not taken in part: C: would become "/" and
// the whole file system reachable where the user meant to fence it in.
// The parts that do parse are kept for callers that go on all the same.
void LoadDrives() {
  for (int d = 0; d < 26; ++d) {
    drives.roots[d].clear();
    drives.currentNames[d].clear();
  }
  drives.loaded = true;
  drives.roots['C' - 'A'].assign(1, '/');
  mapFault = DriveMapFault();
  const char* map = std::getenv("ZAVRO_DRIVES");
  if (!map || !*map) return;
  std::string text = map;
  bool given[26] = {};
  for (std::size_t i = 0; i <= text.size();) {
    std::size_t end = text.find(';', i);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(i, end - i);
    i = end + 1;
    std::size_t first = item.find_first_not_of(' ');
    item = first == std::string::npos ? "" : item.substr(first);
    while (!item.empty() && item.back() == ' ') item.pop_back();
    DriveMapFault fault;
    if (item.empty()) {
      fault = {MapFault::EMPTY, text};
    } else if (item.size() < 3 || !IsLetter(item[0]) || item[1] != '=' || item[2] != '/') {
      fault = {MapFault::MALFORMED, item};
    } else if (given[Upper(item[0]) - 'A']) {
      fault = {MapFault::TWICE, item};
    } else {
      given[Upper(item[0]) - 'A'] = true;
      drives.roots[Upper(item[0]) - 'A'] = CanonicalRoot(item.substr(2));
    }
    if (fault.kind != MapFault::NONE && mapFault.kind == MapFault::NONE) mapFault = fault;
  }
}

void EnsureLoaded() {
  if (!drives.loaded) ReloadEnvironment();
}

// The drive whose root holds posix (longest root wins) and the names below it.
bool SplitUnderDrive(const std::string& posix, char& drive, std::vector<std::string>& names) {
  int best = -1;
  std::size_t bestLength = 0;
  for (int d = 0; d < 26; ++d) {
    const std::string& root = drives.roots[d];
    if (root.empty()) continue;
    bool inside = root == "/" || posix == root ||
                  (posix.compare(0, root.size(), root) == 0 && posix.size() > root.size() &&
                   posix[root.size()] == '/');
    if (inside && (best < 0 || root.size() > bestLength)) {
      best = d;
      bestLength = root.size();
    }
  }
  if (best < 0) return false;
  drive = static_cast<char>('A' + best);
  names.clear();
  std::size_t i = drives.roots[best] == "/" ? 1 : bestLength + 1;
  while (i < posix.size()) {
    std::size_t end = posix.find('/', i);
    if (end == std::string::npos) end = posix.size();
    if (end > i) names.push_back(posix.substr(i, end - i));
    i = end + 1;
  }
  return true;
}

std::string JoinPosix(char drive, const std::vector<std::string>& names) {
  std::string path = drives.roots[drive - 'A'];
  for (const std::string& name : names) {
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
  }
  return path;
}

std::string JoinWindows(char drive, const std::vector<std::string>& names) {
  std::string path = std::string(1, drive) + ":\\";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) path += '\\';
    path += ShownName(names[i]);
  }
  return path;
}

// Case folding for code page 850 bytes: ASCII and the accented letters that
// have both forms in the code page.
// asciiUpper serves UTF-8 names, whose bytes past ASCII are parts of
// characters, not letters.
struct FoldTables {
  unsigned char upper[256];
  unsigned char asciiUpper[256];
  FoldTables() {
    for (int b = 0; b < 256; ++b) {
      upper[b] = static_cast<unsigned char>(b);
      asciiUpper[b] = static_cast<unsigned char>(b >= 'a' && b <= 'z' ? b - 32 : b);
      char32_t c = Cp850ToUnicode(static_cast<unsigned char>(b));
      if (b >= 'a' && b <= 'z') {
        upper[b] = static_cast<unsigned char>(b - 32);
      } else if (b >= 128 && c >= 0xE0 && c <= 0xFE && c != 0xF7) {
        int u = UnicodeToCp850(c - 0x20);
        if (u >= 0) upper[b] = static_cast<unsigned char>(u);
      }
    }
  }
};
const FoldTables FOLD;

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

enum Lookup { FOUND, MISSING, AMBIGUOUS };

// Finds the entry of folder dirPosix meant by a code page 850 name. A name
// holding '?' may stand for any of several raw names, so it is taken only
// when its shown form picks exactly one entry. reached tells whether the
// entry itself answered (not only the folder's list of names, which a
// folder without search permission still gives). With exactOnly the
// case-blind match is left out: the name stands for no other entry. With
// patternAllowed a name no shown name equals is a pattern for one entry.
Lookup LookupName(const std::string& dirPosix, const std::string& name, std::string& posixName, bool& reached,
                  bool exactOnly, bool patternAllowed) {
  reached = false;
  std::string utf8 = Cp850ToUtf8(name);
  std::string base = dirPosix == "/" ? "/" : dirPosix + "/";
  bool mayCollide = name.find('?') != std::string::npos;
  struct stat st;
  if (!mayCollide && lstat((base + utf8).c_str(), &st) == 0) {
    posixName = utf8;
    reached = true;
    return FOUND;
  }
  DIR* dir = opendir(dirPosix.c_str());
  if (!dir) return MISSING;
  int exact = 0, folded = 0;
  std::string exactName, foldedName;
  while (dirent* entry = readdir(dir)) {
    const char* raw = entry->d_name;
    if (std::strcmp(raw, ".") == 0 || std::strcmp(raw, "..") == 0) continue;
    std::string shown = ShownName(raw);
    // In UTF-8 a letter and its other case may differ in length.
    if (shown.size() != name.size() && !Utf8Console()) continue;
    if (shown == name) {
      ++exact;
      exactName = raw;
    } else if (!exactOnly && SameNameCaseBlind(shown, name)) {
      ++folded;
      foldedName = raw;
    }
  }
  closedir(dir);
  if (exact == 1) {
    posixName = exactName;
    return FOUND;
  }
  if (exact > 1) return AMBIGUOUS;
  if (folded == 1) {
    posixName = foldedName;
    return FOUND;
  }
  if (folded > 1) return AMBIGUOUS;
  // A '?' no shown name holds there is a pattern, read as dir reads it (in
  // UTF-8 it stands for one character, not one byte): the one entry it
  // matches is meant, as dir lists it; several are no one entry.
  if (!mayCollide || !patternAllowed || name.find('*') != std::string::npos) return MISSING;
  dir = opendir(dirPosix.c_str());
  if (!dir) return MISSING;
  int matched = 0;
  while (dirent* entry = readdir(dir)) {
    const char* raw = entry->d_name;
    if (std::strcmp(raw, ".") == 0 || std::strcmp(raw, "..") == 0) continue;
    if (!MatchesPattern(name, ShownName(raw))) continue;
    ++matched;
    posixName = raw;
  }
  closedir(dir);
  return matched == 1 ? FOUND : matched > 1 ? AMBIGUOUS : MISSING;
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

}  // namespace

bool IsFolder(const std::string& posixPath) {
  struct stat st;
  return stat(posixPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool SameNameCaseBlind(const std::string& a, const std::string& b) {
  if (Utf8Console()) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
      if (FoldedCharacter(a, i) != FoldedCharacter(b, j)) return false;
    }
    return i == a.size() && j == b.size();
  }
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FOLD.upper[static_cast<unsigned char>(a[i])] != FOLD.upper[static_cast<unsigned char>(b[i])]) {
      return false;
    }
  }
  return true;
}

unsigned char FoldCp850(unsigned char byte) { return FoldTable()[byte]; }

const unsigned char* FoldTable() { return Utf8Console() ? FOLD.asciiUpper : FOLD.upper; }

bool ResolvePath(const std::string& winPath, bool forCreate, ResolvedPath& result, bool exactLast) {
  EnsureLoaded();
  char drive;
  std::vector<std::string> names, components;
  SplitWindows(winPath, drive, names, components);
  if (drives.roots[drive - 'A'].empty()) return false;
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
    std::string folder = JoinPosix(drive, names);
    std::string posixName;
    // Finding a name in it proves the folder is one, which spares a stat
    // of each folder on the way when every name is there.
    bool reached = false;
    // Only the last name of a path read, never one made, removed or
    // changed, may be a pattern.
    Lookup found = LookupName(folder, part, posixName, reached, last && exactLast, last && !exactLast && !forCreate);
    if (found != FOUND && !IsFolder(folder)) return false;
    if (found == AMBIGUOUS) return false;
    if (found == MISSING) {
      if (!(last && forCreate)) return false;
      posixName = Cp850ToUtf8(part);
    }
    checked = reached;
    names.push_back(posixName);
  }
  std::string posix = JoinPosix(drive, names);
  if ((!forCreate || components.empty()) && !checked) {
    struct stat st;
    if (lstat(posix.c_str(), &st) != 0) return false;
  }
  result.drive = drive;
  result.names = names;
  result.posix = std::move(posix);
  result.windows = JoinWindows(drive, names);
  return true;
}

bool ResolveExisting(const std::string& winPath, std::string& posixPath) {
  ResolvedPath resolved;
  if (!ResolvePath(winPath, false, resolved)) return false;
  posixPath = resolved.posix;
  return true;
}

bool ResolveExact(const std::string& winPath, std::string& posixPath) {
  ResolvedPath resolved;
  if (!ResolvePath(winPath, false, resolved, true)) return false;
  posixPath = resolved.posix;
  return true;
}

bool ResolveForCreate(const std::string& winPath, std::string& posixPath) {
  ResolvedPath resolved;
  if (!ResolvePath(winPath, true, resolved)) return false;
  posixPath = resolved.posix;
  return true;
}

bool ToWindowsPath(const std::string& posixPath, std::string& winPath) {
  EnsureLoaded();
  std::string full = posixPath;
  if (full.empty() || full[0] != '/') {
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer)) return false;
    full = std::string(buffer) + "/" + full;
  }
  full = NormalisePosix(full);
  char drive;
  std::vector<std::string> names;
  if (!SplitUnderDrive(full, drive, names)) {
    char buffer[PATH_MAX];
    if (!realpath(full.c_str(), buffer) || !SplitUnderDrive(buffer, drive, names)) return false;
  }
  winPath = JoinWindows(drive, names);
  return true;
}

namespace {

// Decodes one UTF-8 character at text[i]; returns its code point and moves
// i past it, or returns -1 for a byte that starts no valid character.
long DecodeAt(const std::string& text, std::size_t& i) {
  char32_t character = 0;
  int length = DecodeUtf8(reinterpret_cast<const unsigned char*>(text.data()) + i, text.size() - i, character);
  if (length == 0) {
    ++i;
    return -1;
  }
  i += static_cast<std::size_t>(length);
  return static_cast<long>(character);
}


// Printable ASCII that Windows also allows in a name: shown as it is.
struct PlainTable {
  bool plain[256];
  PlainTable() {
    for (int b = 0; b < 256; ++b) plain[b] = b >= 0x20 && b < 0x7F && !std::strchr("\"*?<>|:\\", b);
  }
};
const PlainTable PLAIN;

}  // namespace

std::string ShownName(const std::string& posixName) {
  // Most names are plain throughout and are shown unchanged.
  std::size_t i = 0;
  while (i < posixName.size() && PLAIN.plain[static_cast<unsigned char>(posixName[i])]) ++i;
  if (i == posixName.size()) return posixName;
  std::string shown(posixName, 0, i);
  shown.reserve(posixName.size());
  while (i < posixName.size()) {
    unsigned char b = static_cast<unsigned char>(posixName[i]);
    if (b >= 0x20 && b < 0x7F) {
      ++i;
      shown += std::strchr("\"*?<>|:\\", b) ? '?' : static_cast<char>(b);
      continue;
    }
    std::size_t start = i;
    long c = DecodeAt(posixName, i);
    if (Utf8Console()) {
      // UTF-8 names travel as they are; a control character or an
      // undecodable byte still shows as '?'.
      if (c < 0xA0) {
        shown += '?';
      } else {
        shown.append(posixName, start, i - start);
      }
      continue;
    }
    int byte = c < 0xA0 ? -1 : UnicodeToCp850(static_cast<char32_t>(c));
    shown += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return shown;
}

std::string Utf8ToCp850(const std::string& text) {
  if (Utf8Console()) return text;
  std::string result;
  result.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    long c = DecodeAt(text, i);
    int byte = c < 0 ? -1 : (c < 0x80 ? static_cast<int>(c) : UnicodeToCp850(static_cast<char32_t>(c)));
    result += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return result;
}

std::string Cp850ToUtf8(const std::string& text) {
  if (Utf8Console()) return text;
  std::string utf8;
  utf8.reserve(text.size());
  for (char ch : text) {
    unsigned char b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      utf8 += ch;
    } else {
      AppendUtf8(utf8, Cp850ToUnicode(b));
    }
  }
  return utf8;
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
  char buffer[PATH_MAX];
  char drive;
  std::vector<std::string> names;
  if (getcwd(buffer, sizeof buffer) && SplitUnderDrive(NormalisePosix(buffer), drive, names)) {
    drives.currentDrive = drive;
    drives.currentNames[drive - 'A'] = names;
  } else {
    // A folder outside every drive cannot be shown: start in C's root.
    drives.currentDrive = 'C';
    if (chdir(drives.roots['C' - 'A'].c_str()) != 0) {
      // Nothing to fall back on; lookups still start from C's root.
    }
  }
  const char* language = std::getenv("ZAVRO_LANG");
  drives.english = language && (language[0] == 'e' || language[0] == 'E') &&
                   (language[1] == 'n' || language[1] == 'N');
}

std::string DriveMapProblem() {
  EnsureLoaded();
  if (mapFault.kind == MapFault::NONE) return "";
  // The user's own text, but nothing in it may steer the terminal.
  std::string part;
  for (char c : mapFault.part) part += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
  part = "\"" + part + "\"";
  if (drives.english) {
    std::string where = mapFault.kind == MapFault::EMPTY ? ": an empty part in " + part
                        : mapFault.kind == MapFault::TWICE ? " at " + part + ": that drive is given twice"
                                                            : " at " + part;
    return "zavro: ZAVRO_DRIVES is wrong" + where +
           "; each part is a drive letter, = and a full path, with ; between them (D=/mnt/data;E=/media/usb).";
  }
  std::string where = mapFault.kind == MapFault::EMPTY ? ": een leeg deel in " + part
                      : mapFault.kind == MapFault::TWICE ? " bij " + part + ": dat station staat er twee keer in"
                                                          : " bij " + part;
  return "zavro: ZAVRO_DRIVES is onjuist" + where +
         "; elk deel is een stationsletter, = en een volledig pad, met ; ertussen (D=/mnt/data;E=/media/usb).";
}

bool EnglishOutput() {
  EnsureLoaded();
  return drives.english;
}

bool ChangeFolder(const std::string& path) {
  EnsureLoaded();
  ResolvedPath resolved;
  if (!ResolvePath(path, false, resolved)) return false;
  if (!IsFolder(resolved.posix) || chdir(resolved.posix.c_str()) != 0) return false;
  drives.currentDrive = resolved.drive;
  drives.currentNames[resolved.drive - 'A'] = resolved.names;
  return true;
}

bool FolderInsideDrives(const std::string& path) {
  EnsureLoaded();
  ResolvedPath resolved;
  char buffer[PATH_MAX];
  if (!ResolvePath(path, false, resolved) || !realpath(resolved.posix.c_str(), buffer)) return false;
  std::string target = buffer;
  for (const std::string& root : drives.roots) {
    if (root.empty()) continue;
    char rootBuffer[PATH_MAX];
    std::string real = realpath(root.c_str(), rootBuffer) ? rootBuffer : root;
    if (real == "/" || target == real ||
        (target.compare(0, real.size(), real) == 0 && target.size() > real.size() && target[real.size()] == '/')) {
      return true;
    }
  }
  return false;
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
