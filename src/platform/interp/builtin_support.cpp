// What the file built-ins share beside the tree-copy engine, the questions
// and the messages: the names a typed path or destination stands for, and
// making the folders of a path.
#include "platform/interp/builtin_support.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/interp/interp.h"
#include "platform/files/paths.h"

std::string ShownPath(const std::string& posixPath) {
  std::string winPath;
  if (ToWindowsPath(posixPath, winPath)) return winPath;
  return ShownName(posixPath);
}

std::string BaseName(const std::string& posixPath) {
  std::string path = posixPath;
  while (path.size() > 1 && path.back() == SYSTEM_SEPARATOR) path.pop_back();
  std::size_t slash = path.rfind(SYSTEM_SEPARATOR);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ParentPath(const std::string& posixPath) {
  std::string path = posixPath;
  while (path.size() > 1 && path.back() == SYSTEM_SEPARATOR) path.pop_back();
  std::size_t slash = path.rfind(SYSTEM_SEPARATOR);
  if (slash == std::string::npos) return ".";
  // A root keeps its separator: "/", and on Win32 "C:\".
  bool root = slash == 0 || (SYSTEM_SEPARATOR == '\\' && slash == 2 && path[1] == ':');
  return path.substr(0, root ? slash + 1 : slash);
}

std::string JoinPath(const std::string& folder, const std::string& name) { return JoinSystemPath(folder, name); }

void SplitLastName(const std::string& winPath, std::string& folder, std::string& name) {
  bool drive = winPath.size() >= 2 && winPath[1] == ':' &&
               ((winPath[0] >= 'A' && winPath[0] <= 'Z') || (winPath[0] >= 'a' && winPath[0] <= 'z'));
  std::size_t head = drive ? 2 : 0;
  std::string path = winPath;
  while (path.size() > head + 1 && EndsInSeparator(path)) path.pop_back();
  std::size_t cut = path.find_last_of("\\/");
  if (path.size() == head + 1 && EndsInSeparator(path)) cut = path.size() - 1;  // a root: no last name
  if (cut == std::string::npos || cut < head) {
    folder = path.substr(0, head);
    name = path.substr(head);
    return;
  }
  folder = path.substr(0, cut + 1);
  name = path.substr(cut + 1);
}

bool NameAllowed(const std::string& typedName) {
  for (char c : typedName) {
    if (static_cast<unsigned char>(c) < 32 || std::strchr("*?\"<>|:", c)) return false;
  }
  return true;
}

namespace {

// The name with the copy mark where the program puts it: before the last
// ".", or at the end of a name without one.
std::string WithCopyMark(const std::string& name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name + "(Kopie)";
  return name.substr(0, dot) + "(Kopie)" + name.substr(dot);
}

}  // namespace

std::string RealNameFor(const std::string& typedName, const std::string& srcPath) {
  // Without a '?' the typed name converts to the real one by itself.
  if (srcPath.empty() || typedName.find('?') == std::string::npos) return "";
  std::string real = BaseName(srcPath);
  std::string shown = ShownName(real);
  if (typedName == shown) return real;
  if (typedName == WithCopyMark(shown)) return WithCopyMark(real);
  return "";
}

bool FindDestination(const std::string& destination, bool entersFolder, std::string& posixPath) {
  if (ResolveExact(destination, posixPath)) return true;
  // Looked up as a name to make, the last name is no pattern: a '?' in it
  // never leads into a folder of another name.
  ResolvedPath found;
  if (!entersFolder || !ResolvePath(destination, true, found) || !IsFolder(found.posix)) return false;
  posixPath = found.posix;
  return true;
}

bool ResolveDestination(const std::string& destination, const std::string& srcPath, std::string& posixPath,
                        bool& exists) {
  std::string folder, name;
  SplitLastName(destination, folder, name);
  std::string real = RealNameFor(name, srcPath);
  if (!real.empty()) {
    // Only that real name counts: an entry of another name that shows alike
    // is no copy of this source.
    std::string folderPath;
    if (!ResolveExisting(folder.empty() ? "." : folder, folderPath) || !IsFolder(folderPath)) {
      InterpError(PathNotFoundText());
      return false;
    }
    posixPath = JoinPath(folderPath, real);
    exists = SystemEntryExists(posixPath);
    return true;
  }
  exists = FindDestination(destination, true, posixPath);
  if (exists) return true;
  ResolvedPath target;
  if (!ResolvePath(destination, true, target, true)) {
    // Where the system holds no such name, the folder is there and the
    // name is what is wrong.
    std::string folderPath;
    bool folderThere = ResolveExisting(folder.empty() ? "." : folder, folderPath) && IsFolder(folderPath);
    InterpError(folderThere && !NameAllowed(name) ? BadNameText() : PathNotFoundText());
    return false;
  }
  posixPath = target.posix;
  if (!NameAllowed(name)) {
    InterpError(BadNameText());
    return false;
  }
  return true;
}

bool LandingPath(const std::string& destination, const std::string& srcPath, std::string& landing) {
  std::string destPath;
  bool exists = false;
  return ResolveDestination(destination, srcPath, destPath, exists) &&
         LandingIn(destination, srcPath, destPath, exists, landing);
}

bool LandingIn(const std::string& destination, const std::string& srcPath, const std::string& destPath,
               bool exists, std::string& landing) {
  if (exists && IsFolder(destPath)) {
    landing = JoinPath(destPath, BaseName(srcPath));
    return true;
  }
  if (EndsInSeparator(destination)) {
    InterpError(PathNotFoundText());
    return false;
  }
  landing = destPath;
  return true;
}

bool EndsInSeparator(const std::string& winPath) {
  return !winPath.empty() && (winPath.back() == '\\' || winPath.back() == '/');
}

bool MakeFolders(const std::string& winPath, std::string& posixPath, bool& existed, const std::string& lastName) {
  existed = false;
  std::string path = winPath;
  std::size_t headLength = 0;
  if (path.size() >= 2 && path[1] == ':') headLength = 2;
  if (path.size() > headLength && (path[headLength] == '\\' || path[headLength] == '/')) ++headLength;
  while (path.size() > headLength && EndsInSeparator(path)) path.pop_back();
  std::vector<std::size_t> ends;  // where each prefix of the path ends
  for (std::size_t at = headLength; at < path.size(); ++at) {
    bool separator = path[at] == '\\' || path[at] == '/';
    if (separator && at > headLength && path[at - 1] != '\\' && path[at - 1] != '/') ends.push_back(at);
  }
  ends.push_back(path.size());
  if (path.size() == headLength) {
    // A drive or a root: it exists or it is not there at all.
    if (!ResolveExisting(path, posixPath)) {
      InterpError(PathNotFoundText());
      return false;
    }
    existed = true;
    return true;
  }
  auto prefixOf = [&](std::size_t i) { return path.substr(0, ends[i]); };
  auto lastReal = [&](std::size_t i) { return i + 1 == ends.size() && !lastName.empty(); };
  // Finds the entry a prefix names; false when there is none yet.
  auto find = [&](std::size_t i, bool& lookedUp) {
    lookedUp = true;
    if (!lastReal(i)) return ResolveExisting(prefixOf(i), posixPath);
    std::string before = i == 0 ? path.substr(0, headLength) : prefixOf(i - 1);
    std::string folderPath;
    lookedUp = ResolveExisting(before.empty() ? "." : before, folderPath);
    posixPath = JoinPath(folderPath, lastName);
    return lookedUp && SystemEntryExists(posixPath);
  };
  // The folders there already. A file on the way is an error; a file where
  // the last folder should be counts as there.
  std::size_t missing = 0;
  for (; missing < ends.size(); ++missing) {
    bool lookedUp = true;
    if (!find(missing, lookedUp)) {
      if (lookedUp) break;
      InterpError(PathNotFoundText());
      return false;
    }
    if (IsFolder(posixPath)) continue;
    if (missing + 1 < ends.size()) {
      InterpError(PathNotFoundText());
      return false;
    }
    existed = true;
    return true;
  }
  if (missing == ends.size()) {
    existed = true;
    return true;
  }
  // Nothing is made when any new name is one Windows forbids.
  for (std::size_t i = missing; i < ends.size(); ++i) {
    std::string prefix = prefixOf(i);
    std::size_t slash = prefix.find_last_of("\\/");
    std::string name = prefix.substr(slash == std::string::npos || slash < headLength ? headLength : slash + 1);
    if (!lastReal(i) && !NameAllowed(name)) {
      InterpError(BadNameText());
      return false;
    }
  }
  for (std::size_t i = missing; i < ends.size(); ++i) {
    if (lastReal(i)) {
      if (i != missing) posixPath = JoinPath(posixPath, lastName);
    } else if (!ResolveForCreate(prefixOf(i), posixPath)) {
      InterpError(PathNotFoundText());
      return false;
    }
    if (!MakeSystemFolder(posixPath) && errno != EEXIST) {
      InterpError(ErrorText(errno));
      return false;
    }
  }
  return true;
}

std::string FormatNumber(std::int64_t value, char separator) {
  char digits[32];
  int length = 0;
  std::uint64_t rest = value < 0 ? 0 : static_cast<std::uint64_t>(value);
  do {
    digits[length++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest);
  char text[48];
  int used = 0;
  for (int i = length - 1; i >= 0; --i) {
    text[used++] = digits[i];
    if (i > 0 && i % 3 == 0) text[used++] = separator;
  }
  return std::string(text, static_cast<std::size_t>(used));
}
