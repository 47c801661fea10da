// The file services' contract as the program relies on it, on every system
// the program builds for (Linux, and Windows under Wine): exact names,
// renames that never replace, files replaced whole or not at all,
// identities, attributes, the current folder per drive, the slot lock and
// the folder watch seeing a change made by another process.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <aclapi.h>
#undef ReplaceFile  // the file services have one of their own
#undef SetVolumeLabel
#else
#include <unistd.h>
#endif

#include "platform/files/files.h"
#include "platform/files/folderwatch.h"
#include "platform/files/listedentries.h"
#include "platform/files/paths.h"
#include "platform/files/session.h"
#include "files/files_sandbox.h"
#ifdef _WIN32
#include "platform/files/system_win32.h"
#endif

namespace {

std::string Read(const std::string& path) {
  TextFile* file = OpenTextRead(path);
  std::string text, line;
  while (ReadTextLine(file, line)) text += line + "\n";
  CloseText(file);
  return text;
}

FileIdentity IdentityOf(const std::string& path) {
  FileIdentity identity;
  EXPECT_TRUE(ReadFileIdentity(path, identity)) << path;
  return identity;
}

bool Same(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.inode == b.inode && a.birth == b.birth;
}

TEST(FileServices, NamesAreTakenExactlyWithTheirTrailingDotsAndBlanks) {
  FilesSandbox box;
  const char* names[] = {"x", "x.", "x ", "CON", "a b."};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    std::string path = std::string("D:\\") + name;
    EXPECT_EQ(CreateEmptyFile(path), NEW_FILE_MADE);
    EXPECT_EQ(CreateEmptyFile(path), NEW_FILE_EXISTS);
    ASSERT_TRUE(ReplaceFile(path, std::string("in ") + name + "\r\n"));
  }
  EXPECT_EQ(box.Names(), std::set<std::string>({"x", "x.", "x ", "CON", "a b.", "e", "tmp"}));
  for (const char* name : names) EXPECT_EQ(Read(std::string("D:\\") + name), std::string("in ") + name + "\n");

  // Only the entry named goes; a name in another case is found, but never
  // stands in for the entry a command removes.
  EXPECT_TRUE(RemoveFile("D:\\x."));
  EXPECT_FALSE(FileExists("D:\\x."));
  EXPECT_TRUE(FileExists("D:\\x"));
  EXPECT_TRUE(FileExists("D:\\X"));
  EXPECT_FALSE(RemoveFile("D:\\X"));
  EXPECT_TRUE(FileExists("D:\\x"));
  EXPECT_EQ(CreateEmptyFile("D:\\a?b"), NEW_FILE_REFUSED);
  EXPECT_EQ(CreateEmptyFile("D:\\nieuw\\"), NEW_FILE_REFUSED);
}

// What completing a typed path reads: the names of a folder by their
// shown form, each with whether it is a folder, through the drives.
TEST(FileServices, AFoldersNamesAreListedForCompletion) {
  FilesSandbox box;
  fs::create_directories(box.root / "e" / "Documenten");
  std::ofstream(box.root / "e" / "brief 1.txt") << "b";
  std::vector<FolderEntryName> entries;
  ASSERT_TRUE(ListFolderNames("E:\\", entries));
  std::set<std::string> names;
  for (const FolderEntryName& entry : entries) names.insert(entry.name + (entry.folder ? "\\" : ""));
  EXPECT_EQ(names, std::set<std::string>({"Documenten\\", "brief 1.txt"}));
  EXPECT_FALSE(ListFolderNames("E:\\nergens", entries));
}

// Made by the system under its own name, as another program would.
void MakeFileAt(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text << "\r\n";
}

// In code page 850: a name it lacks shows with '?' and is found by that
// form while that form is its alone; the accented letters it has are the
// name's own, found in either case.
TEST(FileServices, ANameIsFoundByItsShownFormWhileThatFormIsItsAlone) {
  FilesSandbox box;
  MakeFileAt(box.root / fs::path(u8"\u6587\u4ef6.txt"), "chinees");
  MakeFileAt(box.root / fs::path(u8"\u00e9\u00e9n.txt"), "nl");
  EXPECT_EQ(Read("D:\\??.txt"), "chinees\n");
  ResolvedPath shown;
  ASSERT_TRUE(ResolvePath("D:\\\x90\x90N.TXT", false, shown));
  EXPECT_EQ(shown.windows, "D:\\\x82\x82n.txt");
  EXPECT_EQ(Read("D:\\\x82\x82n.txt"), "nl\n");
  EXPECT_FALSE(RemoveFile("D:\\\x90\x90N.TXT")) << "another case is not the name itself";

  MakeFileAt(box.root / fs::path(u8"\u65e5\u672c.txt"), "japans");
  EXPECT_FALSE(FileExists("D:\\??.txt")) << "two entries show so";
  EXPECT_FALSE(RemoveFile("D:\\??.txt"));
  EXPECT_TRUE(RemoveFile("D:\\\x82\x82n.txt"));
  EXPECT_EQ(box.Names().size(), 4u);
}

TEST(FileServices, ARenameNeverReplacesAnEntry) {
  FilesSandbox box;
  ASSERT_TRUE(ReplaceFile("D:\\a.txt", "a\r\n"));
  ASSERT_TRUE(ReplaceFile("D:\\b.txt", "b\r\n"));
  EXPECT_FALSE(RenameFile("D:\\a.txt", "D:\\b.txt"));
  EXPECT_FALSE(RenameFile("D:\\a.txt", "D:\\B.TXT")) << "b.txt in another case is b.txt";
  EXPECT_EQ(Read("D:\\a.txt"), "a\n");
  EXPECT_EQ(Read("D:\\b.txt"), "b\n");
  EXPECT_FALSE(RenameFile("D:\\a.txt", "D:\\a|b.txt"));

  FileIdentity before = IdentityOf("D:\\a.txt");
  EXPECT_TRUE(RenameFile("D:\\a.txt", "D:\\c.txt"));
  EXPECT_TRUE(Same(IdentityOf("D:\\c.txt"), before)) << "a rename keeps the file";
  EXPECT_TRUE(RenameFile("D:\\c.txt", "D:\\C.txt")) << "only the case changes";
  ResolvedPath shown;
  ASSERT_TRUE(ResolvePath("D:\\c.txt", false, shown));
  EXPECT_EQ(shown.windows, "D:\\C.txt");
  EXPECT_EQ(box.Names(), std::set<std::string>({"C.txt", "b.txt", "e", "tmp"}));
}

TEST(FileServices, AReplacedFileIsWholeOrGoneAndAnotherFile) {
  FilesSandbox box;
  ASSERT_TRUE(ReplaceFile("D:\\lijst.txt", "oud\r\n"));
  FileIdentity old = IdentityOf("D:\\lijst.txt");
  EXPECT_TRUE(Same(IdentityOf("D:\\lijst.txt"), old)) << "the same file reads the same";
  std::string big(1 << 20, 'x');
  ASSERT_TRUE(ReplaceFile("D:\\lijst.txt", big + "\r\n"));
  EXPECT_EQ(Read("D:\\lijst.txt"), big + "\n");
  FileIdentity now = IdentityOf("D:\\lijst.txt");
  EXPECT_FALSE(Same(now, old)) << "the replacement is a file of its own";

  // A file that is no longer the one a routine made is left alone.
  EXPECT_FALSE(RemoveFileIfSame("D:\\lijst.txt", old));
  EXPECT_TRUE(FileExists("D:\\lijst.txt"));
  EXPECT_FALSE(RemoveFileIfSame("D:\\e", IdentityOf("D:\\e"))) << "only a file";
  EXPECT_TRUE(RemoveFileIfSame("D:\\lijst.txt", now));
  EXPECT_FALSE(FileExists("D:\\lijst.txt"));

  // A folder cannot be replaced by a file: nothing is written, and nothing
  // is left beside it.
  EXPECT_FALSE(ReplaceFile("D:\\e", "tekst\r\n"));
  EXPECT_EQ(FindEntryAttributes("D:\\e") & ATTR_FOLDER, ATTR_FOLDER);
  EXPECT_EQ(box.Names(), std::set<std::string>({"e", "tmp"}));
}

TEST(FileServices, TextAndOffsetReads) {
  FilesSandbox box;
  TextFile* out = OpenTextWrite("D:\\regels.txt");
  ASSERT_NE(out, nullptr);
  WriteTextLine(out, "een");
  WriteTextLine(out, "");
  WriteTextLine(out, "drie\r");
  ASSERT_TRUE(CloseText(out));
  out = OpenTextAppend("D:\\regels.txt");
  WriteTextLine(out, "vier");
  ASSERT_TRUE(CloseText(out));
  EXPECT_EQ(Read("D:\\regels.txt"), "een\n\ndrie\r\nvier\n");
  EXPECT_EQ(OpenTextRead("D:\\e"), nullptr) << "a folder is no file";
  EXPECT_EQ(OpenTextRead("D:\\nul"), nullptr);

  BinaryFile* file = OpenBinaryRead("D:\\regels.txt");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(BinaryFileSize(file), 20);
  char bytes[8] = {};
  EXPECT_EQ(ReadBytesAt(file, 5, bytes, 4), 4u);
  EXPECT_EQ(std::string(bytes, 4), "\r\ndr");
  EXPECT_EQ(ReadBytesAt(file, 18, bytes, 8), 2u);
  EXPECT_EQ(ReadBytesAt(file, 100, bytes, 8), 0u);
  CloseBinary(file);
}

TEST(FileServices, BytesAreWrittenInPlaceAndAnOpenFileKnowsWhenItChanged) {
  FilesSandbox box;
  ASSERT_TRUE(ReplaceFile("D:\\data.bin", "abcdef"));
  BinaryFile* file = OpenBinaryRead("D:\\data.bin");
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(BinaryFileChanged(file, "D:\\data.bin"));
  EXPECT_TRUE(WriteBytesAt("D:\\data.bin", 2, "XY"));
  EXPECT_FALSE(WriteBytesAt("D:\\data.bin", 7, "Z")) << "never past the end";
  EXPECT_FALSE(WriteBytesAt("D:\\data.bin", 6, "ZZ"));
  EXPECT_FALSE(WriteBytesAt("D:\\e", 0, "Z"));
  EXPECT_EQ(Read("D:\\data.bin"), "abXYef\n");
  EXPECT_TRUE(BinaryFileChanged(file, "D:\\data.bin")) << "written to in place";
  CloseBinary(file);

  file = OpenBinaryRead("D:\\data.bin");
  if (!ReplaceFile("D:\\data.bin", "nieuw\r\n") && UnderWine()) {
    std::printf("skipped under Wine: it moves no file over one held open (Windows 10 does)\n");
    EXPECT_EQ(Read("D:\\data.bin"), "abXYef\n") << "refused, the old file stays";
  } else {
    EXPECT_EQ(Read("D:\\data.bin"), "nieuw\n");
    EXPECT_TRUE(BinaryFileChanged(file, "D:\\data.bin")) << "another file under its name";
  }
  CloseBinary(file);
  file = OpenBinaryRead("D:\\data.bin");
  ASSERT_TRUE(RemoveFile("D:\\data.bin"));
  EXPECT_FALSE(BinaryFileChanged(file, "D:\\data.bin")) << "a name gone changes nothing";
  CloseBinary(file);
}

#ifdef _WIN32
// The scratch files a copy that was killed left beside the files it
// replaced go; those of a running copy, and the user's, stay.
TEST(FileServices, ScratchFilesOfGoneCopiesAreRemoved) {
  FilesSandbox box;
  std::string own = std::to_string(GetCurrentProcessId());
  const char* left = "lijst.txt.zv~999999~1";  // no process has an odd number
  for (const std::string& name : {std::string(left), "lijst.txt.zv~" + own + "~1", std::string("eigen.zv~x~1")}) {
    ASSERT_EQ(CreateEmptyFile("D:\\" + name), NEW_FILE_MADE);
  }
  RemoveLeftScratchFiles("D:\\");
  EXPECT_FALSE(FileExists(std::string("D:\\") + left));
  EXPECT_TRUE(FileExists("D:\\lijst.txt.zv~" + own + "~1"));
  EXPECT_TRUE(FileExists("D:\\eigen.zv~x~1"));
}
#endif

// A file kept for removal at the end goes only while it is the file kept.
TEST(FileServices, FilesKeptForTheEndGoWhileTheyAreTheSame) {
  FilesSandbox box;
  ASSERT_TRUE(ReplaceFile("D:\\lijst.tmp", "x\r\n"));
  ASSERT_TRUE(ReplaceFile("D:\\ander.tmp", "x\r\n"));
  ASSERT_TRUE(ReplaceFile("D:\\blijft.tmp", "x\r\n"));
  RemoveAtAnyEnd("D:\\lijst.tmp", FileIdentity());
  RemoveAtAnyEnd("D:\\ander.tmp", IdentityOf("D:\\ander.tmp"));
  ASSERT_TRUE(ReplaceFile("D:\\ander.tmp", "nieuw\r\n"));
  RemoveAtAnyEnd("D:\\blijft.tmp", FileIdentity());
  NoLongerRemoveAtEnd("D:\\blijft.tmp");
  RemoveFilesAtEnd();
  EXPECT_FALSE(FileExists("D:\\lijst.tmp"));
  EXPECT_TRUE(FileExists("D:\\ander.tmp")) << "made anew since";
  EXPECT_TRUE(FileExists("D:\\blijft.tmp"));
}

TEST(FileServices, AMalformedDriveMapIsNamed) {
  FilesSandbox box;
  const struct {
    std::string map;
    const char* said;
  } cases[] = {{"D=" + Utf8(box.root) + ";X", "bij \"X\""},
               {"D=" + Utf8(box.root) + ";d=" + Utf8(box.root), "twee keer"},
               {"D=" + Utf8(box.root) + ";;", "een leeg deel"},
               {"D=" + Utf8(box.root), ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    setenv("ZAVRO_DRIVES", c.map.c_str(), 1);
    ReloadEnvironment();
    std::string problem = DriveMapProblem();
    if (*c.said == '\0') {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find(c.said), std::string::npos) << problem;
    }
  }
  EXPECT_TRUE(FolderInsideDrives("D:\\e"));
}

TEST(FileServices, AttributesRoundTripAndTheVolumeAnswers) {
  FilesSandbox box;
  ASSERT_TRUE(ReplaceFile("D:\\vlag.txt", "x\r\n"));
  std::string system;
  ASSERT_TRUE(ResolveExisting("D:\\vlag.txt", system));
  const int cases[] = {ATTR_READ_ONLY | ATTR_ARCHIVE, ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE, ATTR_ARCHIVE,
                       ATTR_HIDDEN, 0};
  for (int bits : cases) {
    SCOPED_TRACE(bits);
    if (!(bits & ATTR_ARCHIVE) && UnderWine()) {
      std::printf("skipped under Wine: it shows every file with A, so A cannot be cleared (on Windows it is)\n");
      continue;
    }
    if (!WriteAttributes(system, bits)) GTEST_SKIP() << "this file system keeps no attributes";
    EXPECT_EQ(FindEntryAttributes("D:\\vlag.txt"), bits);
  }
  EXPECT_EQ(FindEntryAttributes("D:\\e") & ATTR_FOLDER, ATTR_FOLDER);
  EXPECT_EQ(FindEntryAttributes("D:\\geen"), -1);

  EXPECT_GT(FreeBytes('D'), 0);
  EXPECT_GE(TotalBytes('D'), FreeBytes('D'));
  std::string serial = VolumeSerial('D');
  ASSERT_EQ(serial.size(), 9u);
  EXPECT_EQ(serial[4], '-');
}

TEST(FileServices, EachDriveKeepsItsCurrentFolderAndTheEnvironmentIsShownThroughTheDrives) {
  FilesSandbox box;
  fs::create_directories(box.root / "werk" / "2011");
  EXPECT_TRUE(ChangeFolder("werk\\2011"));
  EXPECT_EQ(CurrentFolder(), "D:\\werk\\2011");
  EXPECT_TRUE(ChangeFolder("E:"));
  EXPECT_EQ(CurrentFolder(), "E:\\");
  EXPECT_TRUE(ChangeFolder("D:"));
  EXPECT_EQ(CurrentFolder(), "D:\\werk\\2011");
  EXPECT_TRUE(ChangeFolder("\\"));
  EXPECT_EQ(CurrentFolder(), "D:\\");
  EXPECT_FALSE(ChangeFolder("D:\\geen"));
  EXPECT_FALSE(ChangeFolder("D:\\tmp\\..\\werk\\2011\\..\\..\\x"));
  EXPECT_EQ(CurrentFolder(), "D:\\");

  EXPECT_EQ(GetEnv("temp"), "D:\\tmp");
  EXPECT_EQ(TempPath("Z0105-1$.bin"), "D:\\tmp\\Z0105-1$.bin");
}

// Lets everyone write in a folder: the system's own way to make it shared.
void OpenToEveryone(const fs::path& folder) {
#ifdef _WIN32
  EXPLICIT_ACCESS_W grant = {};
  grant.grfAccessPermissions = GENERIC_ALL;
  grant.grfAccessMode = GRANT_ACCESS;
  grant.grfInheritance = NO_INHERITANCE;
  grant.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
  grant.Trustee.ptstrName = const_cast<wchar_t*>(L"Everyone");
  PACL old = nullptr, widened = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  std::wstring name = folder.wstring();
  ASSERT_EQ(GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &old,
                                  nullptr, &descriptor),
            ERROR_SUCCESS);
  ASSERT_EQ(SetEntriesInAclW(1, &grant, old, &widened), ERROR_SUCCESS);
  ASSERT_EQ(SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, widened,
                                  nullptr),
            ERROR_SUCCESS);
  LocalFree(widened);
  LocalFree(descriptor);
#else
  fs::permissions(folder, fs::perms::all);
#endif
}

TEST(FileServices, ATempFolderOthersMayWriteInIsRefused) {
  FilesSandbox box;
  std::string system;
  ASSERT_TRUE(ResolveExisting("D:\\tmp", system));
  EXPECT_EQ(PrivateFolderProblem(system), "");
  OpenToEveryone(box.root / "tmp");
  EXPECT_EQ(PrivateFolderProblem(system), "is ook voor anderen beschrijfbaar");
  EXPECT_NE(UnreachableFolderProblem().find("is ook voor anderen beschrijfbaar"), std::string::npos);
  EXPECT_EQ(PrivateFolderProblem(system + "x"), "bestaat niet of is geen map");
}

TEST(FileServices, ASlotIsHeldByOneLockAtATime) {
  FilesSandbox box;
  EXPECT_EQ(UnreachableFolderProblem(), "") << "the sandbox's temp folder is the user's alone";
  ASSERT_TRUE(LockSlot('3'));
  EXPECT_FALSE(LockGoneSlot('3')) << "this copy holds it";
  EXPECT_TRUE(LockGoneSlot('4'));
  ReleaseGoneSlot();
  KeepSlotLock();
  EXPECT_FALSE(LockGoneSlot('3'));
  ReleaseSlot();
  EXPECT_TRUE(LockGoneSlot('3')) << "released, it is free";
  ReleaseGoneSlot();
}

#ifdef _WIN32
void RunAndWait(const wchar_t* program, std::wstring line) {
  STARTUPINFOW start = {};
  start.cb = sizeof start;
  PROCESS_INFORMATION process;
  ASSERT_TRUE(CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process));
  WaitForSingleObject(process.hProcess, 10000);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
}
#endif

// Made by another process, as a user's other window would.
void MakeFileElsewhere(const fs::path& file) {
#ifdef _WIN32
  if (!UnderWine()) return RunAndWait(nullptr, L"cmd /c echo x>>\"" + file.wstring() + L"\"");
  // From the Linux side: Wine starts a Linux program for a Linux path.
  using UnixName = char*(CDECL*)(const wchar_t*);
  auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  ASSERT_NE(unixName, nullptr);
  char* name = unixName(file.wstring().c_str());
  std::wstring line = L"/bin/sh -c \"echo x >> '" + fs::path(name).wstring() + L"'\"";
  HeapFree(GetProcessHeap(), 0, name);
  RunAndWait(L"/bin/sh", line);
#else
  std::string line = "echo x >> '" + file.string() + "'";
  ASSERT_EQ(std::system(line.c_str()), 0);
#endif
}

// Waits, with a generous bound, for the watch to report the slot changed.
bool ChangeReported(int slot) {
  for (int tries = 0; tries < 250; ++tries) {
    ExpectWatchEvents();
    if (FolderChangeReported(slot)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(FileServices, TheFolderWatchSeesAChangeMadeElsewhere) {
  FilesSandbox box;
  WatchFolder(0, "D:\\");
  WatchFolder(1, "E:\\");
  ASSERT_TRUE(FolderWatchedInFull(0));
  EXPECT_GE(FolderWatchDescriptor(), 0);
  EXPECT_TRUE(FolderUnchanged(0));

  MakeFileElsewhere(box.root / "nieuw.txt");
  ASSERT_TRUE(ChangeReported(0));
  EXPECT_FALSE(FolderEntriesUnchanged(0)) << "an entry was made";
  EXPECT_FALSE(FolderChangeReported(1)) << "the other half's folder is another";
  EXPECT_TRUE(FolderUnchanged(1));

  // Written to only: the same entries, with another size.
  WatchFolder(0, "D:\\");
  ExpectWatchEvents();
  EXPECT_TRUE(FolderUnchanged(0));
  MakeFileElsewhere(box.root / "nieuw.txt");
  ASSERT_TRUE(ChangeReported(0));
  EXPECT_TRUE(FolderEntriesUnchanged(0));

  // More changes at once than a read holds: the events lost count as
  // every kind of change, and the watch goes on.
  WatchFolder(0, "D:\\");
  for (int i = 0; i < 600; ++i) CreateEmptyFile("D:\\" + std::string(120, 'n') + std::to_string(i));
  ASSERT_TRUE(ChangeReported(0));
  EXPECT_FALSE(FolderEntriesUnchanged(0));
  WatchFolder(0, "D:\\");
  ExpectWatchEvents();
  ASSERT_TRUE(FolderWatchedInFull(0));
  EXPECT_TRUE(FolderUnchanged(0));
  MakeFileElsewhere(box.root / "nog een.txt");
  EXPECT_TRUE(ChangeReported(0));

  // A folder above renamed: the path leads elsewhere now.
  fs::create_directories(box.root / "boven" / "onder");
  WatchFolder(0, "D:\\boven\\onder");
  ASSERT_TRUE(FolderWatchedInFull(0));
  ExpectWatchEvents();
  EXPECT_TRUE(FolderUnchanged(0));
  ASSERT_TRUE(RenameFile("D:\\boven", "D:\\anders"));
  EXPECT_TRUE(ChangeReported(0));
  EXPECT_FALSE(FolderEntriesUnchanged(0));

  // Not trusted: the timer lists it instead.
  setenv("ZAVRO_WATCH", "untrusted", 1);
  WatchFolder(0, "D:\\");
  unsetenv("ZAVRO_WATCH");
  EXPECT_FALSE(FolderWatchedInFull(0));
  EXPECT_FALSE(FolderUnchanged(0));
}

// The listing file a half was drawn from: unchanged until it is written
// again, from this process or another, or replaced; so that a key which
// changes nothing draws from the listing kept instead of listing again.
TEST(FileServices, TheListingFileCountsAsUnchangedUntilItChanges) {
  FilesSandbox box;
  ASSERT_TRUE(ReplaceFile("D:\\tmp\\lijst.bin", "regel 1\r\n"));
  WatchFolder(0, "D:\\");
  WatchListingFile(0, "D:\\tmp\\lijst.bin");
  ExpectWatchEvents();
  EXPECT_TRUE(ListingFileUnchanged(0));
  EXPECT_TRUE(ListingFileUnchanged(0)) << "looking changes nothing";

  MakeFileElsewhere(box.root / "tmp" / "lijst.bin");
  bool seen = false;
  for (int tries = 0; tries < 250 && !seen; ++tries) {
    ExpectWatchEvents();
    seen = !ListingFileUnchanged(0);
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(seen) << "written to by another process";

  WatchListingFile(0, "D:\\tmp\\lijst.bin");
  ExpectWatchEvents();
  EXPECT_TRUE(ListingFileUnchanged(0));
  ASSERT_TRUE(ReplaceFile("D:\\tmp\\lijst.bin", "regel 2\r\n"));
  ExpectWatchEvents();
  EXPECT_FALSE(ListingFileUnchanged(0)) << "replaced by another file of the same size";
  StopWatching(0);
}

// The listing keeps identities in halves, sharing the device and the high
// half of the inode number among entries: each still comes back whole, also
// past what the table of groups can hold, and written over as a refreshed
// entry is; an unknown one stays unknown. Names stored otherwise than shown
// keep both.
TEST(ListedEntriesKept, IdentitiesComeBackWhole) {
  const FileIdentity unknown;
  std::vector<FileIdentity> made = {
      {0x801, 12, 1700000000123456789},
      {0x801, 0x100000005, -5},
      {(std::uint64_t{1} << 40) + 3, UINT64_MAX, INT64_MIN},
      {0x801, 7, 0},
      unknown,
  };
  // More high halves than groups fit in: the last ones are kept whole apart.
  for (std::uint64_t i = 0; i < 70000; ++i) made.push_back({0x801, (i + 9) << 32 | i, static_cast<std::int64_t>(i) - 3});
  ListedEntries entries;
  for (const FileIdentity& identity : made) entries.Add("x", "x", identity, 0, true);
  ASSERT_EQ(entries.Count(), made.size());
  EXPECT_GT(entries.wide.size(), 0u);
  auto same = [](const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.inode == b.inode && a.birth == b.birth;
  };
  for (std::size_t i = 0; i < made.size(); ++i) {
    ASSERT_TRUE(same(entries.Identity(i), made[i])) << i;
    EXPECT_EQ(entries.Attributes(i), 0) << i;
  }
  EXPECT_FALSE(SameIdentity(entries.Identity(4), unknown));
  // A name stored otherwise than it is shown keeps both; the others one.
  entries.Add("caf?", "caf\xc3\xa9", unknown, -1, false);
  entries.Add("thee", "thee", unknown, -1, false);
  std::size_t last = entries.Count() - 1;
  EXPECT_STREQ(entries.Shown(last - 1), "caf?");
  EXPECT_STREQ(entries.Stored(last - 1), "caf\xc3\xa9");
  EXPECT_STREQ(entries.Stored(last), "thee");
  EXPECT_STREQ(entries.Stored(0), "x");
  EXPECT_EQ(entries.Attributes(last), -1);
  // An entry listed again takes the new identity, wide or not.
  for (std::size_t i : {std::size_t{1}, made.size() - 1}) {
    FileIdentity fresh = {0x802, 99, 42};
    entries.PutIdentity(entries.facts[i], fresh);
    EXPECT_TRUE(same(entries.Identity(i), fresh)) << i;
    entries.PutIdentity(entries.facts[i], unknown);
    EXPECT_TRUE(same(entries.Identity(i), unknown)) << i;
  }
}

#ifdef _WIN32
// The trash refuses on Windows (the recycle call can delete for good), and
// leaves the entry as it is.
TEST(FileServices, TheTrashRefusesOnWindowsAndKeepsTheEntry) {
  FilesSandbox box;
  ASSERT_TRUE(ReplaceFile("D:\\houden.txt", "h\r\n"));
  std::string trash = "x";
  EXPECT_FALSE(MoveToTrash("D:\\houden.txt", trash));
  EXPECT_EQ(trash, "");
  EXPECT_TRUE(FileExists("D:\\houden.txt"));
}

// A failed Win32 call is told as the same failure on Linux: ErrorText
// words each errno.
TEST(FileServices, Win32ErrorsAsTheirErrno) {
  struct Case {
    DWORD error;
    int number;
  };
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND, ENOENT},    {ERROR_PATH_NOT_FOUND, ENOTDIR},      {ERROR_ACCESS_DENIED, EACCES},
      {ERROR_SHARING_VIOLATION, EACCES}, {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},     {ERROR_ALREADY_EXISTS, EEXIST},
      {ERROR_FILE_EXISTS, EEXIST},       {ERROR_DISK_FULL, ENOSPC},            {1295, ENOSPC},
      {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG}, {ERROR_WRITE_PROTECT, EROFS}, {ERROR_CRC, EIO},
  };
  for (const Case& one : cases) EXPECT_EQ(ErrnoFromWin32(one.error), one.number) << one.error;
}
#endif

}  // namespace
