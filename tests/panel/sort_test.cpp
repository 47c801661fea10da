// The sort prompt and the orders it sets, checked against the interpreter's
// own dir of the same folder: the panel must list exactly what dir lists,
// in dir's order, with the folders-first and folders-last orders merged
// from two dir runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "app/state.h"
#include "panel/mainloop.h"
#include "panel_screen.h"
#include "platform/interp/command.h"
#include "platform/files/paths.h"
#include "platform/console/virtual_console.h"
#include "support/harness.h"

namespace {

// Folders and files that every order puts differently; two names hold the
// words the merges look for in dir's totals lines.
void SortFixture(const Sandbox& box) {
  box.File("c/work/zeta.txt", std::string(30, 'z'));
  box.File("c/work/Appel.doc", "appel");
  box.File("c/work/midden.bin", std::string(1000, 'm'));
  box.File("c/work/geen", std::string(12, 'g'));
  box.File("c/work/bestand(en).txt", std::string(7, 'b'));
  box.File("c/work/Beta/in.txt", "x");
  box.Folder("c/work/alfa");
  box.Folder("c/work/map(pen)");
  box.Folder("c/work/Leeg");
  box.SetTime("c/work/zeta.txt", 2011, 1, 5, 14, 23);
  box.SetTime("c/work/Appel.doc", 2010, 3, 1, 9, 0);
  box.SetTime("c/work/midden.bin", 2012, 7, 7, 7, 7);
  box.SetTime("c/work/geen", 2009, 2, 2, 2, 2);
  box.SetTime("c/work/bestand(en).txt", 2013, 4, 4, 4, 4);
  box.SetTime("c/work/Beta", 2008, 8, 8, 8, 8);
  box.SetTime("c/work/alfa", 2014, 1, 1, 1, 1);
  box.SetTime("c/work/map(pen)", 2007, 1, 1, 1, 1);
  box.SetTime("c/work/Leeg", 2006, 6, 6, 6, 6);
}

// The entry names of a dir output, "." left out as the panel leaves it out.
std::vector<std::string> DirNames(const Sandbox& box, const std::string& dirLine) {
  RunCommand(dirLine + " > \"C:\\Temp\\verwacht.txt\"");
  std::string text = box.Read("c/Temp/verwacht.txt");
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 2;
    std::size_t column = static_cast<std::size_t>(state.nameColumn);
    if (line.empty() || line[0] == ' ' || line.size() < column) continue;
    std::string name = line.substr(column - 1);
    if (name != ".") names.push_back(name);
  }
  return names;
}

std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The names the panel shows, top to bottom.
std::vector<std::string> ShownNames() {
  std::vector<std::string> names;
  for (int row = 2; row <= 24 && LineNumberOf(row) != 0; ++row) names.push_back(NameOf(row));
  return names;
}

// The footer without its free-space figure, which moves between two runs.
std::string FooterWithoutFreeSpace() {
  return std::regex_replace(ScreenRow(25), std::regex("[0-9.]+ bytes vrij *$"), "");
}

TEST(SortOrders, EveryOrderListsWhatDirListsInDirsOrder) {
  Sandbox box;
  SortFixture(box);
  box.Run({"C:\\work"}, "");
  const std::string unsortedFooter = FooterWithoutFreeSpace();
  const std::string folder = " \"C:\\work\\\"";
  struct Case {
    std::string keys;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"so", DirNames(box, "dir /a" + folder)},
      {"s-o", DirNames(box, "dir /a" + folder)},
      {"sn", DirNames(box, "dir /a /on" + folder)},
      {"sN", DirNames(box, "dir /a /on" + folder)},
      {"s-n", DirNames(box, "dir /a /o-n" + folder)},
      {"se", DirNames(box, "dir /a /oe" + folder)},
      {"s-e", DirNames(box, "dir /a /o-e" + folder)},
      {"sd", DirNames(box, "dir /a /od" + folder)},
      {"s-d", DirNames(box, "dir /a /o-d" + folder)},
      {"sg", DirNames(box, "dir /a /os" + folder)},
      {"s-g", DirNames(box, "dir /a /o-s" + folder)},
      {"ss", Joined(DirNames(box, "dir /ad" + folder), DirNames(box, "dir /a-d" + folder))},
      {"s-s", Joined(DirNames(box, "dir/o-n /a-d" + folder), DirNames(box, "dir/o-n /ad" + folder))},
  };
  for (const Case& c : cases) {
    box.Run({"C:\\work"}, "sn" + c.keys);  // from another order, so that each key really sets one
    SCOPED_TRACE(c.keys + "\n" + VirtualScreenDump());
    EXPECT_EQ(ShownNames(), c.expected);
    // The merged listings end in the same totals as any other listing.
    EXPECT_EQ(FooterWithoutFreeSpace(), unsortedFooter);
  }
  // The order stays in force in the next folder.
  box.Run({"C:\\work"}, "s-n{Down}{Enter}");
  EXPECT_EQ(state.sortOption, "/o-n");
}

// Every row shows its own entry's attribute flags, in every order and in
// the merged folders-first and folders-last listings alike; two names that
// show alike ("???.txt") each show their own.
TEST(SortOrders, EveryRowShowsItsOwnEntrysFlags) {
#ifdef _WIN32
  GTEST_SKIP() << "on Windows the attribute letters are the system's own (a new file has A), not the Linux build's stored ones";
#else
  Sandbox box;
  struct Entry {
    const char* path;     // below c/work; a trailing "/" makes a folder
    const char* content;
    int stored;           // A, S and H bits stored beside it, -1 for none
    bool readOnly;
    const char* shown;
    const char* flags;
  };
  const Entry entries[] = {
      {"gewoon.txt", "1", -1, false, "gewoon.txt", "A   "},
      {"alleen.txt", "22", -1, true, "alleen.txt", "A  R"},
      {"verborgen.doc", "333", ATTR_ARCHIVE | ATTR_HIDDEN, false, "verborgen.doc", "A H "},
      {"systeem.bin", "4444", ATTR_SYSTEM, false, "systeem.bin", " S  "},
      {".punt", "55555", -1, false, ".punt", "A H "},
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", "6", ATTR_HIDDEN, false, "???.txt", "  H "},
      {"\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97.txt", "7", -1, true, "???.txt", "A  R"},
      {"map/", "", -1, false, "map", "    "},
      {"verborgen-map/", "", ATTR_HIDDEN, false, "verborgen-map", "  H "},
  };
  int minute = 0;
  for (const Entry& e : entries) {
    std::string relative = std::string("c/work/") + e.path;
    if (relative.back() == '/') {
      relative.pop_back();
      box.Folder(relative);
    } else {
      box.File(relative, e.content);
    }
    box.SetTime(relative, 2011, 1, 3, 10, minute++);
    if (e.stored >= 0) {
      ASSERT_TRUE(WriteAttributes(box.Path(relative), e.stored));
    }
  }
  for (const Entry& e : entries) {
    if (e.readOnly) chmod(box.Path(std::string("c/work/") + e.path).c_str(), 0444);
  }
  for (const char* keys : {"so", "sn", "s-n", "se", "s-e", "sd", "s-d", "sg", "s-g", "ss", "s-s"}) {
    box.Run({"C:\\work"}, keys);
    SCOPED_TRACE(std::string(keys) + "\n" + VirtualScreenDump());
    // Each entry has its own minute, which tells the two names shown alike apart.
    for (int row = 2; row <= 24; ++row) {
      std::string name = NameOf(row);
      if (name.empty() || name == "..") continue;
      const Entry* found = &entries[std::stoi(ScreenRow(row).substr(14, 2))];
      EXPECT_EQ(name, found->shown);
      EXPECT_EQ(ScreenRow(row).substr(17, 4), found->flags) << name;
    }
  }
#endif
}

// The folders-first and folders-last listings of one folder: both groups
// in dir's own order for their switches.
void ExpectMergedOrders(const Sandbox& box, const std::string& folder, const std::string& start) {
  box.Run({folder}, "", 25, start);
  const std::string unsortedFooter = FooterWithoutFreeSpace();
  const std::string quoted = " \"" + folder + "\"";
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"ss", Joined(DirNames(box, "dir /ad" + quoted), DirNames(box, "dir /a-d" + quoted))},
      {"s-s", Joined(DirNames(box, "dir/o-n /a-d" + quoted), DirNames(box, "dir/o-n /ad" + quoted))},
  };
  for (const auto& [keys, expected] : cases) {
    box.Run({folder}, keys, 25, start);
    SCOPED_TRACE(std::string(keys) + "\n" + VirtualScreenDump());
    EXPECT_EQ(ShownNames(), expected);
    EXPECT_EQ(FooterWithoutFreeSpace(), unsortedFooter);
    // dir's "no files" message went where the window was drawn after it.
    EXPECT_EQ(ScreenRow(1).substr(69), " F1 = help ");
  }
}

TEST(SortOrders, FoldersFirstAndLastInAFolderWithoutFiles) {
  Sandbox box;
  box.Folder("c/work/A");
  box.Folder("c/work/B");
  ExpectMergedOrders(box, "C:\\work\\", "c");
}

// A root lists no "." or "..", so without folders the folders' dir brings
// no totals: the files' own totals end the listing instead.
TEST(SortOrders, ARootWithFilesOnly) {
  Sandbox box;
  box.File("d/b.txt", "bb");
  box.File("d/a.txt", "a");
  ExpectMergedOrders(box, "D:\\", "d");
}

// English dir has no word of its own for the folder count: the folders'
// part ends at its "File(s)" line, which then stands last, so the footer
// shows two file counts and no free space. Without files that line is the
// file count too, and no entry comes twice.
TEST(SortOrders, EnglishFoldersFirstEndsAtTheFoldersFileCount) {
  Sandbox box({.english = true});
  box.Folder("c/work/sub");
  box.File("c/work/a.txt", "hallo");
  box.Folder("c/leeg/A");
  box.Folder("c/leeg/B");
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\work\\", "   1 File\\(s\\) +5 bytes +0 File\\(s\\) +0 vrij *"},
      {"C:\\leeg\\", "   0 File\\(s\\) +0 bytes +0 File\\(s\\) +0 vrij *"},
  };
  for (const auto& [folder, footer] : cases) {
    box.Run({folder}, "");
    std::vector<std::string> unsorted = ShownNames();
    box.Run({folder}, "ss");
    SCOPED_TRACE(VirtualScreenDump());
    std::string quoted = std::string(" \"") + folder + "\"";
    EXPECT_EQ(ShownNames(), Joined(DirNames(box, "dir /ad" + quoted), DirNames(box, "dir /a-d" + quoted)));
    EXPECT_EQ(ShownNames().size(), unsorted.size());
    EXPECT_TRUE(std::regex_match(ScreenRow(25), std::regex(footer))) << ScreenRow(25);
  }
}

// A folder that vanished lists nothing; the merges stop at the end of what
// came, and the footer shows the free space as for any listing without totals.
TEST(SortOrders, AFolderThatVanishedEndsTheMerges) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows keeps the folder a process is in from being removed";
#else
  for (const char* keys : {"ss", "s-s"}) {
    Sandbox box;
    box.Folder("c/work/weg");
    box.Run({"C:\\work\\weg"}, keys);
    rmdir(box.Path("c/work/weg").c_str());
    VirtualReset(25);
    EXPECT_FALSE(RunRoutine(MainLoop)) << keys;  // drawn, and waiting for a key
    EXPECT_TRUE(std::regex_match(ScreenRow(25), std::regex(" +[0-9.]+ bytes vrij    "))) << ScreenRow(25);
    EXPECT_EQ(ShownNames(), std::vector<std::string>{".."}) << keys;  // the way up the panel adds
  }
#endif
}

TEST(SortPrompt, AsksOnTheHeaderRowAndLetsOtherKeysGo) {
  Sandbox box;
  SortFixture(box);
  box.Run({"C:\\work"}, "s");
  EXPECT_EQ(ScreenRow(1),
            " Sorteren op [-](O)ngesorteerd (N)aam (E)xtensie (D)atum (G)rootte (S)oort      ");
  EXPECT_EQ(Foreground(1, 1), 11);
  EXPECT_EQ(Background(1, 1), 5);

  // "q" switches the viewer's offsets and keeps the order; other keys,
  // Escape among them, change nothing and end nothing.
  struct Case {
    std::string keys;
    int hexOffsets;
  };
  const Case cases[] = {{"sq", 0}, {"sQsq", 1}, {"s{Esc}", 1}, {"s-{Esc}", 1}, {"sx", 1}, {"s{Down}", 1}};
  for (const Case& c : cases) {
    RunResult run = box.Run({"C:\\work"}, "s-n" + c.keys);
    EXPECT_FALSE(run.ended) << c.keys;
    EXPECT_EQ(state.sortOption, "/o-n") << c.keys;
    EXPECT_EQ(state.hexOffsets, c.hexOffsets) << c.keys;
    EXPECT_EQ(NameOf(2), "zeta.txt") << c.keys;
  }
}

}  // namespace
