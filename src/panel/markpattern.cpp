#include "panel/markpattern.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/state.h"
#include "app/tempfiles.h"
#include "console/input.h"
#include "panel/listing.h"
#include "platform/console/console.h"
#include "platform/files/files.h"
#include "platform/interp/command.h"

namespace {

// Listing lines read at a time while the marks are set.
constexpr int LINES_AT_A_TIME = 512;

std::string WithoutOuterBlanks(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The pattern typed on the header row, "" after Escape or an empty line.
std::string ReadPattern(const std::string& prompt) {
  std::string pattern = WithoutOuterBlanks(InputOnHeaderRow(prompt));
  if (pattern.size() >= 2 && pattern.front() == '"' && pattern.back() == '"') {
    pattern = WithoutOuterBlanks(pattern.substr(1, pattern.size() - 2));
  }
  return pattern;
}

// The names of the folder shown that dir finds for the pattern. A pattern
// that could name another folder, or close its quotes, gives none.
bool NamesFitting(const std::string& pattern, std::unordered_set<std::string>& names) {
  if (pattern.find_first_of("\\/:\"") != std::string::npos) return false;
  RunCommand("dir /b /a \"" + state.currentPath + pattern + "\">" + SlotFileInCommand(DESTINATION_TAIL));
  TextFile* found = OpenTextRead(SlotFilePath(DESTINATION_TAIL));
  std::string line;
  while (found && ReadTextLine(found, line)) {
    if (!line.empty()) names.insert(line);
  }
  if (found) CloseText(found);
  return true;
}

// Calls change(flag, line) for each listing line that has a flag, but the
// way up.
template <typename Change>
void ForEachFlaggedLine(Change change) {
  std::vector<std::string> lines;
  std::int64_t count = std::min<std::int64_t>(CountListingLines(), MAX_SELECTION - 1);
  for (std::int64_t first = 1; first <= count; first += LINES_AT_A_TIME) {
    int wanted = static_cast<int>(std::min<std::int64_t>(LINES_AT_A_TIME, count - first + 1));
    ReadListingLines(first, wanted, lines);
    for (int i = 0; i < wanted && i < static_cast<int>(lines.size()); ++i) {
      if (EntryName(lines[i]) == "..") continue;
      change(state.selectionFlags[first + i], lines[i]);
    }
  }
}

void MarkFitting(const std::string& prompt, unsigned char mark) {
  std::string pattern = ReadPattern(prompt);
  state.currentKey = "";
  if (pattern.empty()) return;
  std::unordered_set<std::string> names;
  if (!NamesFitting(pattern, names)) {
    PutText("\a");
    return;
  }
  ForEachFlaggedLine([&](unsigned char& flag, const std::string& line) {
    if (names.count(EntryName(line))) flag = mark;
  });
}

}  // namespace

void MarkByPattern() { MarkFitting(" Markeren: ", 1); }

void UnmarkByPattern() { MarkFitting(" Niet meer markeren: ", 0); }

void InvertFileMarks() {
  ForEachFlaggedLine([](unsigned char& flag, const std::string& line) {
    if (!IsFolderLine(line)) flag ^= 1;
  });
}
