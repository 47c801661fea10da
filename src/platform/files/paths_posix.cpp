// Windows paths on the POSIX file system: the drive roots as folders, the
// code page 850 names and the lookup of a component (exact, then
// case-blind, then by its shown form; ambiguity is "not found").
#include "platform/files/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/console/textcolumns.h"
#include "platform/files/files.h"
#include "platform/files/system.h"

namespace {

// Collapses "//", "." and ".." of an absolute POSIX path.
std::string NormalisePosix(const std::string& path) {
  std::vector<std::string> parts;
  CollapseNames(path, 0, "/", parts);
  std::string result;
  for (const std::string& part : parts) result += "/" + part;
  return result.empty() ? "/" : result;
}

std::string CanonicalRoot(const std::string& path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer)) return buffer;
  return NormalisePosix(path);
}

}  // namespace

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

std::string JoinSystem(const std::string& root, const std::vector<std::string>& names) {
  std::string path = root;
  for (const std::string& name : names) {
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
  }
  return path;
}

// The accented letters that have both forms in the code page.
unsigned char UpperCp850(unsigned char byte) {
  char32_t c = Cp850ToUnicode(byte);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
    int u = UnicodeToCp850(c - 0x20);
    if (u >= 0) return static_cast<unsigned char>(u);
  }
  return byte;
}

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
  NameTally tally;
  while (dirent* entry = readdir(dir)) {
    const char* raw = entry->d_name;
    if (std::strcmp(raw, ".") == 0 || std::strcmp(raw, "..") == 0) continue;
    std::string shown = ShownName(raw);
    // In UTF-8 a letter and its other case may differ in length.
    if (shown.size() != name.size() && !Utf8Console()) continue;
    TallyEntry(tally, raw, shown, name, exactOnly);
  }
  closedir(dir);
  Lookup tallied = TalliedEntry(tally, posixName);
  if (tallied != MISSING) return tallied;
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
  const FoldTables& folds = Folds();
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (folds.upper[static_cast<unsigned char>(a[i])] != folds.upper[static_cast<unsigned char>(b[i])]) {
      return false;
    }
  }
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

void SystemDrives(std::string roots[26]) {
  for (int d = 0; d < 26; ++d) roots[d].clear();
  roots['C' - 'A'].assign(1, '/');
}

std::string SystemVariable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string VariableText(const std::string& value) { return value; }

const char* const DRIVE_MAP_EXAMPLE = "D=/mnt/data;E=/media/usb";

std::string MappedRoot(const std::string& folder) {
  return folder.empty() || folder[0] != '/' ? "" : CanonicalRoot(folder);
}

bool SystemCurrentFolder(std::string& folder) {
  char buffer[PATH_MAX];
  if (!getcwd(buffer, sizeof buffer)) return false;
  folder = NormalisePosix(buffer);
  return true;
}

void EnterSystemFolder(const std::string& folder) {
  if (chdir(folder.c_str()) != 0) {
    // Nothing to fall back on; lookups still start from C's root.
  }
}

bool NewNameAllowed(const std::string&) { return true; }

bool EntryExists(const std::string& posixPath) {
  struct stat st;
  return lstat(posixPath.c_str(), &st) == 0;
}

bool ChangeFolder(const std::string& path) {
  EnsureLoaded();
  ResolvedPath resolved;
  if (!ResolvePath(path, false, resolved)) return false;
  if (!IsFolder(resolved.posix) || chdir(resolved.posix.c_str()) != 0) return false;
  NoteCurrentFolder(resolved);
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
