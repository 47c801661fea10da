// find "TEXT" [FILE...]: the lines holding TEXT, case-sensitive (/i: case-
// blind, /v: those without it, /c: only their count). Without a file it
// reads its standard input, as behind "dir |find".
#include <string>

#include "platform/files/files.h"
#include "platform/interp/interp.h"
#include "platform/files/paths.h"

namespace {

// Splits a text into lines and keeps those that hold, or with /v lack, the wanted text.
// BuiltinFind checks the switches, then hands its input or each named file's text to FilterLines,
// which asks Contains about each line. The result is 0 when a line was kept, 1 when none was, and
// 2 for a wrong switch or a missing text. A file that cannot be opened is reported and passed
// over.
bool Contains(const std::string& line, const std::string& text, bool caseBlind) {
  if (!caseBlind) return line.find(text) != std::string::npos;
  if (text.size() > line.size()) return false;
  for (std::size_t i = 0; i + text.size() <= line.size(); ++i) {
    if (SameNameCaseBlind(line.substr(i, text.size()), text)) return true;
  }
  return false;
}

// Keeps the matching lines of one text; returns how many matched.
int FilterLines(const std::string& text, const std::string& wanted, const Switches& parsed, std::string& out) {
  bool caseBlind = HasSwitch(parsed, "i"), invert = HasSwitch(parsed, "v"), countOnly = HasSwitch(parsed, "c");
  int count = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // Worked out before end is overwritten below, since npos marks a last line without a newline.
    // For "a\nb" next is 2, then 3, which ends the loop.
    std::size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // The line end is written anew below, so a kept '\r' would be doubled.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Acts as an exclusive or: with /v a line counts when the text is not in it.
    if (Contains(line, wanted, caseBlind) != invert) {
      ++count;
      if (!countOnly) out += line + "\r\n";
    }
    start = next;
  }
  return count;
}

}  // namespace

int BuiltinFind(const std::vector<Word>& args, const std::string& input, std::string& out) {
  Switches parsed = ParseSwitches(args);
  for (const std::string& item : parsed.switches) {
    if (item != "i" && item != "v" && item != "c") {
      InterpError(std::string(Say("FIND: ongeldige schakeloptie", "FIND: Invalid switch")));
      return 2;
    }
  }
  if (parsed.names.empty()) {
    InterpError(Say("FIND: parameterindeling onjuist", "FIND: Parameter format not correct"));
    return 2;
  }
  const std::string& wanted = parsed.names[0];
  int found = 0;
  if (parsed.names.size() == 1) {
    found = FilterLines(input, wanted, parsed, out);
    if (HasSwitch(parsed, "c")) out += std::to_string(found) + "\r\n";
    return found > 0 ? 0 : 1;
  }
  for (std::size_t i = 1; i < parsed.names.size(); ++i) {
    const std::string& name = parsed.names[i];
    TextFile* file = OpenTextRead(name);
    if (!file) {
      InterpError(std::string(Say("Bestand niet gevonden - ", "File not found - ")) + name);
      continue;
    }
    std::string text, line;
    while (ReadTextLine(file, line)) text += line + "\n";
    CloseText(file);
    std::string header = "\r\n---------- " + name;
    // Collected apart from out, because with /c the header line carries the count, known only
    // after filtering.
    std::string matches;
    int count = FilterLines(text, wanted, parsed, matches);
    found += count;
    if (HasSwitch(parsed, "c")) {
      out += header + ": " + std::to_string(count) + "\r\n";
    } else {
      out += header + "\r\n" + matches;
    }
  }
  return found > 0 ? 0 : 1;
}
