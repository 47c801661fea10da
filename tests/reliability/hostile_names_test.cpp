// Hostile names through every panel command that acts on an entry, in the
// real program: one folder holds names with the characters a command line,
// a shell or the code page could trip over. Each command runs on each name
// in a fresh copy of the folder; afterwards the whole sandbox must be the
// tree expected, the programs the panel starts must have been given exactly
// the entry (or nothing), and a folder beside the sandbox must be untouched.
#ifndef _WIN32
#include <dirent.h>
#endif
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/xattr.h>
#endif
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/state.h"
#include "panel/listing.h"
#include "platform/files/paths.h"
#include "support/harness.h"

namespace {

#ifdef _WIN32
const char* const WINDOWS_SKIP = "not ported to Windows yet: its stand-in programs are shell scripts, and its walk reads POSIX modes and the letters the Linux build stores";

TEST(HostileNames, EveryCommandOnEveryNameTouchesOnlyItsEntry) { GTEST_SKIP() << WINDOWS_SKIP; }
TEST(HostileNames, NamesInOtherScriptsInBothCodePages) { GTEST_SKIP() << WINDOWS_SKIP; }
TEST(HostileNames, TypedNamesMakeExactlyThatEntry) { GTEST_SKIP() << WINDOWS_SKIP; }
TEST(HostileNames, TypedNamesInOtherScripts) { GTEST_SKIP() << WINDOWS_SKIP; }
#else

namespace fs = std::filesystem;

struct HostileName {
  std::string posix;  // the name on disk
  bool folder;
  bool typable;       // 'm' and 'f' can be given it: code page 850 characters, no control character
};

const std::string LONG_NAME = std::string(251, 'l') + ".txt";  // 255 bytes

using Names = std::vector<HostileName>;

const Names NAMES = {
    {"twee woorden.txt", false, true},
    {"a&b.txt", false, true},
    {"100%.txt", false, true},
    {"%temp%", true, true},
    {"a^b.txt", false, true},
    {"hoera!.txt", false, true},
    {"$(touch pwned).txt", false, true},
    {"`touch pwned`.txt", false, true},
    {"it's.txt", false, true},
    {"zeg \"hoi\".txt", false, true},
    {"pijp|.txt", false, true},
    {"groter>.txt", false, true},
    {"back\\slash.txt", false, true},
    {"ster*.txt", false, true},
    {"vraag?.txt", false, true},
    {"nieuwe\nregel.txt", false, false},
    {"tab\there.txt", false, false},
    {"-rf", false, true},
    {"punt.", false, true},
    {"blanco ", true, true},
    {"fout\xff\xfe.txt", false, false},
    {"\xe2\x82\xacuro.txt", false, false},
    {"\xe6\x96\x87\xe4\xbb\xb6.txt", false, false},
    {"dubbel\xe2\x84\xa2.txt", false, false},  // shows as "dubbel?.txt",
    {"dubbel\xe2\x88\x9e.txt", false, false},  // as this one does
    {LONG_NAME, false, true},
};

// Names in other scripts, for the UTF-8 console: typable there when they
// are valid UTF-8. In code page 850 most show as '?'s and are found by that
// form; "ξ1.txt" and "ψ1.txt" then show alike, as the two names with an
// undecodable byte do in either code page.
const Names SCRIPT_NAMES = {
    {"\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1", true, true},        // Ελλάδα
    {"\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0.txt", false, true},  // Москва.txt
    {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt", false, true},               // 日本語.txt, wide
    {"e\xcc\x81" "cole.txt", false, true},                                   // école, a combining mark
    {"\xf0\x9f\x8e\x89" "feest.txt", false, true},                           // an emoji
    {[] {
       std::string name;
       for (int i = 0; i < 82; ++i) name += "\xe6\xbc\xa2";  // 漢
       return name + ".txt";                                 // 250 bytes
     }(),
     false, true},
    {"\xce\xbe" "1.txt", false, true},  // ξ1.txt
    {"\xcf\x88" "1.txt", false, true},  // ψ1.txt
    {"fout\xff.txt", false, false},
    {"twee\xfe.txt", false, false},
    {"twee\xfd.txt", false, false},
};

// A name that shows as another of the folder does, in the code page of the
// sandbox at hand.
bool Ambiguous(const Names& names, const std::string& posix) {
  int alike = 0;
  for (const HostileName& other : names) alike += ShownName(other.posix) == ShownName(posix);
  return alike > 1;
}

// What a file holds: its own name, so that a copy shows where it came from.
std::string ContentOf(const std::string& posix) { return "inhoud van " + posix + "\n"; }

// An entry as the comparison sees it: kind, content, the owner's write
// permission and the attribute letters the program keeps.
std::string Describe(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return "?";
  std::string text = S_ISDIR(info.st_mode) ? "map" : S_ISREG(info.st_mode) ? "bestand" : "anders";
  if (S_ISREG(info.st_mode)) {
    std::string content;
    FILE* file = std::fopen(path.c_str(), "rb");
    char buffer[4096];
    std::size_t got;
    while (file && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, got);
    if (file) std::fclose(file);
    text += " [" + content + "]";
  }
  if (!(info.st_mode & S_IWUSR)) text += " alleen-lezen";
  char letters[16];
  ssize_t length = lgetxattr(path.c_str(), "user.zavro.attrib", letters, sizeof letters);
  if (length > 0) text += " attrib " + std::string(letters, static_cast<std::size_t>(length));
  return text;
}

using Tree = std::map<std::string, std::string>;  // relative path -> Describe

void Walk(const std::string& root, const std::string& relative, Tree& tree, const std::vector<std::string>& skip) {
  DIR* dir = opendir((root + "/" + relative).c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  for (const std::string& name : names) {
    std::string path = relative.empty() ? name : relative + "/" + name;
    bool skipped = false;
    for (const std::string& s : skip) skipped = skipped || s == path;
    if (skipped) continue;
    tree[path] = Describe(root + "/" + path);
    if (tree[path].rfind("map", 0) == 0) Walk(root, path, tree, skip);
  }
}

// The drives, without the program's own temp and settings folders.
Tree DriveTree(const Sandbox& box) {
  Tree tree;
  Walk(box.root, "", tree, {"c/Temp", "c/AppData", "log", "bin"});
  return tree;
}

std::string Show(const Tree& tree) {
  std::string text;
  for (const auto& [path, what] : tree) {
    std::string shown;
    for (unsigned char c : path) {
      if (c < 32 || c >= 127) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        shown += hex;
      } else {
        shown += static_cast<char>(c);
      }
    }
    text += shown + ": " + what + "\n";
  }
  return text;
}

// The sandbox with the folder C:\work of every hostile name, the folder
// doel to paste into, and stand-in programs that note their arguments.
struct Fixture {
  Sandbox box;
  std::string outside;  // a folder beside the sandbox, which no command may touch

  explicit Fixture(const Names& names = NAMES, int codePage = 850) : box(SandboxOptions{false, codePage}) {
    box.Folder("c/work/doel");
    for (const HostileName& name : names) {
      std::string path = "c/work/" + name.posix;
      if (name.folder) {
        box.File(path + "/binnen.txt", ContentOf("binnen"));
      } else {
        box.File(path, ContentOf(name.posix));
      }
    }
    box.Folder("bin");
    for (const char* program : {"editor", "hexeditor", "opener"}) {
      box.File(std::string("bin/") + program, std::string("#!/bin/sh\n{ printf %s ") + program +
                                                  "; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; echo; } >> '" +
                                                  box.Path("log") + "'\n");
      chmod(box.Path(std::string("bin/") + program).c_str(), 0755);
    }
    setenv("VISUAL", box.Path("bin/editor").c_str(), 1);
    setenv("HEXEDITOR", box.Path("bin/hexeditor").c_str(), 1);
    setenv("ZAVRO_OPENER", box.Path("bin/opener").c_str(), 1);
    outside = box.root + "-buiten";
    fs::create_directories(outside + "/%temp%");
    std::FILE* file = std::fopen((outside + "/binnen.txt").c_str(), "w");
    if (file) std::fclose(file);
  }
  ~Fixture() {
    for (const char* variable : {"VISUAL", "HEXEDITOR", "ZAVRO_OPENER"}) unsetenv(variable);
    std::error_code error;
    fs::remove_all(outside, error);
  }
};

// The listing line of each shown name, read from the listing the program made.
std::map<std::string, long> ListingLines(const Sandbox& box) {
  box.Run({"C:\\work"}, "");
  std::map<std::string, long> lines;
  std::vector<std::string> text;
  ReadListingLines(1, static_cast<int>(CountListingLines()), text);
  for (std::size_t n = 0; n < text.size(); ++n) {
    std::string name = EntryName(text[n]);
    if (!lines.count(name)) lines[name] = static_cast<long>(n + 1);
  }
  return lines;
}

std::string Downs(long count) {
  std::string keys;
  for (long i = 0; i < count; ++i) keys += "{Down}";
  return keys;
}

// The tree a command should leave, built from the tree before it.
void CopyTree(Tree& tree, const std::string& from, const std::string& to) {
  Tree copies;
  for (const auto& [path, what] : tree) {
    if (path == from || path.rfind(from + "/", 0) == 0) copies[to + path.substr(from.size())] = what;
  }
  tree.insert(copies.begin(), copies.end());
}

void RemoveTree(Tree& tree, const std::string& at) {
  for (auto it = tree.begin(); it != tree.end();) {
    it = it->first == at || it->first.rfind(at + "/", 0) == 0 ? tree.erase(it) : std::next(it);
  }
}

void MoveTree(Tree& tree, const std::string& from, const std::string& to) {
  CopyTree(tree, from, to);
  RemoveTree(tree, from);
}

// The copy beside the entry: "(Kopie)" before the last dot, else at the end.
std::string Marked(const std::string& name) {
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name + "(Kopie)" : name.substr(0, dot) + "(Kopie)" + name.substr(dot);
}

// A file whose name holds a blank or '&' is started from a copy of a plain
// name, made from the name as it shows.
std::string StartedCopy(const std::string& name) {
  std::string copy = "8173_" + ShownName(name);
  for (char& c : copy) c = c == '&' ? '+' : c == ' ' || c == '?' ? '_' : c;
  return copy;
}

struct Outcome {
  Tree tree;
  std::string log;  // what the stand-in programs noted, ROOT for the sandbox
};

using Effect = void (*)(Outcome& outcome, const HostileName& name);

struct Command {
  const char* name;
  bool onFiles, onFolders;
  std::string (*keys)(long line, long doelLine);  // after the cursor reached the entry
  Effect effect;                                   // on a name that shows as no other does
};


const std::string WORK = "c/work/";

const Command COMMANDS[] = {
    {"k1 p", true, true, [](long, long) { return std::string("k1\\C:\\work\\doel{Enter}p"); },
     [](Outcome& o, const HostileName& n) { CopyTree(o.tree, WORK + n.posix, WORK + "doel/" + n.posix); }},
    {"k2", true, true, [](long, long) { return std::string("k2"); },
     [](Outcome& o, const HostileName& n) {
       // One byte too many for the long name: no copy, and nothing else.
       if (Marked(n.posix).size() <= 255) CopyTree(o.tree, WORK + n.posix, WORK + Marked(n.posix));
     }},
    {"k3", true, true, [](long, long) { return std::string("k3D:\\{Enter}"); },
     [](Outcome& o, const HostileName& n) { CopyTree(o.tree, WORK + n.posix, "d/" + n.posix); }},
    {"v1 p", true, true, [](long, long) { return std::string("v1\\C:\\work\\doel{Enter}p"); },
     [](Outcome& o, const HostileName& n) { MoveTree(o.tree, WORK + n.posix, WORK + "doel/" + n.posix); }},
    {"v2", true, true, [](long, long) { return std::string("v2D:\\{Enter}"); },
     [](Outcome& o, const HostileName& n) { MoveTree(o.tree, WORK + n.posix, "d/" + n.posix); }},
    {"d", true, true, [](long, long) { return std::string("dj"); },
     [](Outcome& o, const HostileName& n) { RemoveTree(o.tree, WORK + n.posix); }},
    {"r", true, true, [](long, long) { return std::string("rnieuw{Enter}"); },
     [](Outcome& o, const HostileName& n) { MoveTree(o.tree, WORK + n.posix, WORK + "nieuw"); }},
    {"a", true, true, [](long, long) { return std::string("ar{Enter}"); },
     [](Outcome& o, const HostileName& n) { o.tree[WORK + n.posix] += n.folder ? " alleen-lezen" : " alleen-lezen attrib A"; }},
    {"=", true, true,
     [](long line, long doel) {
       return "/{Tab}{Home}" + Downs(doel - 1) + "{Enter}{Tab}{Home}" + Downs(line - 1) + "=j";
     },
     [](Outcome& o, const HostileName& n) { CopyTree(o.tree, WORK + n.posix, WORK + "doel/" + n.posix); }},
    {"t", true, false, [](long, long) { return std::string("t"); },
     [](Outcome& o, const HostileName& n) { o.log = "editor [ROOT/" + WORK + n.posix + "]\n"; }},
    {"e", true, false, [](long, long) { return std::string("e"); },
     [](Outcome& o, const HostileName& n) { o.log = "hexeditor [ROOT/" + WORK + n.posix + "]\n"; }},
    {"n", true, false, [](long, long) { return std::string("n"); },
     [](Outcome& o, const HostileName& n) { o.log = "editor [ROOT/" + WORK + n.posix + "]\n"; }},
    {"u", true, true, [](long, long) { return std::string("u"); },
     [](Outcome& o, const HostileName& n) {
       std::string started = n.posix;
       if (!n.folder && n.posix.find_first_of(" &") != std::string::npos) {
         started = StartedCopy(n.posix);
         CopyTree(o.tree, WORK + n.posix, WORK + started);
       }
       o.log = "opener [ROOT/" + WORK + started + "]\n";
     }},
    {"g", false, true, [](long, long) { return std::string("g{Esc}"); }, [](Outcome&, const HostileName&) {}},
    {"Enter", true, true, [](long, long) { return std::string("{Enter}{Esc}"); }, [](Outcome&, const HostileName&) {}},
    {"Ins", true, false, [](long, long) { return std::string("{Enter}{Ins}"); }, [](Outcome&, const HostileName&) {}},
    {"Del", true, false, [](long, long) { return std::string("{Enter}{Del}"); }, [](Outcome&, const HostileName&) {}},
};

std::string WithRoot(std::string text, const std::string& root) {
  for (std::size_t at; (at = text.find("ROOT")) != std::string::npos;) text.replace(at, 4, root);
  return text;
}

// The stand-in opener runs detached: its note may come a moment later.
std::string LogOnceWritten(const Sandbox& box, const std::string& expected) {
  std::string log = box.Read("log");
  for (int tries = 0; tries < 500 && log != expected && !expected.empty(); ++tries) {
    usleep(10000);
    log = box.Read("log");
  }
  return log;
}

Tree Outside(const std::string& folder) {
  Tree tree;
  Walk(folder, "", tree, {});
  return tree;
}

// Whatever a name could have made a shell run.
bool Pwned(const Sandbox& box) {
  for (const std::string& place : {box.Path("c/work"), box.Path("c/work/doel"), box.Path("d"), box.Path("c"),
                                   box.root, std::string("/tmp")}) {
    if (access((place + "/pwned").c_str(), F_OK) == 0) return true;
  }
  return false;
}

// Each command on each name of a folder, in a fresh copy of it per pair;
// gives the number of names that show as another does.
int EveryCommandOnEveryName(const Names& names, int codePage) {
  std::map<std::string, long> lines;
  Tree before;
  int alike = 0;
  {
    Fixture f(names, codePage);
    lines = ListingLines(f.box);
    before = DriveTree(f.box);
    for (const HostileName& name : names) alike += Ambiguous(names, name.posix);
  }
  int tried = 0, wrong = 0;
  for (const HostileName& name : names) {
    for (const Command& command : COMMANDS) {
      if (name.folder ? !command.onFolders : !command.onFiles) continue;
      SCOPED_TRACE(std::string(command.name) + " on " + Show({{name.posix, ""}}) + " in " +
                   std::to_string(codePage));
      Fixture f(names, codePage);
      std::string shown = ShownName(name.posix);
      EXPECT_TRUE(lines.count(shown)) << shown;
      if (!lines.count(shown)) continue;
      Tree outside = Outside(f.outside);
      Outcome expected{before, ""};
      // A name that shows as another does cannot be told apart: nothing happens to either.
      if (!Ambiguous(names, name.posix)) command.effect(expected, name);
      f.box.Run({"C:\\work"}, "{Home}" + Downs(lines[shown] - 1) + command.keys(lines[shown], lines["doel"]));
      std::string log = LogOnceWritten(f.box, WithRoot(expected.log, f.box.root));
      Tree after = DriveTree(f.box);
      ++tried;
      bool right = after == expected.tree && log == WithRoot(expected.log, f.box.root) && Outside(f.outside) == outside &&
                   !Pwned(f.box);
      if (!right) ++wrong;
      EXPECT_EQ(Show(after), Show(expected.tree));
      EXPECT_EQ(log, WithRoot(expected.log, f.box.root));
      EXPECT_EQ(Show(Outside(f.outside)), Show(outside));
      EXPECT_FALSE(Pwned(f.box));
    }
  }
  std::printf("%d name and command pairs tried in code page %d, %d left another tree or note than expected\n", tried,
              codePage, wrong);
  return alike;
}

TEST(HostileNames, EveryCommandOnEveryNameTouchesOnlyItsEntry) { EveryCommandOnEveryName(NAMES, 850); }

// Names in Greek, Cyrillic, CJK, with a combining mark and an emoji: in
// code page 65001 each command reaches its own entry by its real name; in
// 850 the same folder keeps the rules of the '?' form.
TEST(HostileNames, NamesInOtherScriptsInBothCodePages) {
  EXPECT_EQ(EveryCommandOnEveryName(SCRIPT_NAMES, 65001), 2);  // the two with an undecodable byte
  EXPECT_EQ(EveryCommandOnEveryName(SCRIPT_NAMES, 850), 4);    // and ξ1.txt, ψ1.txt
}

// 'm' and 'f' with each name that can be typed, in an empty folder: a
// folder or an empty file of exactly that name; a name Windows forbids
// makes nothing, and a backslash is a path, as it is in every typed name.
void TypedNamesMakeExactlyThatEntry(const Names& names, int codePage) {
  int tried = 0;
  for (const HostileName& name : names) {
    if (!name.typable) continue;
    for (const char* command : {"m", "f"}) {
      SCOPED_TRACE(std::string(command) + " " + name.posix);
      Fixture f(names, codePage);
      Tree expected = DriveTree(f.box);
      Tree outside = Outside(f.outside);
      bool folder = std::string(command) == "m";
      if (name.posix.find_first_of("\"*?<>|") != std::string::npos) {
        // refused
      } else if (name.posix.find('\\') != std::string::npos) {
        std::string parent = name.posix.substr(0, name.posix.find('\\'));
        if (folder) {
          expected[WORK + "doel/" + parent] = "map";
          expected[WORK + "doel/" + parent + "/" + name.posix.substr(parent.size() + 1)] = "map";
        }
      } else {
        expected[WORK + "doel/" + name.posix] = folder ? "map" : "bestand []";
      }
      std::string typed;
      for (char c : name.posix) typed += c == '{' ? std::string("{{") : std::string(1, c);
      f.box.Run({"C:\\work\\doel"}, command + typed + "{Enter}");
      ++tried;
      EXPECT_EQ(Show(DriveTree(f.box)), Show(expected));
      EXPECT_EQ(Show(Outside(f.outside)), Show(outside));
      EXPECT_FALSE(Pwned(f.box));
    }
  }
  std::printf("%d typed names tried\n", tried);
}

TEST(HostileNames, TypedNamesMakeExactlyThatEntry) { TypedNamesMakeExactlyThatEntry(NAMES, 850); }

// Typed in UTF-8, a name of any script is made as typed.
TEST(HostileNames, TypedNamesInOtherScripts) { TypedNamesMakeExactlyThatEntry(SCRIPT_NAMES, 65001); }

#endif

}  // namespace
