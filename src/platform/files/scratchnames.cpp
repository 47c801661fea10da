// The scratch names of the tree copy, on both systems: a file copy is
// written under one in its destination folder before it gets its name.
#include "platform/files/treecopy_parts.h"

#include <cstdlib>

const char SCRATCH_PREFIX[] = "zv~";

std::string ScratchHostTag(std::string hostName) {
  for (char& c : hostName) {
    if (c == '/' || c == '~') c = '_';
  }
  return hostName.empty() ? std::string("host") : hostName;
}

std::string ScratchName(const std::string& hostTag, unsigned long process) {
  static unsigned counter = 0;
  return SCRATCH_PREFIX + hostTag + "~" + std::to_string(process) + "~" + std::to_string(++counter);
}

unsigned long ScratchOwner(const std::string& name, const std::string& hostTag) {
  std::string mine = SCRATCH_PREFIX + hostTag + "~";
  if (name.compare(0, mine.size(), mine) != 0) return 0;
  std::string rest = name.substr(mine.size());
  std::size_t tilde = rest.find('~');
  if (tilde == 0 || tilde == std::string::npos || tilde + 1 == rest.size() ||
      rest.find_first_not_of("0123456789~") != std::string::npos || rest.find('~', tilde + 1) != std::string::npos) {
    return 0;
  }
  long pid = std::atol(rest.substr(0, tilde).c_str());
  return pid > 0 ? static_cast<unsigned long>(pid) : 0;
}
