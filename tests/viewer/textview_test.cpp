#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/state.h"
#include "platform/console/virtual_console.h"
#include "platform/files/files.h"
#include "viewer/viewer_rig.h"

namespace {

TEST(TextView, TabsExpandAndControlBytesShowAsDots) {
  ViewerRig rig;
  std::string tabAt80 = std::string(79, 'x') + "\tB";
  // The explicit length 11 keeps the text from ending at its NUL. The CR inside the line becomes a
  // dot, the one before the LF does not.
  rig.Write("t.txt", "\tA\n" + tabAt80 + "\n" + std::string("a\0b\ac\bd\re\r\n", 11) + "tab\there\n");
  rig.View("t.txt", "");
  EXPECT_EQ(ViewerRig::Row(0), "        A");
  EXPECT_EQ(ViewerRig::Row(1), std::string(79, 'x'));  // the tab is one blank; B is column 81
  EXPECT_EQ(ViewerRig::Row(2), "a.b.c.d.e");
  EXPECT_EQ(ViewerRig::Row(3), "tab     here");

  rig.View("t.txt", "{Right}");
  EXPECT_EQ(ViewerRig::Row(1), std::string(78, 'x') + " B");
  // C-Right goes from column 1 to 17 and Left back to 16. Columns 16 to 79 hold 64 letters, then
  // come the tab's blank and B.
  rig.View("t.txt", "{C-Right}{Left}");
  EXPECT_EQ(state.firstShownColumn, 16);
  EXPECT_EQ(ViewerRig::Row(1), std::string(64, 'x') + " B");
  // The second C-Left has nowhere to go: column 1 is the lowest.
  rig.View("t.txt", "{C-Right}{C-Left}{C-Left}");
  EXPECT_EQ(state.firstShownColumn, 1);
}

struct ScrollCase {
  const char* script;
  int wrap;
  std::int64_t firstShownLine;
};

// End gives 100 - 23 = 77. Unwrapped, PgDn adds 23 while the top line is still in the file, so
// five reach 115 and the sixth does nothing. Wrapped, four reach 92 and the fifth, to 115, is
// refused whole rather than shortened.
TEST(TextView, ScrollKeys) {
  // 100 lines on 23 text rows.
  const ScrollCase cases[] = {
      {"{Down}{Down}{Up}", 0, 1},
      {"{Up}", 0, 0},
      {"{PgDn}", 0, 23},
      {"{PgDn}{PgUp}{PgUp}", 0, 0},
      {"{End}", 0, 77},
      {"{End}{Home}", 0, 0},
      // One PgDn may pass the end; then neither Down nor PgDn goes further.
      {"{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{Down}", 0, 115},
      {"{End}{PgDn}{Down}{Down}", 0, 100},
      // Wrapped, a step that would pass the row after the last piece is refused.
      {"{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}", 1, 92},
      {"{End}{PgDn}{Down}{Down}{Down}", 1, 101},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.script);
    ViewerRig rig;
    rig.Write("n.txt", NumberedLines("", 100));
    state.wrapLines = c.wrap;
    rig.View("n.txt", c.script);
    EXPECT_EQ(state.firstShownLine, c.firstShownLine);
  }
}

TEST(TextView, EndShowsTheLastLineInTheLastRow) {
  ViewerRig rig;
  rig.Write("n.txt", NumberedLines("", 100));
  rig.Write("short.txt", NumberedLines("", 3));
  rig.View("n.txt", "{End}");
  EXPECT_EQ(ViewerRig::Row(22), "line 99");
  rig.View("short.txt", "{End}");
  EXPECT_EQ(ViewerRig::Row(0), "line 0");
  // Past the last line the rows are blank; Up brings the last line back.
  rig.View("short.txt", "{Down}{Down}{Down}{Down}");
  EXPECT_EQ(ViewerRig::Row(0), "");
  rig.View("short.txt", "{Down}{Down}{Down}{Down}{Up}");
  EXPECT_EQ(ViewerRig::Row(0), "line 2");
}

// A file changed from outside while it is viewed is read again at the next
// key: cut short, End shows its new last lines; written anew (another file
// renamed over it), a search finds what it holds now; grown, the place stays.
TEST(TextView, AFileChangedWhileViewedIsReadAgain) {
  SKIP_UNDER_WINE(WINE_MOVES_BIRTH);
  ViewerRig rig;
  const std::string path = rig.box.Path("c/work/log.txt");
  struct ChangeCase {
    const char* what;
    const char* before;  // keys before the change
    std::function<void()> change;
    const char* after;   // keys after it
    std::int64_t firstLine;
    const char* firstRow;
  };
  auto cut = [&] { std::filesystem::resize_file(path, NumberedLines("", 100).size()); };
  auto grow = [&] { std::ofstream(path, std::ios::app) << NumberedLines("more ", 100); };
  auto rewrite = [&] {
    rig.Write("new.txt", NumberedLines("", 1000) + "needle\n");
    std::rename(rig.box.Path("c/work/new.txt").c_str(), path.c_str());
  };
  const ChangeCase cases[] = {
      {"cut short, then End", "{End}", cut, "{End}", 100 + 1 - 24, "line 77"},
      {"cut short below the place", "{End}", cut, "{F12}", 100 + 1 - 24, "line 77"},
      {"cut short above the place, then PgDn", "{PgDn}{PgDn}", cut, "{PgDn}", 69, "line 69"},
      {"grown", "{PgDn}", grow, "{F12}", 23, "line 23"},
      {"written anew", "{PgDn}", rewrite, "Zneedle{Enter}", 1000 - 11, "line 989"},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    rig.Write("log.txt", NumberedLines("", 400000));
    VirtualQueueKeys(c.before);
    VirtualQueueAction(c.change);
    rig.View("log.txt", c.after);
    EXPECT_EQ(state.firstShownLine, c.firstLine);
    EXPECT_EQ(ViewerRig::Row(0), c.firstRow);
  }
  // The hex view keeps its place where the file still reaches.
  state.hexView = 1;
  rig.Write("log.txt", std::string(4000, 'x'));
  VirtualQueueKeys("{End}");
  VirtualQueueAction([&] { std::filesystem::resize_file(path, 1000); });
  rig.View("log.txt", "{F12}");
  EXPECT_EQ(state.hexPosition, 640);  // End of a 1000-byte file
  state.hexView = 0;
}

TEST(TextView, WrapShowsPiecesAndKeepsThePlace) {
  ViewerRig rig;
  std::string longLine = std::string(80, 'a') + std::string(80, 'b') + std::string(40, 'c');
  rig.Write("w.txt", "first\n" + longLine + "\nlast\n");

  rig.View("w.txt", "w");
  std::vector<std::string> rows;
  for (int r = 0; r < 6; ++r) rows.push_back(ViewerRig::Row(r));
  EXPECT_EQ(rows, (std::vector<std::string>{"first", std::string(80, 'a'), std::string(80, 'b'),
                                            std::string(40, 'c'), "last", ""}));

  struct PlaceCase {
    const char* script;  // starts with wrap off
    int wrap;
    std::int64_t firstShownLine;
    std::string firstRow;
  };
  const PlaceCase cases[] = {
      {"{Down}w", 1, 1, std::string(80, 'a')},         // the first piece of the same line
      {"{Down}w{Down}w", 0, 2, "last"},                // from a continuation: the next line
      {"{Down}w{Down}{Down}w", 0, 2, "last"},
      {"{Down}{Down}{Down}w", 1, 5, ""},               // past the end stays past the end
      {"{Down}{Down}{Down}ww", 0, 3, ""},
      {"{Right}{Right}w{Right}", 1, 0, "first"},       // no horizontal scroll while wrapping
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.script);
    // The cases share one rig, so the wrap setting of the case before would otherwise carry over.
    state.wrapLines = 0;
    rig.View("w.txt", c.script);
    EXPECT_EQ(state.wrapLines, c.wrap);
    EXPECT_EQ(state.firstShownLine, c.firstShownLine);
    EXPECT_EQ(ViewerRig::Row(0), c.firstRow);
  }
  // Checks the last case only, so that case must stay last: its two Rights before the w are undone
  // by wrapping.
  EXPECT_EQ(state.firstShownColumn, 1);
}

// The key queue is a stack: the key at the highest index is taken first, so it is read from the
// top down.
std::vector<KeyCode> QueuedInTakingOrder() {
  std::vector<KeyCode> keys;
  for (int i = state.queuedKeyCount - 1; i >= 0; --i) keys.push_back(state.keyQueue[i]);
  return keys;
}

TEST(Leaving, KeysLeftForThePanel) {
  struct LeaveCase {
    const char* script;
    int split;
    std::vector<KeyCode> queued;
  };
  const LeaveCase cases[] = {
      {"{Esc}", 0, {}},
      {"{Ins}", 0, {KEY_UP, KEY_ENTER}},
      {"{Del}", 0, {KEY_DOWN, KEY_ENTER}},
      {"h{Del}", 0, {KEY_DOWN, KEY_ENTER}},
      {"{F4}", 0, {KEY_DOWN, KEY_ENTER, "z"}},  // the viewer itself takes the Esc
      {"h{F4}", 0, {KEY_DOWN, KEY_ENTER, KEY_F3}},
      {"3", 0, {"3"}},
      {"{Esc}", 1, {KEY_TAB, KEY_TAB}},
      {"{Ins}", 1, {KEY_TAB, KEY_TAB}},
      {"{F4}", 1, {KEY_TAB, KEY_TAB}},
      {"3", 1, {KEY_TAB, KEY_TAB}},
  };
  for (const LeaveCase& c : cases) {
    // The same scripts occur with and without the split screen, so the trace needs the suffix to
    // tell them apart.
    SCOPED_TRACE(c.script + std::string(c.split ? " split" : ""));
    ViewerRig rig;
    rig.Write("a.txt", "abc\n");
    state.splitScreen = c.split;
    EXPECT_TRUE(rig.View("a.txt", c.script));
    EXPECT_EQ(QueuedInTakingOrder(), c.queued);
    EXPECT_EQ(state.currentKey, "");
    EXPECT_EQ(state.viewedFile, nullptr);
  }
}

TEST(Leaving, OnlyTheArchiveListingTheProgramMadeGoes) {
  SKIP_UNDER_WINE(WINE_MOVES_BIRTH);
  const std::string listing = "c/work/ZV1$T105.$0$";
  struct ListingCase {
    const char* name;
    const char* entry;  // made in C:\work before the visit
    bool recorded;      // the archive command's record names it
    bool replaced;      // another file took its name after the record was made
    bool removed;
  };
  const ListingCase cases[] = {
      {"the listing made, whatever file was shown", "ZV1$T105.$0$", true, false, true},
      {"a user's entry of that name", "ZV1$T105.$0$", false, false, false},
      {"in another case", "zv1$t105.$0$", false, false, false},
      {"a file put in the listing's place", "ZV1$T105.$0$", true, true, false},
  };
  for (const ListingCase& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerRig rig;
    rig.Write("a.txt", "abc\n");
    rig.Write(c.entry, "listing\n");
    if (c.recorded) {
      state.archiveListingPath = "C:\\work\\ZV1$T105.$0$";
      ASSERT_TRUE(ReadFileIdentity(state.archiveListingPath, state.archiveListingIdentity));
    }
    if (c.replaced) {
      // Made beside it and renamed over it: surely another inode.
      rig.Write("other", "mine\n");
      std::rename(rig.box.Path("c/work/other").c_str(), rig.box.Path(listing).c_str());
    }
    EXPECT_TRUE(rig.View("a.txt", "{Esc}"));
    EXPECT_EQ(rig.box.Exists(std::string("c/work/") + c.entry), !c.removed);
    EXPECT_EQ(state.archiveListingPath, "");  // the record serves one visit
  }
}

TEST(Leaving, HelpInASplitScreenQueuesTabsThatTheViewerIgnores) {
  ViewerRig rig;
  rig.Write("a.txt", "abc\n");
  state.splitScreen = 1;
  // False means the viewer was still waiting for a key after the x, so neither help nor the Tabs
  // made it leave.
  EXPECT_FALSE(rig.View("a.txt", "{Down}{F1}x"));
  EXPECT_EQ(state.firstShownLine, 1);
  EXPECT_EQ(state.queuedKeyCount, 0);
  EXPECT_EQ(ViewerRig::Row(0), "");
}

}  // namespace

namespace {

// A path of 67 ends in column 68 after the leading blank and leaves room for the help text at
// column 71; one more character drops it. Beyond 78, the last 78 characters and a closing blank
// are shown.
TEST(Title, PathFitsOrKeepsItsEnd) {
  struct TitleCase {
    int pathLength;  // "C:\work\" and the name
    bool help;
  };
  for (TitleCase c : {TitleCase{67, true}, TitleCase{68, false}, TitleCase{78, false}, TitleCase{100, false}}) {
    SCOPED_TRACE(c.pathLength);
    ViewerRig rig;
    std::string name(static_cast<std::size_t>(c.pathLength - 8), 'n');
    // A distinct last letter shows whether the path's end was kept.
    name.back() = 'z';
    rig.View(name, "");
    std::string path = "C:\\work\\" + name;
    std::string expected = c.pathLength <= 78 ? " " + path : path.substr(path.size() - 78) + " ";
    expected.resize(80, ' ');
    if (c.help) expected.replace(70, 9, "F1 = help");
    EXPECT_EQ(ScreenRow(1), expected);
    EXPECT_EQ(Foreground(1, 1), 11);
    EXPECT_EQ(Background(1, 80), 5);
  }
}

}  // namespace
