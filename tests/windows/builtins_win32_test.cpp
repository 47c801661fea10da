// The built-ins that run over the Win32 file services, run by the
// interpreter under Wine as the program runs them: md and rd (their
// messages, exact names, read-only entries and links in a tree), attrib
// on the real attributes, what label and chkdsk say of a drive, and dir's
// columns, the same as the Linux build prints for the same folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "windows/builtin_sandbox.h"
#include "platform/console/virtual_console.h"
#include "platform/files/files.h"
#include "platform/files/folderwatch.h"
#include "platform/files/listedentries.h"
#include "platform/files/paths.h"
#include "platform/interp/command.h"

namespace {

TEST(Win32Builtins, MdMakesTheFoldersOfAPathAndSaysWhatWasThere) {
  BuiltinSandbox box;
  EXPECT_EQ(RunCommand("md \"a\\b\\c\""), 0);
  EXPECT_EQ(Said(), "");
  EXPECT_TRUE(box.Exists("a/b/c"));
  EXPECT_NE(RunCommand("md \"a\\b\""), 0);
  EXPECT_EQ(Said(), "Er bestaat al een submap of bestand a\\b.");
  // A trailing dot is kept: "x." is another folder than "x".
  EXPECT_EQ(RunCommand("md \"x.\""), 0);
  EXPECT_TRUE(box.Exists("x."));
  EXPECT_FALSE(box.Exists("x"));
  EXPECT_NE(RunCommand("md \"a*b\""), 0);
  EXPECT_EQ(Said(), "De syntaxis van de bestandsnaam, mapnaam of volumenaam is onjuist.");
  EXPECT_FALSE(box.Exists("a*b"));
  // The folders before the last are made too.
  EXPECT_EQ(RunCommand("md \"nieuw\\onder\""), 0);
  EXPECT_TRUE(box.Exists("nieuw/onder"));
}

TEST(Win32Builtins, RdRemovesOnlyAnEmptyFolderAndNamesWhy) {
  BuiltinSandbox box;
  box.Folder("leeg");
  box.Folder("vol");
  box.Write("vol/a.txt", "a");
  box.Write("bestand.txt", "b");
  box.Folder("x.");
  box.Folder("x");
  struct Case {
    const char* line;
    const char* said;
  };
  const Case cases[] = {
      {"rd \"vol\"", "De map is niet leeg."},
      {"rd \"weg\"", "Het systeem kan het opgegeven bestand niet vinden."},
      {"rd \"bestand.txt\"", "De mapnaam is ongeldig."},
      {"rd \"D:\\\"", "Toegang geweigerd."},
      {"rd", "De syntaxis van de opdracht is onjuist."},
  };
  for (const Case& one : cases) {
    EXPECT_NE(RunCommand(one.line), 0) << one.line;
    EXPECT_EQ(Said(), one.said) << one.line;
  }
  EXPECT_TRUE(box.Exists("vol/a.txt"));
  EXPECT_EQ(RunCommand("rd \"leeg\""), 0);
  EXPECT_FALSE(box.Exists("leeg"));
  // Exactly the folder named: "x." goes, "x" stays.
  EXPECT_EQ(RunCommand("rd \"x.\""), 0);
  EXPECT_FALSE(box.Exists("x."));
  EXPECT_TRUE(box.Exists("x"));
}

TEST(Win32Builtins, RdSRemovesATreeWithReadOnlyEntries) {
  BuiltinSandbox box;
  box.Folder("boom/tak/twijg");
  box.Write("boom/a.txt", "a");
  box.Write("boom/tak/b.", "b");
  box.Write("boom/tak/twijg/c.txt", "c");
  SetFileAttributesW(Long(box.root / fs::u8path("boom/tak/twijg/c.txt")).c_str(), FILE_ATTRIBUTE_READONLY);
  SetFileAttributesW(Long(box.root / fs::u8path("boom/tak")).c_str(), FILE_ATTRIBUTE_READONLY);
  box.Write("naast.txt", "n");
  EXPECT_EQ(RunCommand("rd /s /q \"boom\""), 0);
  EXPECT_EQ(Said(), "");
  EXPECT_FALSE(box.Exists("boom"));
  EXPECT_TRUE(box.Exists("naast.txt"));
  // Without /q the question is asked; No keeps the tree.
  box.Folder("blijft/in");
  EXPECT_EQ(RunCommand("echo n|rd /s \"blijft\" >nul"), 0);
  EXPECT_TRUE(box.Exists("blijft/in"));
}

// Windows removes no process's current folder, and a folder with a watch
// open in it stays until the watch is closed: rd takes the process out of
// the folder and closes the panel's watches there first, with or without
// /s, and the folder is gone when rd says so.
TEST(Win32Builtins, RdRemovesAFolderTheProgramIsInAndWatches) {
  const struct {
    const char* folder;  // entered and watched
    const char* line;
  } cases[] = {
      {"D:\\boom\\tak", "rd /s /q \"D:\\boom\""},
      {"D:\\boom", "rd /s /q \"D:\\boom\""},
      {"D:\\boom\\tak", "rd \"D:\\boom\\tak\""},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.line);
    BuiltinSandbox box;
    box.Folder("boom/tak");
    box.Write("naast.txt", "n");
    ASSERT_TRUE(ChangeFolder(one.folder));
    WatchFolder(0, std::string(one.folder) + "\\");
    WatchFolder(1, "D:\\");
    EXPECT_EQ(RunCommand(one.line), 0);
    EXPECT_EQ(Said(), "");
    EXPECT_FALSE(box.Exists(one.line[3] == '/' ? "boom" : "boom/tak"));
    EXPECT_TRUE(box.Exists("naast.txt"));
    EXPECT_FALSE(FolderUnchanged(0));
    StopWatching(0);
    StopWatching(1);
    ChangeFolder("D:\\");
  }
}

TEST(Win32Builtins, RdNeverGoesThroughALink) {
  BuiltinSandbox box;
  box.Folder("doel");
  box.Write("doel/houden.txt", "h");
  box.Folder("boom");
  constexpr DWORD FOLDER_LINK = SYMBOLIC_LINK_FLAG_DIRECTORY | 2;  // 2: no elevation needed (Windows 10)
  std::wstring target = (box.root / "doel").wstring();
  bool made = CreateSymbolicLinkW(Long(box.root / "boom" / "naar-doel").c_str(), target.c_str(), FOLDER_LINK) &&
              CreateSymbolicLinkW(Long(box.root / "link").c_str(), target.c_str(), FOLDER_LINK);
  if (!made) GTEST_SKIP() << "no link to a folder can be made here (error " << GetLastError() << ")";
  // Wine makes the link but cannot examine it: this runs on Windows.
  if (!box.Exists("link")) GTEST_SKIP() << "a link to a folder made here cannot be examined (Wine)";
  EXPECT_EQ(RunCommand("rd /s /q \"boom\""), 0);
  EXPECT_EQ(Said(), "");
  EXPECT_FALSE(box.Exists("boom"));
  EXPECT_TRUE(box.Exists("doel/houden.txt"));
  // A link named itself goes as the link.
  EXPECT_EQ(RunCommand("rd \"link\""), 0) << Said();
  EXPECT_FALSE(box.Exists("link"));
  EXPECT_TRUE(box.Exists("doel/houden.txt"));
}

TEST(Win32Builtins, AttribSetsAndShowsTheRealAttributes) {
  BuiltinSandbox box;
  box.Write("a.txt", "a");
  box.Write("b.", "b");
  box.Folder("map");
  // Wine shows every file with A (it cannot be cleared there), so A stays.
  SetFileAttributesW(Long(box.root / "a.txt").c_str(), FILE_ATTRIBUTE_ARCHIVE);
  SetFileAttributesW(Long(box.root / "b.").c_str(), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(RunCommand("attrib +r +h \"a.txt\""), 0);
  EXPECT_EQ(Said(), "");
  EXPECT_EQ(box.Bits("a.txt") & 7, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(RunCommand("attrib +s \"b.\""), 0);
  EXPECT_EQ(box.Bits("b.") & 7, static_cast<DWORD>(FILE_ATTRIBUTE_SYSTEM));
  EXPECT_EQ(RunCommand("attrib -s +r \"b.\""), 0);
  EXPECT_EQ(box.Bits("b.") & 7, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(RunCommand("attrib -r +s \"b.\""), 0);
  EXPECT_EQ(RunCommand("attrib \"a.txt\" > %temp%\\een.txt"), 0);
  EXPECT_EQ(box.Read("tmp/een.txt"), "A   HR     D:\\a.txt\r\n");
  // Without a name: the files of the current folder, folders left out.
  EXPECT_EQ(RunCommand("attrib > %temp%\\alle.txt"), 0);
  EXPECT_EQ(box.Read("tmp/alle.txt"), "A   HR     D:\\a.txt\r\nA  S       D:\\b.\r\n");
  EXPECT_NE(RunCommand("attrib -r \"weg.txt\""), 0);
  EXPECT_EQ(Said(), "Bestand niet gevonden - weg.txt");
}

TEST(Win32Builtins, LabelAndChkdskTellTheDrive) {
  BuiltinSandbox box;
  EXPECT_EQ(RunCommand("echo.|label D: > %temp%\\label.txt"), 0);
  std::string label = box.Read("tmp/label.txt");
  EXPECT_EQ(label.rfind("Het volume in station D: ", 0), 0u) << label;
  std::size_t serial = label.find("\r\nHet volumenummer is ");
  ASSERT_NE(serial, std::string::npos) << label;
  EXPECT_EQ(label.substr(serial + 22 + 4, 1), "-") << label;
  EXPECT_EQ(RunCommand("chkdsk D: > %temp%\\chkdsk.txt"), 0);
  std::string chkdsk = box.Read("tmp/chkdsk.txt");
  EXPECT_EQ(chkdsk.rfind("Het type bestandssysteem is ", 0), 0u) << chkdsk;
  EXPECT_NE(chkdsk.find(" kB beschikbaar op schijf.\r\n"), std::string::npos) << chkdsk;
  EXPECT_NE(chkdsk.find(" bytes in elke toewijzingseenheid.\r\n"), std::string::npos) << chkdsk;
  EXPECT_NE(RunCommand("chkdsk Q:"), 0);
  EXPECT_EQ(Said(), "Het systeem kan het opgegeven station niet vinden.");
}

// A listing without what differs between two systems and two runs: the
// volume lines, the dates and times, the free space.
std::string Masked(const std::string& listing) {
  std::istringstream lines(listing);
  std::string line, kept;
  while (std::getline(lines, line)) {
    if (line.rfind(" Het volume", 0) == 0) continue;
    if (line.size() >= 17 && line[2] == '-' && line[5] == '-') line.replace(0, 17, "dd-mm-jjjj  uu:mm");
    std::size_t free = line.find(" bytes vrij");
    if (free != std::string::npos) line = line.substr(0, 32) + "<vrij>";
    kept += line + "\n";
  }
  return kept;
}

// The folder both listings were made of: two files, a folder with a file,
// and a hidden file.
struct ListedSandbox : BuiltinSandbox {
  ListedSandbox() {
    Folder("lijst/map");
    Write("lijst/a.txt", "abc");
    Write("lijst/bb.dat", std::string(12345, '\0'));
    Write("lijst/verborgen.txt", "x");
    Write("lijst/map/c.txt", "1234567");
    SetFileAttributesW(Long(root / "lijst" / "verborgen.txt").c_str(), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN);
  }
  std::string Listing(const std::string& line) {
    EXPECT_EQ(RunCommand(line + " > %temp%\\dir.txt"), 0) << line << ": " << Said();
    return Masked(Read("tmp/dir.txt"));
  }
};

const char* const ROWS_BY_NAME =
    "\r\n"
    " Map van D:\\lijst\r\n"
    "\r\n"
    "dd-mm-jjjj  uu:mm    <DIR>          .\r\n"
    "dd-mm-jjjj  uu:mm    <DIR>          ..\r\n"
    "dd-mm-jjjj  uu:mm                 3 a.txt\r\n"
    "dd-mm-jjjj  uu:mm            12.345 bb.dat\r\n"
    "dd-mm-jjjj  uu:mm    <DIR>          map\r\n";

// Each line as the Linux build prints it for the same folder.
TEST(Win32Builtins, DirPrintsTheColumnsOfTheLinuxBuild) {
  struct Case {
    const char* line;
    std::string rows;
  } cases[] = {
      {"dir lijst", std::string(ROWS_BY_NAME) +
                        "               2 bestand(en)                    12.348 bytes\r\n"
                        "               3 map(pen)       <vrij>\n"},
      {"dir /b lijst", "a.txt\r\nbb.dat\r\nmap\r\n"},
      {"dir /a lijst", std::string(ROWS_BY_NAME) +
                           "dd-mm-jjjj  uu:mm                 1 verborgen.txt\r\n"
                           "               3 bestand(en)                    12.349 bytes\r\n"
                           "               3 map(pen)       <vrij>\n"},
      {"dir /o-n lijst",
       "\r\n"
       " Map van D:\\lijst\r\n"
       "\r\n"
       "dd-mm-jjjj  uu:mm    <DIR>          map\r\n"
       "dd-mm-jjjj  uu:mm            12.345 bb.dat\r\n"
       "dd-mm-jjjj  uu:mm                 3 a.txt\r\n"
       "dd-mm-jjjj  uu:mm    <DIR>          ..\r\n"
       "dd-mm-jjjj  uu:mm    <DIR>          .\r\n"
       "               2 bestand(en)                    12.348 bytes\r\n"
       "               3 map(pen)       <vrij>\n"},
      {"dir /s lijst", std::string(ROWS_BY_NAME) +
                           "               2 bestand(en)                    12.348 bytes\r\n"
                           "\r\n"
                           " Map van D:\\lijst\\map\r\n"
                           "\r\n"
                           "dd-mm-jjjj  uu:mm    <DIR>          .\r\n"
                           "dd-mm-jjjj  uu:mm    <DIR>          ..\r\n"
                           "dd-mm-jjjj  uu:mm                 7 c.txt\r\n"
                           "               1 bestand(en)                         7 bytes\r\n"
                           "\r\n"
                           "     Totaal aantal bestanden:\r\n"
                           "               3 bestand(en)                    12.355 bytes\r\n"
                           "               5 map(pen)       <vrij>\n"},
      {"dir lijst\\*.txt",
       "\r\n"
       " Map van D:\\lijst\r\n"
       "\r\n"
       "dd-mm-jjjj  uu:mm                 3 a.txt\r\n"
       "               1 bestand(en)                         3 bytes\r\n"
       "               0 map(pen)       <vrij>\n"},
  };
  ListedSandbox box;
  for (const Case& one : cases) {
    EXPECT_EQ(box.Listing(one.line), one.rows) << one.line;
  }
}

// The listing's date and time are the local ones of the entry's last write.
TEST(Win32Builtins, DirDatesAreTheLocalOnesOfTheLastWrite) {
  ListedSandbox box;
  EXPECT_EQ(RunCommand("dir lijst\\a.txt > %temp%\\dir.txt"), 0) << Said();
  std::string listing = box.Read("tmp/dir.txt");
  WIN32_FILE_ATTRIBUTE_DATA facts;
  ASSERT_TRUE(GetFileAttributesExW(Long(box.root / "lijst" / "a.txt").c_str(), GetFileExInfoStandard, &facts));
  FILETIME local;
  SYSTEMTIME shown;
  FileTimeToLocalFileTime(&facts.ftLastWriteTime, &local);
  FileTimeToSystemTime(&local, &shown);
  char row[64];
  std::snprintf(row, sizeof row, "%02u-%02u-%04u  %02u:%02u                 3 a.txt\r\n", shown.wDay, shown.wMonth,
                shown.wYear, shown.wHour, shown.wMinute);
  EXPECT_NE(listing.find(row), std::string::npos) << listing;
}

// What dir keeps for the panel: each entry's identity as ReadFileIdentity
// gives it, and its real attributes.
TEST(Win32Builtins, DirKeepsTheIdentitiesAndAttributesOfItsEntries) {
  ListedSandbox box;
  StartCollectingListedEntries();
  EXPECT_EQ(RunCommand("dir /a lijst > %temp%\\dir.txt"), 0) << Said();
  std::string folder;
  ListedEntries seen = TakeListedEntries(folder);
  ASSERT_EQ(seen.Count(), 6u);
  for (std::size_t i = 2; i < seen.Count(); ++i) {
    std::string name = seen.Stored(i);
    FileIdentity now;
    ASSERT_TRUE(ReadFileIdentity("D:\\lijst\\" + name, now)) << name;
    FileIdentity kept = seen.Identity(i);
    EXPECT_EQ(kept.device, now.device) << name;
    EXPECT_EQ(kept.inode, now.inode) << name;
    EXPECT_EQ(kept.birth, now.birth) << name;
    EXPECT_NE(kept.inode, 0u) << name;
    EXPECT_EQ((seen.Attributes(i) & ATTR_HIDDEN) != 0, name == "verborgen.txt") << name;
    EXPECT_EQ((seen.Attributes(i) & ATTR_FOLDER) != 0, name == "map") << name;
  }
}

// A folder whose entries take several of the system's answers is listed
// whole, in name order.
TEST(Win32Builtins, DirListsAFolderOfManyAnswersWhole) {
  BuiltinSandbox box;
  box.Folder("veel");
  const int COUNT = 1500;  // with these names, more than four answers of 64 KB
  for (int i = 0; i < COUNT; ++i) {
    char name[80];
    std::snprintf(name, sizeof name, "veel/bestand-met-een-lange-naam-om-de-antwoorden-te-vullen-%04d.txt", COUNT - i);
    box.Write(name, "");
  }
  EXPECT_EQ(RunCommand("dir /b veel > %temp%\\veel.txt"), 0) << Said();
  std::istringstream lines(box.Read("tmp/veel.txt"));
  std::string line;
  int listed = 0;
  while (std::getline(lines, line)) {
    char expected[80];
    std::snprintf(expected, sizeof expected, "bestand-met-een-lange-naam-om-de-antwoorden-te-vullen-%04d.txt\r", ++listed);
    ASSERT_EQ(line, expected);
  }
  EXPECT_EQ(listed, COUNT);
}

// Names the system keeps exactly are listed exactly: "x." beside "x", a
// trailing blank; dir of one of them names only it.
TEST(Win32Builtins, DirListsExactNames) {
  BuiltinSandbox box;
  box.Folder("exact");
  box.Write("exact/x", "1");
  box.Write("exact/x.", "22");
  box.Write("exact/y ", "333");
  EXPECT_EQ(RunCommand("dir /b exact > %temp%\\exact.txt"), 0) << Said();
  EXPECT_EQ(box.Read("tmp/exact.txt"), "x\r\nx.\r\ny \r\n");
  EXPECT_EQ(RunCommand("dir \"exact\\x.\" > %temp%\\een.txt"), 0) << Said();
  std::string one = box.Read("tmp/een.txt");
  EXPECT_NE(one.find("                 2 x.\r\n"), std::string::npos) << one;
  EXPECT_NE(one.find("               1 bestand(en)                         2 bytes\r\n"), std::string::npos) << one;
}

// A link to a folder is listed as a folder and never entered by /s.
TEST(Win32Builtins, DirShowsALinkToAFolderAndNeverEntersIt) {
  ListedSandbox box;
  constexpr DWORD FOLDER_LINK = SYMBOLIC_LINK_FLAG_DIRECTORY | 2;  // 2: no elevation needed (Windows 10)
  std::wstring target = (box.root / "lijst" / "map").wstring();
  if (!CreateSymbolicLinkW(Long(box.root / "lijst" / "koppeling").c_str(), target.c_str(), FOLDER_LINK)) {
    GTEST_SKIP() << "no link to a folder can be made here (error " << GetLastError() << ")";
  }
  if (!box.Exists("lijst/koppeling")) GTEST_SKIP() << "a link to a folder made here cannot be examined (Wine)";
  std::string listing = box.Listing("dir lijst");
  EXPECT_NE(listing.find("<DIR>          koppeling\r\n"), std::string::npos) << listing;
  listing = box.Listing("dir /s lijst");
  EXPECT_EQ(listing.find("koppeling\r\n\r\n"), std::string::npos) << listing;
  EXPECT_EQ(listing.find(" Map van D:\\lijst\\koppeling"), std::string::npos) << listing;
}

// A folder's watch learns from the listing, or else from a walk after the
// screen, whether the folder holds a link; one that does is left to the
// timer. While nothing was made, removed or renamed there, the watch
// answers for the folder shown as a look at it would.
TEST(Win32Builtins, AWatchedFolderHoldingALinkIsListedOnTheTimer) {
  ListedSandbox box;
  box.Make({"leeg/"});
  auto watched = [](const std::string& folder) {
    WatchFolder(0, folder);
    ExpectWatchEvents();
    return FolderWatchedInFull(0) && FolderLinksDue();
  };
  ASSERT_TRUE(watched("D:\\lijst"));
  FileIdentity looked, answered;
  bool inside = false;
  ASSERT_TRUE(ReadFileIdentity("D:\\lijst", looked));
  ASSERT_TRUE(WatchAnswersFolderShown("D:\\lijst", answered, inside));
  EXPECT_TRUE(inside);
  EXPECT_TRUE(SameIdentityChangedOrNot(answered, looked));
  EXPECT_FALSE(WatchAnswersFolderShown("D:\\LIJST", answered, inside)) << "only the path the watch was given";
  box.Listing("dir lijst");
  EXPECT_FALSE(FolderLinksDue()) << "the listing read every entry's attributes";
  EXPECT_TRUE(FolderWatchedInFull(0));
  // Not listed: the walk after the screen tells; another folder listed tells nothing.
  ASSERT_TRUE(watched("D:\\leeg"));
  box.Listing("dir lijst");
  EXPECT_TRUE(FolderLinksDue());
  WatchFoldersLinks();
  EXPECT_FALSE(FolderLinksDue());
  EXPECT_TRUE(FolderWatchedInFull(0));
  // Renamed: the path leads elsewhere, and only a look at it says where.
  ASSERT_TRUE(RenameFile("D:\\leeg", "D:\\anders"));
  for (int tries = 0; tries < 250 && WatchAnswersFolderShown("D:\\leeg", answered, inside); ++tries) {
    Sleep(20);
    ExpectWatchEvents();
  }
  EXPECT_FALSE(WatchAnswersFolderShown("D:\\leeg", answered, inside));

  constexpr DWORD FOLDER_LINK = SYMBOLIC_LINK_FLAG_DIRECTORY | 2;  // 2: no elevation needed (Windows 10)
  std::wstring target = (box.root / "lijst" / "map").wstring();
  if (!CreateSymbolicLinkW(Long(box.root / "lijst" / "koppeling").c_str(), target.c_str(), FOLDER_LINK)) {
    GTEST_SKIP() << "no link to a folder can be made here (error " << GetLastError() << ")";
  }
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(box.At("lijst/koppeling").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) GTEST_SKIP() << "a link to a folder made here cannot be found";
  FindClose(search);
  if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    GTEST_SKIP() << "a read of the folder does not show the link as a reparse point here (Wine)";
  }
  ASSERT_TRUE(watched("D:\\lijst"));
  box.Listing("dir lijst");
  EXPECT_FALSE(FolderWatchedInFull(0)) << "the listing saw the link";
  ASSERT_TRUE(watched("D:\\lijst"));
  WatchFoldersLinks();
  EXPECT_FALSE(FolderWatchedInFull(0)) << "the walk saw the link";
  StopWatching(0);
}

}  // namespace
