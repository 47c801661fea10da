// copy, xcopy and move over the Win32 tree-copy engine, run by the
// interpreter under Wine as the program runs them: files and trees, the
// overwrite question answered from the keyboard, exact and awkward names,
// read-only targets, a source changed while it is copied, a copy into
// itself, Escape halfway through a file, and a move across volumes.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/files/system_win32.h"
#include "platform/files/treecopy.h"
#include "platform/interp/command.h"
#include "platform/interp/progress.h"
#include "windows/builtin_sandbox.h"

namespace {

// What a command line leaves: its status, its first message, its output
// and the trees below two folders.
struct Case {
  std::vector<std::string> fixture;
  const char* keys;   // typed for the questions
  const char* line;   // its output goes to %temp%\o.txt
  int status;
  const char* said;
  const char* output;
  const char* bron;   // D:\bron afterwards
  const char* doel;   // D:\doel afterwards
};

const Case CASES[] = {
    // One file, into a folder and under a name of its own.
    {{"bron/a.txt=a", "doel/"}, "", R"(copy "bron\a.txt" "doel")", 0, "", "        1 bestand(en) gekopieerd.\r\n",
     "a.txt=a\n", "a.txt=a\n"},
    {{"bron/a.txt=a", "doel/"}, "", R"(copy "bron\a.txt" "doel\b.txt")", 0, "",
     "        1 bestand(en) gekopieerd.\r\n", "a.txt=a\n", "b.txt=a\n"},
    // A folder for copy is the files in it; xcopy /s takes the tree
    // without its empty folders, /e with them.
    {{"bron/a=1", "bron/sub/b=2", "bron/leeg/", "doel/"}, "", R"(copy "bron" "doel")", 0, "",
     "bron\\a\r\n        1 bestand(en) gekopieerd.\r\n", "a=1\nleeg/\nsub/\nsub/b=2\n", "a=1\n"},
    {{"bron/a=1", "bron/sub/b=2", "bron/leeg/"}, "", R"(xcopy "bron" "doel" /s /i)", 0, "",
     "bron\\a\r\nbron\\sub\\b\r\n        2 bestand(en) gekopieerd.\r\n", "a=1\nleeg/\nsub/\nsub/b=2\n",
     "a=1\nsub/\nsub/b=2\n"},
    {{"bron/a=1", "bron/sub/b=2", "bron/leeg/"}, "", R"(xcopy "bron" "doel" /e /i /q)", 0, "",
     "        2 bestand(en) gekopieerd.\r\n", "a=1\nleeg/\nsub/\nsub/b=2\n", "a=1\nleeg/\nsub/\nsub/b=2\n"},
    // The overwrite question, answered from the keyboard; /y asks nothing.
    {{"bron/a=nieuw", "doel/a=oud"}, "n", R"(copy "bron\a" "doel")", 1, "", "        0 bestand(en) gekopieerd.\r\n",
     "a=nieuw\n", "a=oud\n"},
    {{"bron/a=nieuw", "doel/a=oud"}, "j", R"(copy "bron\a" "doel")", 0, "", "        1 bestand(en) gekopieerd.\r\n",
     "a=nieuw\n", "a=nieuw\n"},
    {{"bron/a=1", "bron/b=2", "doel/a=oud", "doel/b=oud"}, "a", R"(xcopy "bron" "doel" /q)", 0, "",
     "        2 bestand(en) gekopieerd.\r\n", "a=1\nb=2\n", "a=1\nb=2\n"},
    {{"bron/a=nieuw", "doel/a=oud"}, "", R"(copy /y "bron\a" "doel")", 0, "", "        1 bestand(en) gekopieerd.\r\n",
     "a=nieuw\n", "a=nieuw\n"},
    // Exact names: "x." is not "x", a trailing blank stays, and no
    // character of a name does anything but name it.
    {{"bron/x=1", "bron/x.=22", "doel/"}, "", R"(copy "bron\x." "doel")", 0, "",
     "        1 bestand(en) gekopieerd.\r\n", "x.=22\nx=1\n", "x.=22\n"},
    {{"bron/y =3", "doel/"}, "", R"(xcopy "bron\y " "doel" /q)", 0, "", "        1 bestand(en) gekopieerd.\r\n",
     "y =3\n", "y =3\n"},
    {{"bron/it's & 100% $(x) !a!.=z", "doel/"}, "", R"(copy "bron\it's & 100% $(x) !a!." "doel")", 0, "",
     "        1 bestand(en) gekopieerd.\r\n", "it's & 100% $(x) !a!.=z\n", "it's & 100% $(x) !a!.=z\n"},
    {{"bron/x=1", "bron/x.=22", "doel/"}, "", R"(move "bron\x." "doel")", 0, "",
     "        1 bestand(en) verplaatst.\r\n", "x=1\n", "x.=22\n"},
    // A move within a volume is one rename; a folder goes whole.
    {{"bron/a=1", "bron/sub/b=2"}, "", R"(move "bron\sub" "doel")", 0, "", "        1 map(pen) verplaatst.\r\n",
     "a=1\n", "b=2\n"},
    // A name that changes only its case.
    {{"bron/a=1"}, "", R"(move "bron\a" "bron\A")", 0, "", "        1 bestand(en) verplaatst.\r\n", "A=1\n", ""},
    // A move over an existing file asks; an existing folder is refused.
    {{"bron/a=nieuw", "doel/a=oud"}, "n", R"(move "bron\a" "doel")", 1, "", "        0 bestand(en) verplaatst.\r\n",
     "a=nieuw\n", "a=oud\n"},
    {{"bron/a=nieuw", "doel/a=oud"}, "j", R"(move "bron\a" "doel")", 0, "", "        1 bestand(en) verplaatst.\r\n",
     "", "a=nieuw\n"},
    {{"bron/a/b=1", "doel/a/c=2"}, "", R"(move /y "bron\a" "doel")", 1, "Toegang geweigerd.",
     "        0 map(pen) verplaatst.\r\n", "a/\na/b=1\n", "a/\na/c=2\n"},
    {{"bron/a=1"}, "", R"(copy "bron\a" "bron")", 1, "Het bestand kan niet op zichzelf worden gekopieerd.",
     "        0 bestand(en) gekopieerd.\r\n", "a=1\n", ""},
    // A copy into itself never starts; a folder never moves into itself.
    {{"bron/a=1", "bron/sub/"}, "", R"(xcopy "bron" "bron\sub\kopie" /e /i)", 4,
     "Kan geen cyclische kopie uitvoeren.", "        0 bestand(en) gekopieerd.\r\n", "a=1\nsub/\n", ""},
    {{"bron/a=1", "bron/sub/"}, "", R"(move "bron" "bron\sub")", 1,
     "Een map kan niet naar zichzelf of een eigen submap worden verplaatst.", "        0 map(pen) verplaatst.\r\n",
     "a=1\nsub/\n", ""},
};

TEST(Win32CopyMove, CopyXcopyAndMoveActOnExactlyTheEntriesNamed) {
  for (const Case& test : CASES) {
    SCOPED_TRACE(std::string(test.keys) + " " + test.line);
    BuiltinSandbox box;
    box.Make(test.fixture);
    VirtualQueueKeys(test.keys);
    EXPECT_EQ(RunCommand(std::string(test.line) + " > %temp%\\o.txt"), test.status);
    EXPECT_EQ(Said(), test.said);
    EXPECT_EQ(box.Read("tmp/o.txt"), test.output);
    EXPECT_EQ(box.Tree("bron"), test.bron);
    EXPECT_EQ(box.Tree("doel"), test.doel);
    EXPECT_EQ(VirtualPendingKeys(), 0);
  }
}

// Read-only: a target is replaced only with xcopy's /r (and never by a
// move); /k keeps a copy read-only, without it a copy is writable.
TEST(Win32CopyMove, AReadOnlyTargetIsReplacedOnlyWhenSaidSo) {
  struct ReadOnlyCase {
    const char* line;
    int status;
    const char* said;
    const char* doel;
  } cases[] = {
      {R"(copy /y "bron\a" "doel")", 1, "D:\\doel\\a - Toegang geweigerd.", "a=oud (R)\n"},
      {R"(xcopy "bron\a" "doel" /y /q)", 4, "D:\\doel\\a - Toegang geweigerd.", "a=oud (R)\n"},
      {R"(xcopy "bron\a" "doel" /y /q /r)", 0, "", "a=nieuw\n"},
      {R"(xcopy "bron\a" "doel" /y /q /r /k)", 0, "", "a=nieuw (R)\n"},
      {R"(move /y "bron\a" "doel")", 1, "Toegang geweigerd.", "a=oud (R)\n"},
  };
  for (const ReadOnlyCase& test : cases) {
    SCOPED_TRACE(test.line);
    BuiltinSandbox box;
    box.Make({"bron/a=nieuw", "doel/a=oud"});
    SetFileAttributesW(box.At("bron/a").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW(box.At("doel/a").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(RunCommand(std::string(test.line) + " > nul"), test.status);
    EXPECT_EQ(Said(), test.said);
    EXPECT_EQ(box.Tree("doel"), test.doel);
    EXPECT_EQ(box.Tree("bron"), "a=nieuw (R)\n");
  }
}

// Hidden and system entries of a tree go only with xcopy's /h, and keep
// their attributes; a copy is marked for the archive.
TEST(Win32CopyMove, HiddenEntriesGoOnlyWithTheirSwitch) {
  BuiltinSandbox box;
  box.Make({"bron/a=1", "bron/v=2", "bron/s=3"});
  SetFileAttributesW(box.At("bron/v").c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesW(box.At("bron/s").c_str(), FILE_ATTRIBUTE_SYSTEM);
  EXPECT_EQ(RunCommand(R"(xcopy "bron" "zonder" /e /i /q > nul)"), 0) << Said();
  EXPECT_EQ(box.Tree("zonder"), "a=1\n");
  EXPECT_EQ(RunCommand(R"(xcopy "bron" "met" /e /i /q /h > nul)"), 0) << Said();
  EXPECT_EQ(box.Tree("met"), "a=1\ns=3\nv=2\n");
  constexpr DWORD KEPT = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
  EXPECT_EQ(box.Bits("met/v") & KEPT, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(box.Bits("met/s") & KEPT, static_cast<DWORD>(FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
}

// A copy keeps its source's time of last write, whatever the system sets
// when it is written, and a move across volumes keeps it too.
TEST(Win32CopyMove, ACopyKeepsTheTimeOfItsSource) {
  BuiltinSandbox box;
  box.Make({"bron/a=1", "doel/"});
  HANDLE file = CreateFileW(box.At("bron/a").c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            0, nullptr);
  SYSTEMTIME then = {2001, 2, 0, 3, 4, 5, 6, 0};
  FILETIME written;
  SystemTimeToFileTime(&then, &written);
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
  CloseHandle(file);
  EXPECT_EQ(RunCommand(R"(copy "bron\a" "doel" > nul)"), 0) << Said();
  WIN32_FILE_ATTRIBUTE_DATA copied;
  ASSERT_TRUE(GetFileAttributesExW(box.At("doel/a").c_str(), GetFileExInfoStandard, &copied));
  EXPECT_EQ(CompareFileTime(&copied.ftLastWriteTime, &written), 0);
}

// The writer of the test: changes the source at the moment its data is
// copied and before its copy gets its name.
std::wstring changedSource;
void WriterAppends(const std::string&) {
  HANDLE file = CreateFileW(changedSource.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, "+record", 7, &written, nullptr);
  CloseHandle(file);
}

// A copy of a file that changed while it was copied equals neither
// version: it is not put in place (an older copy there stays), the file is
// named, the rest of the tree is copied, and xcopy ends with status 4.
TEST(Win32CopyMove, AFileChangedWhileItIsCopiedIsNotPutInPlace) {
  BuiltinSandbox box;
  box.Make({"bron/a=1", "bron/log=r1", "bron/z=3", "doel/log=oud"});
  changedSource = box.At("bron/log");
  builtinFaults.afterFileData = [](const std::string& path) {
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, "\\log") == 0) WriterAppends(path);
  };
  EXPECT_EQ(RunCommand(R"(xcopy "bron" "doel" /e /i /q /y > %temp%\o.txt)"), 4);
  builtinFaults = BuiltinFaults();
  EXPECT_EQ(Said(), "D:\\bron\\log - gewijzigd tijdens het kopi\x89ren.");
  EXPECT_EQ(box.Read("tmp/o.txt"), "        2 bestand(en) gekopieerd.\r\n");
  EXPECT_EQ(box.Tree("doel"), "a=1\nlog=oud\nz=3\n");
  EXPECT_EQ(box.Names(), (std::set<std::string>{"bron", "doel", "e", "tmp"}));
}

// Escape and "J" halfway through a file: the file never reaches its name,
// no scratch file stays, what was whole before stays, and the message says
// what was done.
int reportsInSecondFile = 0;
TEST(Win32CopyMove, EscapeHalfwayThroughAFileLeavesNothingHalfWritten) {
  BuiltinSandbox box;
  box.Make({"bron/a=1", "bron/b=" + std::string(3 << 20, 'b'), "bron/c=3", "doel/"});
  reportsInSecondFile = 0;
  workReportHook = [](int filesDone) {
    // The third report after the first file: its name, then a piece of
    // the second's data.
    if (filesDone == 1 && ++reportsInSecondFile == 3) VirtualQueueKeys("{Esc}j");
  };
  ShowWorkProgress(0);
  EXPECT_EQ(RunCommand(R"(xcopy "bron" "doel" /e /i /q /y > nul)"), 4);
  ShowWorkProgress(-1);
  workReportHook = nullptr;
  EXPECT_EQ(reportsInSecondFile, 3);
  EXPECT_NE(Said().find(" gekopieerd; afgebroken."), std::string::npos) << Said();
  EXPECT_EQ(box.Tree("doel"), "a=1\n");
}

// A link or junction below the named folder is never entered: it is named
// and left out, and the rest is copied.
TEST(Win32CopyMove, ALinkInATreeIsNamedAndLeftOut) {
  BuiltinSandbox box;
  box.Make({"bron/a=1", "ergens/x=elders"});
  constexpr DWORD FOLDER_LINK = SYMBOLIC_LINK_FLAG_DIRECTORY | 2;  // 2: no elevation needed (Windows 10)
  std::wstring target = (box.root / "ergens").wstring();
  if (!CreateSymbolicLinkW(box.At("bron/naar-ergens").c_str(), target.c_str(), FOLDER_LINK)) {
    GTEST_SKIP() << "no link to a folder can be made here (error " << GetLastError() << ")";
  }
  // Wine makes the link but cannot examine it: this runs on Windows.
  if (!box.Exists("bron/naar-ergens")) GTEST_SKIP() << "a link to a folder made here cannot be examined (Wine)";
  EXPECT_EQ(RunCommand(R"(xcopy "bron" "doel" /e /i /q > nul)"), 0);
  EXPECT_EQ(Said(), "D:\\bron\\naar-ergens - geen gewoon bestand, overgeslagen.");
  EXPECT_EQ(box.Tree("doel"), "a=1\n");
}

// Drive F: on another file system than D: (Wine's Z: is the Linux root,
// and /dev/shm a tmpfs), so that MoveFileExW cannot rename across.
struct TwoVolumes : BuiltinSandbox {
  fs::path other;
  bool ready = false;
  TwoVolumes() {
    // /dev/shm is the whole machine's: every Wine prefix and run meets there.
    other = FreshFolder(fs::path(L"Z:\\dev\\shm"), "zavro-copy-" + std::to_string(GetCurrentProcessId()));
    ready = !other.empty();
    if (!ready) return;
    setenv("ZAVRO_DRIVES", ("D=" + Utf8(root) + ";E=" + Utf8(root / "e") + ";F=" + Utf8(other)).c_str(), 1);
    ReloadEnvironment();
    ChangeFolder("D:\\");
  }
  ~TwoVolumes() {
    if (ready) RemoveTree(other);
  }
  std::string OtherTree() const {
    BuiltinSandbox* self = const_cast<TwoVolumes*>(this);
    fs::path kept = self->root;
    self->root = other;
    std::string tree = Tree("");
    self->root = kept;
    return tree;
  }
};

void AppendToLog() { WriterAppends(""); }

// Across volumes a move copies whole first and removes only what it copied
// as it was: a file written to meanwhile stays, with the folders holding
// it, its copy goes, and the move says so.
TEST(Win32CopyMove, AMoveAcrossVolumesCopiesFirstAndKeepsASourceWrittenToMeanwhile) {
  TwoVolumes box;
  if (!box.ready) GTEST_SKIP() << "no folder on another file system (Z:\\dev\\shm) here";
  box.Make({"los.txt=los", "bron/a=1", "bron/sub/b=2", "bron/sub/log=r1"});
  EXPECT_EQ(RunCommand(R"(move "los.txt" "F:\" > %temp%\o.txt)"), 0) << Said();
  EXPECT_EQ(box.Read("tmp/o.txt"), "        1 bestand(en) verplaatst.\r\n");
  EXPECT_FALSE(box.Exists("los.txt"));
  changedSource = box.At("bron/sub/log");
  builtinFaults.beforeSourceRemoved = AppendToLog;
  EXPECT_EQ(RunCommand(R"(move "bron" "F:\bron" > %temp%\o.txt)"), 1);
  builtinFaults = BuiltinFaults();
  EXPECT_EQ(Said(), "D:\\bron\\sub\\log - gewijzigd tijdens het verplaatsen; het bestand blijft staan.");
  EXPECT_EQ(box.Read("tmp/o.txt"), "        0 map(pen) verplaatst.\r\n");
  EXPECT_EQ(box.Tree("bron"), "sub/\nsub/log=r1+record\n");
  EXPECT_EQ(box.OtherTree(), "bron/\nbron/a=1\nbron/sub/\nbron/sub/b=2\nlos.txt=los\n");
}

// Escape and "J" during a move across volumes: what is whole at the
// destination stays there and its source goes; everything else keeps its
// source, so that every file is whole in one place.
int movedBeforeStop = 0;
TEST(Win32CopyMove, EscapeDuringAMoveAcrossVolumesKeepsEveryFileWholeInOnePlace) {
  TwoVolumes box;
  if (!box.ready) GTEST_SKIP() << "no folder on another file system (Z:\\dev\\shm) here";
  box.Make({"bron/a=1", "bron/b=2", "bron/c=3"});
  movedBeforeStop = 0;
  workReportHook = [](int filesDone) {
    if (filesDone == 2 && ++movedBeforeStop == 1) VirtualQueueKeys("{Esc}j");
  };
  ShowWorkProgress(0);
  EXPECT_EQ(RunCommand(R"(move "bron" "F:\bron" > nul)"), 1);
  ShowWorkProgress(-1);
  workReportHook = nullptr;
  EXPECT_NE(Said().find("2 van 3 bestanden verplaatst; afgebroken."), std::string::npos) << Said();
  EXPECT_EQ(box.OtherTree(), "bron/\nbron/a=1\nbron/b=2\n");
  EXPECT_EQ(box.Tree("bron"), "c=3\n");
}

// A link made from the Linux side, as a user's other window would: Wine
// starts a Linux program for a Linux path, and does not wait for it.
bool MakeLinuxLink(const BuiltinSandbox& box, const std::string& relative, const std::string& target) {
  using UnixName = char*(CDECL*)(const wchar_t*);
  auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!unixName) return false;
  char* name = unixName(box.At(relative).substr(4).c_str());
  if (!name) return false;
  std::wstring line =
      L"/bin/sh -c \"ln -s '" + fs::u8path(target).wstring() + L"' '" + fs::path(name).wstring() + L"'\"";
  HeapFree(GetProcessHeap(), 0, name);
  STARTUPINFOW start = {};
  start.cb = sizeof start;
  PROCESS_INFORMATION process;
  if (!CreateProcessW(L"/bin/sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process)) {
    return false;
  }
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  for (int tries = 0; tries < 200 && !box.Exists(relative); ++tries) Sleep(25);
  return box.Exists(relative);
}

// Wine shows a Linux link as a reparse point: a link back up the tree is
// named and left out by a copy, and a move across volumes that meets it
// fails whole and keeps its source.
TEST(Win32CopyMove, ALinuxLinkInATreeIsNamedAndLeftOut) {
  if (!UnderWine()) GTEST_SKIP() << "a Linux link needs Wine";
  TwoVolumes box;
  box.Make({"bron/a=1", "bron/sub/b=2", "doel/"});
  if (!MakeLinuxLink(box, "bron/sub/terug", "..") || !MakeLinuxLink(box, "naar-a", "bron/a")) {
    GTEST_SKIP() << "no Linux link could be made";
  }
  // A link named by the user stands for what it leads to.
  EXPECT_EQ(RunCommand(R"(copy "naar-a" "doel" > nul)"), 0) << Said();
  EXPECT_EQ(box.Tree("doel"), "naar-a=1\n");
  EXPECT_EQ(RunCommand(R"(xcopy "bron" "kopie" /e /i /q > %temp%\o.txt)"), 0);
  EXPECT_EQ(Said(), "D:\\bron\\sub\\terug - geen gewoon bestand, overgeslagen.");
  EXPECT_EQ(box.Read("tmp/o.txt"), "        2 bestand(en) gekopieerd.\r\n");
  EXPECT_EQ(box.Tree("kopie"), "a=1\nsub/\nsub/b=2\n");
  if (!box.ready) GTEST_SKIP() << "no folder on another file system (Z:\\dev\\shm) here";
  EXPECT_EQ(RunCommand(R"(move "bron" "F:\bron" > %temp%\o.txt)"), 1);
  EXPECT_EQ(Said(), "D:\\bron\\sub\\terug - geen gewoon bestand, niet verplaatst.");
  EXPECT_EQ(box.Read("tmp/o.txt"), "        0 map(pen) verplaatst.\r\n");
  EXPECT_EQ(box.OtherTree(), "");
  EXPECT_TRUE(box.Exists("bron/sub/terug"));
  EXPECT_EQ(box.Read("bron/sub/b"), "2");
}

// Under Wine a Linux link to a file shows as that file, and a removal by
// its name would remove the file it leads to: the link and its file stay,
// and the removal says so.
TEST(Win32CopyMove, ALinuxLinkToAFileIsNeverRemovedThroughItsName) {
  if (!UnderWine()) GTEST_SKIP() << "a Linux link needs Wine";
  BuiltinSandbox box;
  box.Make({"buiten=kostbaar", "los/eigen=1", "los2/"});
  if (!MakeLinuxLink(box, "los/naar-buiten", "../buiten") || !MakeLinuxLink(box, "los2/ook", "../buiten")) {
    GTEST_SKIP() << "no Linux link could be made";
  }
  EXPECT_EQ(RunCommand("rd /s /q \"los\""), 1) << Said();
  EXPECT_EQ(box.Read("buiten"), "kostbaar");
  EXPECT_TRUE(box.Exists("los/naar-buiten"));
  EXPECT_FALSE(box.Exists("los/eigen"));
  EXPECT_FALSE(RemoveFile("D:\\los2\\ook"));
  EXPECT_EQ(box.Read("buiten"), "kostbaar");
  EXPECT_TRUE(RemoveFile("D:\\buiten"));
}

// A copy into a folder first removes the scratch files a killed copy of
// this host left there, in every folder of a tree; a live copy's and
// another host's stay.
TEST(Win32CopyMove, ACopyRemovesTheScratchFilesOfDeadCopies) {
  BuiltinSandbox box;
  std::string dead = "zv~" + ThisHostTag() + "~999999~7";
  std::string live = "zv~" + ThisHostTag() + "~" + std::to_string(GetCurrentProcessId()) + "~900";
  box.Make({"bron/a=1", "bron/sub/b=2", "enkel/" + dead + "=half", "boom/" + dead + "=half",
            "boom/sub/" + dead + "=half", "boom/" + live + "=bezig", "boom/zv~ander~1~1=vreemd"});
  EXPECT_EQ(RunCommand(R"(copy "bron\a" "enkel" > nul)"), 0) << Said();
  EXPECT_EQ(box.Tree("enkel"), "a=1\n");
  EXPECT_EQ(RunCommand(R"(xcopy "bron" "boom" /e /i /q > nul)"), 0) << Said();
  EXPECT_FALSE(box.Exists("boom/" + dead));
  EXPECT_FALSE(box.Exists("boom/sub/" + dead));
  EXPECT_EQ(box.Read("boom/" + live), "bezig");
  EXPECT_EQ(box.Read("boom/zv~ander~1~1"), "vreemd");
  EXPECT_EQ(box.Read("boom/sub/b"), "2");
}

}  // namespace
