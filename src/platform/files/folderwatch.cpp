// What the folder watch has in common on every system.
#include "platform/files/folderwatch.h"

#include <algorithm>
#include <cstdlib>

int RelistSeconds() {
  constexpr int DEFAULT_SECONDS = 3;
  const char* value = std::getenv("ZAVRO_RELIST");
  if (value == nullptr || *value == '\0') return DEFAULT_SECONDS;
  char* end = nullptr;
  long seconds = std::strtol(value, &end, 10);
  if (*end != '\0' || seconds < 0) return DEFAULT_SECONDS;
  return static_cast<int>(std::min(seconds, 86400L));
}
