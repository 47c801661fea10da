// What the file built-ins share that compares real paths: POSIX's
// realpath, every link and mount on the way resolved.
#include "platform/interp/builtin_support.h"

#include <cstdlib>
#include <string>

#include "platform/files/paths.h"

bool IsInsideOrSame(const std::string& inner, const std::string& outer) {
  char* outerReal = realpath(outer.c_str(), nullptr);
  if (!outerReal) return false;
  // The inner path may not exist yet: resolve its deepest existing folder.
  std::string probe = inner;
  char* innerReal = nullptr;
  std::string rest;
  while (!(innerReal = realpath(probe.c_str(), nullptr))) {
    if (probe == "/" || probe == ".") break;
    rest.insert(0, BaseName(probe));
    rest.insert(0, 1, '/');
    probe = ParentPath(probe);
  }
  bool inside = false;
  if (innerReal) {
    std::string full = std::string(innerReal) + rest;
    std::string base = outerReal;
    inside = full == base || (full.size() > base.size() && full.compare(0, base.size(), base) == 0 &&
                              (base == "/" || full[base.size()] == '/'));
  }
  std::free(innerReal);
  std::free(outerReal);
  return inside;
}

bool IsDriveRoot(const std::string& posixPath) {
  char* real = realpath(posixPath.c_str(), nullptr);
  if (!real) return false;
  bool root = std::string(real) == "/";
  for (char drive = 'A'; drive <= 'Z' && !root; ++drive) {
    std::string driveRoot = DriveRoot(drive);
    if (driveRoot.empty()) continue;
    char* rootReal = realpath(driveRoot.c_str(), nullptr);
    root = rootReal && std::string(rootReal) == real;
    std::free(rootReal);
  }
  std::free(real);
  return root;
}
