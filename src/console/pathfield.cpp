#include "console/pathfield.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/textcolumns.h"
#include "platform/files/files.h"

namespace {

unsigned char Folded(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : static_cast<unsigned char>(c);
}

// Whether name begins with start, letters in either case alike (the ASCII
// letters; any other byte as it is, so that a UTF-8 character is compared
// whole).
bool BeginsWith(const std::string& name, const std::string& start) {
  if (name.size() < start.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i) {
    if (Folded(name[i]) != Folded(start[i])) return false;
  }
  return true;
}

// How many bytes all candidates share at their start (letters in either
// case alike, or exactly), cut back to a whole character.
std::size_t CommonStart(const std::vector<std::string>& names, bool caseBlind) {
  std::size_t common = names.front().size();
  for (const std::string& name : names) {
    std::size_t i = 0;
    auto same = [&](char a, char b) { return caseBlind ? Folded(a) == Folded(b) : a == b; };
    while (i < common && i < name.size() && same(name[i], names.front()[i])) ++i;
    common = i;
  }
  const std::string& first = names.front();
  std::size_t whole = 0;
  while (whole < common) {
    std::size_t next = Utf8Console() ? NextCharacter(first, whole) : whole + 1;
    if (next > common) break;
    whole = next;
  }
  return whole;
}

}  // namespace

std::string WithHomeFolder(const std::string& typed) {
  bool home = typed == "~" || typed.starts_with("~\\") || typed.starts_with("~/");
  if (!home) return typed;
  std::string folder = HomeFolder();
  if (folder.empty()) return typed;
  std::string rest = typed.substr(1);
  if (!rest.empty()) rest[0] = '\\';
  if (!folder.empty() && folder.back() == '\\' && !rest.empty()) rest.erase(0, 1);
  return folder + rest;
}

std::string CompletedPath(const std::string& head, std::vector<std::string>& candidates) {
  candidates.clear();
  // A leading quote stays where it is; the path is what follows it.
  std::size_t from = head.starts_with("\"") ? 1 : 0;
  std::string path = head.substr(from);
  std::size_t separator = path.find_last_of("\\/");
  std::size_t partStart = separator != std::string::npos ? separator + 1
                          : (path.size() >= 2 && path[1] == ':') ? 2
                                                                 : 0;
  std::string folder = path.substr(0, partStart);
  std::string part = path.substr(partStart);
  if (part == "~" && folder.empty()) {
    // "~" alone: the home folder itself, as a shell completes it.
    std::string home = HomeFolder();
    if (home.empty()) return head;
    return head.substr(0, from) + "~\\";
  }
  std::vector<FolderEntryName> entries;
  if (!ListFolderNames(WithHomeFolder(folder), entries)) return head;
  std::vector<std::string> names;
  for (const FolderEntryName& entry : entries) {
    if (entry.name.starts_with(".") && !part.starts_with(".")) continue;
    if (!BeginsWith(entry.name, part)) continue;
    names.push_back(entry.name + (entry.folder ? "\\" : ""));
  }
  if (names.empty()) return head;
  std::sort(names.begin(), names.end());
  candidates = names;
  // The candidates' own letters, as far as they agree exactly; names that
  // differ only in case within what was typed ("DATA" and "data") leave the
  // typed part as it is, so that no one of them is picked for the user.
  std::size_t common = CommonStart(names, true);
  std::size_t exact = CommonStart(names, false);
  std::string completion = exact >= common        ? names.front().substr(0, common)
                           : exact >= part.size() ? names.front().substr(0, exact)
                                                  : part;
  return head.substr(0, from) + folder + completion;
}

void ShowCandidates(int firstRow, const std::vector<std::string>& candidates) {
  int width = 0;
  for (const std::string& name : candidates) width = std::max(width, TextColumns(name) + 2);
  int columns = GetConsoleColumns();  // 80, or a wide panel's
  width = std::min(width, columns);
  int perRow = std::max(1, columns / width);
  int lastRow = GetConsoleRows() - 1;
  std::size_t shown = 0;
  for (int row = firstRow; row <= lastRow && shown < candidates.size(); ++row) {
    std::string line;
    for (int column = 0; column < perRow && shown < candidates.size(); ++column) {
      bool lastPlace = row == lastRow && column == perRow - 1 && shown + 1 < candidates.size();
      line += FitToColumns(lastPlace ? "..." : candidates[shown], width);
      ++shown;
    }
    MoveCursor(row, 1);
    PutText(FitToColumns(line, columns));
  }
}
