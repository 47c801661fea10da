// '+', '-' and '*': marks set by a pattern of names, fitting exactly the
// names dir takes the pattern for, strange names and all; the marks are the
// selection 'd' then acts on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/state.h"
#include "panel/listing.h"
#include "platform/console/virtual_console.h"
#include "support/harness.h"

namespace {

// The names of the marked entries, in listing order.
std::vector<std::string> MarkedNames() {
  std::vector<std::string> lines, marked;
  ReadListingLines(1, 100, lines);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (state.selectionFlags[i + 1]) marked.push_back(EntryName(lines[i]));
  }
  return marked;
}

void StrangeFolder(const Sandbox& box) {
  for (const char* name : {"a.jpg", "B.JPG", "c.txt", "x.jpeg", "a b&c $(x).jpg", "100%.jpg", ".stil.jpg",
                           "\xce\xb5.txt", "ab.txt"}) {
    box.File(std::string("c/work/") + name, "x");
  }
  box.Folder("c/work/map.jpg");
}

TEST(MarkByPattern, MarksUnmarksAndTurnsOverWhatThePatternFits) {
  struct Case {
    std::string keys;
    std::vector<std::string> marked;
  };
  const Case cases[] = {
      // Folders too, letters in either case, names with blanks, '&', '$(' and '%'.
      {"+*.jpg{Enter}", {".stil.jpg", "100%.jpg", "a b&c $(x).jpg", "a.jpg", "B.JPG", "map.jpg"}},
      // '?' is one character, a Greek letter too.
      {"+?.txt{Enter}", {"c.txt", "\xce\xb5.txt"}},
      {"+*.jpg{Enter}-?.jpg{Enter}", {".stil.jpg", "100%.jpg", "a b&c $(x).jpg", "map.jpg"}},
      // '*' turns the files' marks over and leaves the folders' as they were.
      {"+a*{Enter}*", {".stil.jpg", "100%.jpg", "B.JPG", "c.txt", "x.jpeg", "\xce\xb5.txt"}},
      // A pattern of another folder, Escape and nothing typed mark nothing.
      {"+..\\*{Enter}", {}},
      {"+*{Esc}{Enter}", {}},
      {"+{Enter}", {}},
  };
  Sandbox box({.codePage = 65001});
  StrangeFolder(box);
  for (const Case& c : cases) {
    box.Run({"C:\\work"}, "{Down}" + c.keys);
    SCOPED_TRACE(c.keys + "\n" + VirtualScreenDump());
    EXPECT_EQ(MarkedNames(), c.marked);
  }
}

TEST(MarkByPattern, TheMarksAreTheSelectionThatDeleteTakes) {
  Sandbox box;
  StrangeFolder(box);
  box.Run({"C:\\work"}, "+*.jpg{Enter}-map*{Enter}dj");
  EXPECT_EQ(box.List("c/work"), (std::vector<std::string>{"ab.txt", "c.txt", "map.jpg", "x.jpeg", "\xce\xb5.txt"}));
}

}  // namespace
