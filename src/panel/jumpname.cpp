#include "panel/jumpname.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/state.h"
#include "panel/draw.h"
#include "panel/listing.h"
#include "platform/console/console.h"
#include "platform/console/textcolumns.h"

namespace {

const std::string PROMPT = " Zoek naam: ";
// What fits on the header row after the prompt, with the text cursor.
constexpr std::size_t MAX_TEXT = SCREEN_COLUMNS - 13;
// Listing lines read at a time while searching.
constexpr int SCAN_LINES = 4096;

enum class Fit { BEGINS, HOLDS };

// The typed text in upper case, a character at a time: every letter that
// has a case matches either case.
std::u32string UpperText(const std::string& text) {
  std::u32string upper;
  for (std::size_t at = 0; at < text.size();) upper += FoldedCharacter(text, at);
  return upper;
}

// Whether the name in a listing line begins with upperText, or holds it.
bool NameFits(const std::string& line, const std::u32string& upperText, Fit fit) {
  std::size_t name = static_cast<std::size_t>(state.nameColumn - 1);
  if (name >= line.size()) return false;
  for (std::size_t at = name; at < line.size();) {
    std::size_t i = 0;
    std::size_t next = at;
    while (i < upperText.size() && next < line.size() && FoldedCharacter(line, next) == upperText[i]) ++i;
    if (i == upperText.size()) return true;
    if (fit == Fit::BEGINS) return false;
    FoldedCharacter(line, at);
  }
  return false;
}

// The listing lines of one stretch, read through the index as the search
// passes them in either direction.
struct LineWindow {
  std::int64_t first = 0;
  std::vector<std::string> lines;
};

const std::string& LineAt(LineWindow& window, std::int64_t n, int step) {
  if (n < window.first || n >= window.first + static_cast<std::int64_t>(window.lines.size())) {
    window.first = step > 0 ? n : std::max<std::int64_t>(1, n - SCAN_LINES + 1);
    ReadListingLines(window.first, SCAN_LINES, window.lines);
  }
  return window.lines[static_cast<std::size_t>(n - window.first)];
}

struct Found {
  std::int64_t line = 0;  // 0 when the text fits no name
  Fit fit = Fit::HOLDS;
};

// From line start on, in the direction of step and round past the end, the
// first line whose name begins with the text; failing that (when weakest
// allows it) the first whose name holds it. One pass over the listing.
Found FindName(const std::u32string& upperText, std::int64_t start, int step, Fit weakest) {
  Found holds;
  std::int64_t count = CountListingLines();
  LineWindow window;
  for (std::int64_t k = 0; k < count; ++k) {
    std::int64_t n = ((start - 1 + step * k) % count + count) % count + 1;
    const std::string& line = LineAt(window, n, step);
    if (NameFits(line, upperText, Fit::BEGINS)) return {n, Fit::BEGINS};
    if (weakest == Fit::HOLDS && holds.line == 0 && NameFits(line, upperText, Fit::HOLDS)) holds.line = n;
  }
  return holds;
}

std::int64_t CursorLine() { return static_cast<std::int64_t>(state.cursorRow) + state.scrollOffset; }

// Puts the cursor on listing line n; the window moves only as far as Down
// and Up would move it.
void MoveCursorToLine(std::int64_t n) {
  std::int64_t windowRows = state.lastBodyRow - 1;
  if (n <= state.scrollOffset) {
    state.scrollOffset = static_cast<int>(n - 1);
  } else if (n > state.scrollOffset + windowRows) {
    state.scrollOffset = static_cast<int>(n - windowRows);
  }
  state.cursorRow = static_cast<int>(n - state.scrollOffset);
}

// Adds a typed character to the text when some name fits the longer text,
// and leads to the first such; false (with the bell) when none does or the
// row holds no more.
bool TypeInto(std::string& text, std::vector<Found>& led, const std::string& typed) {
  if (static_cast<std::size_t>(TextColumns(text + typed)) > MAX_TEXT) {
    PutText("\a");
    return false;
  }
  // From the cursor's line, or the top when the cursor is below the last entry.
  std::int64_t start = CursorLine() <= CountListingLines() ? CursorLine() : 1;
  Found found = FindName(UpperText(text + typed), start, 1, Fit::HOLDS);
  if (found.line == 0) {
    PutText("\a");
    return false;
  }
  text += typed;
  led.push_back(found);
  return true;
}

// The text a key types: a byte, or in code page 65001 a UTF-8 character.
std::string TypedText(const KeyCode& key) {
  if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32) return key;
  if (Utf8Console() && IsCharacterKey(key)) return key.substr(1);
  return "";
}

void DrawPrompt(const std::string& text) {
  SetColors(11, 5);
  MoveCursor(1, 1);
  PutText(FitToColumns(PROMPT + text, GetConsoleColumns()));
  MoveCursor(1, static_cast<int>(PROMPT.size()) + TextColumns(text) + 1);
  SetCursorVisible(true);
}

}  // namespace

void JumpToName() {
  int savedRow = state.cursorRow;
  int savedOffset = state.scrollOffset;
  std::string text;  // as typed
  // What each length of the text led to; the empty text leads to where the
  // cursor stood, and every entry fits it.
  std::vector<Found> led = {{CursorLine(), Fit::BEGINS}};
  DrawPrompt(text);
  for (;;) {
    KeyCode key = WaitKeyOrPaste();
    std::u32string upperText = UpperText(text);
    std::string typed = TypedText(key);
    if (key == KEY_ESC) {
      state.cursorRow = savedRow;
      state.scrollOffset = savedOffset;
      DrawListingWindow();
      break;
    }
    if (key == KEY_ENTER) break;
    if (key == KEY_BACKSPACE) {
      if (text.empty()) continue;
      // The last character typed goes, with all its bytes.
      std::size_t cut = text.size() - 1;
      while (cut > 0 && Utf8Console() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
      text.erase(cut);
      led.pop_back();
    } else if (KeyIs(key, KEY_DOWN) || KeyIs(key, KEY_UP)) {
      // The next or previous entry the text fits as it fitted when typed.
      int step = KeyIs(key, KEY_DOWN) ? 1 : -1;
      Found next = FindName(upperText, CursorLine() + step, step, led.back().fit);
      if (next.line != 0) led.back().line = next.line;
    } else if (IsPasteKey(key)) {
      // A paste is typed text, a character at a time, up to the first that
      // fits no name; an Enter or a letter in it is never a command.
      std::size_t before = text.size();
      for (const KeyCode& character : PastedCharacters(key)) {
        if (!TypeInto(text, led, TypedText(character))) break;
      }
      if (text.size() == before) continue;
    } else if (!typed.empty() && static_cast<std::size_t>(TextColumns(text + typed)) <= MAX_TEXT) {
      if (!TypeInto(text, led, typed)) continue;
    } else {
      continue;
    }
    MoveCursorToLine(led.back().line);
    DrawListingWindow();
    DrawPrompt(text);
  }
  // The key that ended the prompt is spent: Enter acts on the entry only
  // when pressed again, and Escape does not end the program.
  state.currentKey = "";
}
