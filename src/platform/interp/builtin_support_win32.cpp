// What the file built-ins share that compares real paths, on Win32: a
// volume's root as the system names it, or a drive of the drive map.
#include "platform/files/system_win32.h"

#include <string>

#include "platform/files/paths.h"
#include "platform/interp/builtin_support.h"

namespace {

std::string WithoutEndSeparator(std::string path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  if (path.size() == 2 && path[1] == ':') path.push_back('\\');
  return path;
}

}  // namespace

bool IsDriveRoot(const std::string& posixPath) {
  std::string path = WithoutEndSeparator(posixPath);
  wchar_t volume[MAX_PATH + 1];
  if (GetVolumePathNameW(ToWide(path).c_str(), volume, MAX_PATH + 1) &&
      SameSystemName(WithoutEndSeparator(FromWide(volume)), path)) {
    return true;
  }
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    std::string root = DriveRoot(drive);
    if (!root.empty() && SameSystemName(WithoutEndSeparator(root), path)) return true;
  }
  return false;
}

// The real paths of both, every link and junction on the way followed; an
// inner path not made yet goes by its deepest existing folder.
bool IsInsideOrSame(const std::string& inner, const std::string& outer) {
  std::string base, full;
  if (!FinalSystemPath(outer, base)) return false;
  std::string probe = inner, rest;
  while (!FinalSystemPath(probe, full)) {
    std::string up = ParentPath(probe);
    if (up == probe || up == ".") return false;
    rest.insert(0, BaseName(probe));
    rest.insert(0, 1, '\\');
    probe = up;
  }
  full = WithoutEndSeparator(full) + rest;
  base = WithoutEndSeparator(base);
  if (full.size() < base.size() || !SameSystemName(full.substr(0, base.size()), base)) return false;
  return full.size() == base.size() || full[base.size()] == '\\' || base.back() == '\\';
}
