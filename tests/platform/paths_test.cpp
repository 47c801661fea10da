/*
 * Checks how Windows paths, names, text files, attributes and volume labels are carried over to a
 * POSIX file system. Tests that touch the disk build a CommandSandbox, whose folders c and d serve
 * as drives C: and D:; they change one side and look at the result from the other. Names on disk
 * are UTF-8, while the program's own strings are in the console's code page, so many expected
 * values come in two spellings. The drive map, the current folders and the code page belong to the
 * whole process: ReloadEnvironment takes in a changed drive map and ChooseConsoleCodePage a
 * changed code page, whereas GetEnv sees a new variable at once.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "interp/sandbox.h"
#include "platform/files/files.h"
#include "platform/console/textcolumns.h"
#include "platform/files/paths.h"
#include "support/isolation.h"

namespace {

std::string Resolved(const std::string& winPath) {
  std::string posix;
  return ResolveExisting(winPath, posix) ? posix : "<none>";
}

}  // namespace

TEST(Paths, DrivesMapOntoTheirRootsAndTheLongestRootShowsAPath) {
  CommandSandbox box;
  box.Folder("c/Werk/2011");
  // The root of E: lies inside that of C:, so a path below it belongs to two drives at once.
  mkdir(box.Path("c/sub").c_str(), 0777);
  // The map is written as letter=root pairs separated by semicolons, and it counts only after
  // ReloadEnvironment.
  setenv("ZAVRO_DRIVES", ("C=" + box.Path("c") + ";D=" + box.Path("d") + ";E=" + box.Path("c/sub")).c_str(), 1);
  ReloadEnvironment();
  std::string win;
  ASSERT_TRUE(ToWindowsPath(box.Path("c/Werk/2011"), win));
  EXPECT_EQ(win, "C:\\Werk\\2011");
  // Both C:\sub\x and E:\x would name this path; the longer root wins, which gives E:. The entry x
  // was never made, so the conversion does not depend on it existing.
  ASSERT_TRUE(ToWindowsPath(box.Path("c/sub/x"), win));
  EXPECT_EQ(win, "E:\\x");
  // The root of a drive keeps its backslash: "D:" alone would mean the current folder of that
  // drive.
  ASSERT_TRUE(ToWindowsPath(box.Path("d"), win));
  EXPECT_EQ(win, "D:\\");
  // With C: mapped away from "/", other folders cannot be shown.
  EXPECT_FALSE(ToWindowsPath("/usr", win));
  EXPECT_EQ(DriveRoot('e'), box.Path("c/sub"));
  // A letter without a root gives an empty string, and letters are taken in either case, as 'e'
  // above shows.
  EXPECT_EQ(DriveRoot('F'), "");
  EXPECT_EQ(DriveOf("d:\\x"), 'D');
  EXPECT_EQ(DriveOf("x"), 'C');
}

// The files are chosen so that each way of finding a name has one entry that it finds and a pair
// that it cannot tell apart. A name that fits two entries must resolve to nothing, since picking
// one could change the wrong file.
TEST(Paths, ComponentsAreFoundExactlyThenCaseBlindThenByTheirShownForm) {
  CommandSandbox box;
  box.Write("c/Werk/Verslag.txt", "");
  box.Write("c/Werk/caf\xC3\xA9.txt", "");         // café in UTF-8
  // These two names can exist side by side only on a file system that tells case apart.
  box.Write("c/Werk/two/Data", "");
  box.Write("c/Werk/two/DATA", "");
  box.Write("c/Werk/line\nbreak", "");
  // The control characters 1 and 2 both show as '?', so this name and the next one look the same
  // to the program.
  box.Write("c/Werk/same\x01x", "");
  box.Write("c/Werk/same\x02x", "");
  box.Write("c/Werk/lit?x", "");
  box.Write("c/Werk/lit*x", "");
  box.Write("d/only.txt", "");
  std::string w = box.Path("c/Werk/");
  struct Row {
    const char* win;
    std::string posix;
  } rows[] = {
      {"C:\\Werk\\Verslag.txt", w + "Verslag.txt"},
      {"c:/werk/VERSLAG.TXT", w + "Verslag.txt"},
      {"Werk\\verslag.txt", w + "Verslag.txt"},
      {"C:\\Werk\\caf\x82.txt", w + "caf\xC3\xA9.txt"},   // é is byte 130
      {"C:\\Werk\\CAF\x90.TXT", w + "caf\xC3\xA9.txt"},   // É is byte 144
      {"C:\\Werk\\two\\Data", w + "two/Data"},           // exact wins over its case twin
      {"C:\\Werk\\two\\data", "<none>"},                 // two case-blind matches
      {"C:\\Werk\\line?break", w + "line\nbreak"},       // the one entry shown so
      {"C:\\Werk\\same?x", "<none>"},                    // two entries shown the same
      {"C:\\Werk\\lit?x", "<none>"},                     // exact, but shown like lit*x
      {"C:\\Werk\\..\\Werk\\.\\Verslag.txt", w + "Verslag.txt"},
      {"C:\\..\\..\\Werk", box.Path("c/Werk")},
      {"D:only.txt", box.Path("d/only.txt")},
      {"C:\\Werk\\missing\\x", "<none>"},
      {"C:\\Werk\\Verslag.txt\\x", "<none>"},
      {"Q:\\", "<none>"},
  };
  // The rows without a leading backslash, Werk\verslag.txt and D:only.txt, start from the current
  // folder of their drive, which is still its root here. Going up with ".." from a root stays in
  // that root.
  for (const Row& row : rows) EXPECT_EQ(Resolved(row.win), row.posix) << row.win;

  std::string posix;
  // The last component may be missing, unlike with ResolveExisting, and its name is turned into
  // UTF-8 for the disk: byte 0x82 becomes c3 a9.
  ASSERT_TRUE(ResolveForCreate("C:\\Werk\\nieuw\x82.txt", posix));
  EXPECT_EQ(posix, w + "nieuw\xC3\xA9.txt");
  // An entry that differs only in case is reused with the spelling it has on disk, so creating a
  // file does not leave a second one beside it.
  ASSERT_TRUE(ResolveForCreate("C:\\Werk\\verslag.TXT", posix));
  EXPECT_EQ(posix, w + "Verslag.txt");
  EXPECT_FALSE(ResolveForCreate("C:\\Werk\\two\\data", posix));
  // Only the last component may be new; a missing folder before it makes the call fail.
  EXPECT_FALSE(ResolveForCreate("C:\\nope\\x.txt", posix));
  EXPECT_FALSE(ResolveForCreate("C:\\Werk\\Verslag.txt\\x", posix));  // a file is no folder
}

// A folder that may be read but not searched lists its names, yet none of
// them can be reached, so none is found. Root searches every folder: the
// looking is done as another user, the folder's owner.
TEST(Paths, NoNameIsFoundInAFolderWithoutSearchPermission) {
  CommandSandbox box;
  box.Write("c/Shut/a.txt", "a");
  // The other user must be able to pass through the folders above, or the names would be missing
  // for a reason this test is not about.
  chmod(box.root.c_str(), 0755);
  chmod(box.Path("c").c_str(), 0755);
  for (const char* entry : {"c/Shut", "c/Shut/a.txt"}) lchown(box.Path(entry).c_str(), OTHER_USER, OTHER_USER);
  // 0600 leaves reading and writing but takes away search permission, even for the owner.
  ASSERT_EQ(chmod(box.Path("c/Shut").c_str(), 0600), 0);
  // The checks report through a number instead of through EXPECT: 0 means that all held, 1 to 4
  // tell which one failed first, for the exact name, the case-blind name, FileExists and the
  // folder itself.
  int code = RunAsOtherUser([] {
    if (Resolved("C:\\Shut\\a.txt") != "<none>") return 1;
    if (Resolved("C:\\Shut\\A.TXT") != "<none>") return 2;
    if (FileExists("C:\\Shut\\a.txt")) return 3;
    return Resolved("C:\\Shut") != "<none>" ? 0 : 4;  // the folder itself is there
  });
  // The skip code has to be looked at before the comparison with 0, or a run without root would
  // count as a failure.
  if (code == CHILD_SKIPPED) GTEST_SKIP() << "needs root to run a part as another user";
  EXPECT_EQ(code, 0);
}

TEST(Paths, ShownNamesFollowTheCodePage) {
  struct Row {
    std::string posix, shown;
  } rows[] = {
      {"plain.txt", "plain.txt"},
      {"caf\xC3\xA9", "caf\x82"},
      {"\xE2\x82\xAC", "?"},                  // the euro sign is missing
      {"a\xFF" "b", "a?b"},                   // not UTF-8
      {"tab\there", "tab?here"},
      {"q\"*?<>|:\\", "q????????"},
      {"\xC2\x85x", "?x"},                    // a C1 control character
      {"\xC3", "?"},                          // cut off
      {"del\x7F", "del?"},
  };
  // A valid character that cannot be shown gives one '?' however many bytes it takes: the euro
  // sign is three bytes and c2 85 is two. The eight characters after the q are each forbidden in a
  // Windows name, hence eight question marks.
  for (const Row& row : rows) EXPECT_EQ(ShownName(row.posix), row.shown) << row.posix;
  EXPECT_EQ(Cp850ToUtf8("caf\x82"), "caf\xC3\xA9");
  // The plain conversion leaves the colon and the backslash alone, whereas ShownName turns both
  // into '?'. It suits whole paths, ShownName a single name.
  EXPECT_EQ(Utf8ToCp850("C:\\caf\xC3\xA9"), "C:\\caf\x82");
}

TEST(Paths, EachDriveKeepsItsOwnCurrentFolder) {
  CommandSandbox box;
  box.Folder("c/Werk/2011");
  box.Folder("d/Data");
  EXPECT_EQ(CurrentFolder(), "C:\\");
  // The folder is typed in lower case, but the current folder is then reported as it is spelled on
  // disk.
  ASSERT_TRUE(ChangeFolder("werk\\2011"));
  EXPECT_EQ(CurrentFolder(), "C:\\Werk\\2011");
  // Naming another drive also makes it the current one; C: keeps its own folder meanwhile.
  ASSERT_TRUE(ChangeFolder("D:\\data"));
  EXPECT_EQ(CurrentFolder(), "D:\\Data");
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  // The working directory of the process moves along, so relative POSIX paths and started programs
  // begin in the same folder.
  EXPECT_EQ(std::string(cwd), box.Path("d/Data"));
  // A bare drive letter goes back to the folder remembered for that drive, not to its root.
  ASSERT_TRUE(ChangeFolder("C:"));
  EXPECT_EQ(CurrentFolder(), "C:\\Werk\\2011");
  ASSERT_TRUE(ChangeFolder(".."));
  EXPECT_EQ(CurrentFolder(), "C:\\Werk");
  EXPECT_FALSE(ChangeFolder("nope"));
  box.Write("c/Werk/file.txt", "");
  // A file is no folder to change to, and a failed change leaves the current folder as it was.
  EXPECT_FALSE(ChangeFolder("file.txt"));
  EXPECT_EQ(CurrentFolder(), "C:\\Werk");
  ASSERT_TRUE(ChangeFolder("\\"));
  EXPECT_EQ(CurrentFolder(), "C:\\");
}

TEST(Paths, AStartOutsideEveryDriveBeginsInTheRootOfC) {
  CommandSandbox box;
  // In the sandbox C: is mapped to its folder c, so "/" lies on no drive and has no Windows
  // spelling.
  ASSERT_EQ(chdir("/"), 0);
  ReloadEnvironment();
  EXPECT_EQ(CurrentFolder(), "C:\\");
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  // Not only the reported folder falls back to C:\, the process itself is moved there.
  EXPECT_EQ(std::string(cwd), box.Path("c"));
}

TEST(Files, TextLinesEndInCrLfAndReadingDropsOnlyTheLineEnd) {
  CommandSandbox box;
  TextFile* out = OpenTextWrite("C:\\a.txt");
  WriteTextLine(out, "one");
  WriteTextLine(out, "");
  CloseText(out);
  // The other spelling must open the file written above instead of making a second one, and the
  // line must come after the old ones.
  out = OpenTextAppend("c:\\A.TXT");
  WriteTextLine(out, "two");
  CloseText(out);
  // The empty line is a bare CR LF, which is why two pairs follow "one".
  EXPECT_EQ(box.Read("c/a.txt"), "one\r\n\r\ntwo\r\n");

  // A line ends at LF, and a CR directly before that LF goes with it. The CR inside "cr\rmid"
  // stays, and so does the last one, because no LF follows it.
  box.Write("c/b.txt", "crlf\r\nlf\ncr\rmid\r\nlast\r");
  TextFile* in = OpenTextRead("b.txt");
  ASSERT_NE(in, nullptr);
  std::vector<std::string> lines;
  std::string line;
  while (ReadTextLine(in, line)) lines.push_back(line);
  CloseText(in);
  EXPECT_EQ(lines, (std::vector<std::string>{"crlf", "lf", "cr\rmid", "last\r"}));

  // NUL is the Windows null device: opening it succeeds, what is written disappears, and no file
  // of that name may appear.
  TextFile* nul = OpenTextWrite("NUL");
  ASSERT_NE(nul, nullptr);
  WriteTextLine(nul, "gone");
  CloseText(nul);
  EXPECT_FALSE(box.Exists("c/NUL"));
  EXPECT_EQ(OpenTextRead("missing.txt"), nullptr);
  EXPECT_EQ(OpenTextWrite("C:\\nope\\x.txt"), nullptr);
}

TEST(Files, OnlyRegularFilesAreOpenedAndNothingBlocks) {
  CommandSandbox box;
  // Opening a pipe the ordinary way waits until the other end is opened as well. There is no other
  // end here, so an open that waited would hang the test.
  ASSERT_EQ(mkfifo(box.Path("c/pipe").c_str(), 0666), 0);
  box.Folder("c/folder");
  EXPECT_EQ(OpenTextRead("pipe"), nullptr);
  EXPECT_EQ(OpenBinaryRead("pipe"), nullptr);
  EXPECT_EQ(OpenTextWrite("pipe"), nullptr);
  EXPECT_EQ(OpenTextRead("folder"), nullptr);
  // What the link leads to decides, not the link: /dev/zero is a device that never reaches an end,
  // so reading it whole would not finish.
  ASSERT_EQ(symlink("/dev/zero", box.Path("c/zero").c_str()), 0);
  EXPECT_EQ(OpenBinaryRead("zero"), nullptr);
  // Being there and being openable are different questions; the pipe counts as an existing file
  // though each open above fails.
  EXPECT_TRUE(FileExists("pipe"));
}

TEST(Files, BinaryReadsAtOffsets) {
  CommandSandbox box;
  box.Write("c/bytes.bin", "0123456789");
  BinaryFile* file = OpenBinaryRead("bytes.bin");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(BinaryFileSize(file), 10);
  char buffer[8] = {};
  // Eight bytes are asked for, but from offset 7 of 10 only three are left; a short count is how
  // the end of the file shows.
  EXPECT_EQ(ReadBytesAt(file, 7, buffer, 8), 3u);
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(ReadBytesAt(file, 10, buffer, 8), 0u);
  // The offset needs more than 32 bits. Its low 32 bits are all zero, so a cut-off offset would
  // read from the start of the file and return 8 instead of 0.
  EXPECT_EQ(ReadBytesAt(file, 1ll << 40, buffer, 8), 0u);
  CloseBinary(file);
}

TEST(Files, RemoveAndRenameTouchOnlyTheEntryMeant) {
  CommandSandbox box;
  box.Write("c/a.txt", "a");
  box.Write("c/b.txt", "b");
  box.Folder("c/folder");
  // B.TXT finds the existing b.txt case-blind, so the target is taken and both files stay.
  EXPECT_FALSE(RenameFile("a.txt", "B.TXT"));  // never replaces
  EXPECT_EQ(box.Read("c/b.txt"), "b");
  // Here the entry that the new name finds is the source itself, so it must not count as a file in
  // the way.
  EXPECT_TRUE(RenameFile("a.txt", "A.txt"));    // only the case changes
  EXPECT_EQ(box.Read("c/A.txt"), "a");
  EXPECT_FALSE(box.Exists("c/a.txt"));
  EXPECT_TRUE(RenameFile("A.txt", "folder\\moved.txt"));
  EXPECT_EQ(box.Read("c/folder/moved.txt"), "a");
  EXPECT_FALSE(RemoveFile("folder"));
  // A device name is refused as well, as there is no entry on disk behind it.
  EXPECT_FALSE(RemoveFile("nul"));
  EXPECT_FALSE(RemoveFile("B.txt"));  // removing takes the name exactly
  EXPECT_TRUE(box.Exists("c/b.txt"));
  EXPECT_TRUE(RemoveFile("b.txt"));
  EXPECT_FALSE(box.Exists("c/b.txt"));
  EXPECT_FALSE(RemoveFile("b.txt"));
}

TEST(Files, EnvironmentGivesTheProgramsFoldersAsWindowsPaths) {
  CommandSandbox box;
  EXPECT_EQ(GetEnv("temp"), "C:\\tmp");
  EXPECT_EQ(GetEnv("TEMP"), "C:\\tmp");
  EXPECT_EQ(TempPath("x.bin"), "C:\\tmp\\x.bin");
  // The drives were not changed, so no reload is needed: AppData is worked out from this variable
  // when it is asked for, and handed back as a path on D:.
  setenv("XDG_CONFIG_HOME", box.Path("d/conf").c_str(), 1);
  EXPECT_EQ(GetEnv("AppData"), "D:\\conf");
  EXPECT_EQ(GetEnv("systemroot"), "C:\\");
  setenv("ZAVRO_SOME_VALUE", "caf\xC3\xA9", 1);
  // The name is looked up without regard to case, and the value is converted from UTF-8 to the
  // code page.
  EXPECT_EQ(GetEnv("zavro_some_value"), "caf\x82");
  EXPECT_EQ(GetEnv("ZAVRO_UNSET_VALUE"), "");
  setenv("Temp", box.Path("d").c_str(), 1);  // the user's own wins
  EXPECT_EQ(GetEnv("temp"), "D:\\");
  // The user's own variable would go before TMPDIR, so it has to be gone for the next check to
  // mean anything.
  unsetenv("Temp");
  setenv("TMPDIR", "/usr", 1);  // outside every drive
  // A folder that no drive reaches cannot be written as a Windows path, so the result is empty.
  EXPECT_EQ(GetEnv("temp"), "");
}

TEST(Files, ArgumentsArriveInTheCodePage) {
  // The arguments are arrays instead of literals because argv points to char that may be changed.
  // The program's own name, the first one, is left out of the result.
  char program[] = "zavro", folder[] = "D:\\caf\xC3\xA9";
  char* argv[] = {program, folder};
  EXPECT_EQ(ProgramArguments(2, argv), (std::vector<std::string>{"D:\\caf\x82"}));
}

TEST(Attributes, ReadOnlyFromPermissionsHiddenFromDotOthersStored) {
  CommandSandbox box;
  box.Write("c/f.txt", "");
  box.Write("c/.dot", "");
  box.Folder("c/dir");
  ASSERT_EQ(symlink("dir", box.Path("c/link").c_str()), 0);
  // The numbers are the Windows attribute bits: 1 read-only, 2 hidden, 4 system, 16 folder and 32
  // archive. A plain new file has only the archive bit.
  EXPECT_EQ(FindEntryAttributes("f.txt"), 32);
  EXPECT_EQ(FindEntryAttributes(".dot"), 32 | 2);
  EXPECT_EQ(FindEntryAttributes("dir"), 16);
  // Only the folder bit is compared, so the link may carry others besides it.
  EXPECT_EQ(FindEntryAttributes("link") & 16, 16);
  EXPECT_EQ(FindEntryAttributes("none"), -1);
  chmod(box.Path("c/f.txt").c_str(), 0444);
  EXPECT_EQ(FindEntryAttributes("f.txt"), 32 | 1);

  std::string posix;
  ASSERT_TRUE(ResolveExisting("f.txt", posix));
  // The value replaces the whole set. Read-only is not in 4 | 2, so the write permission that the
  // chmod above took away has to come back.
  ASSERT_TRUE(WriteAttributes(posix, 4 | 2));  // +s +h -a -r
  EXPECT_EQ(FindEntryAttributes("f.txt"), 4 | 2);
  EXPECT_TRUE(access(posix.c_str(), W_OK) == 0 || geteuid() == 0);
  struct stat st;
  stat(posix.c_str(), &st);
  // Root may write to a file whatever its mode, so the permission bit itself is looked at too.
  EXPECT_TRUE(st.st_mode & S_IWUSR);
  ASSERT_TRUE(WriteAttributes(posix, 32 | 1));
  EXPECT_EQ(FindEntryAttributes("f.txt"), 32 | 1);
  ASSERT_TRUE(ResolveExisting("dir", posix));
  // The folder bit comes from the entry itself: writing only 2 still reads back as 16 | 2.
  ASSERT_TRUE(WriteAttributes(posix, 2));
  EXPECT_EQ(FindEntryAttributes("dir"), 16 | 2);
}

TEST(Attributes, VolumeLabelsArePerDriveAndChecked) {
  CommandSandbox box;
  EXPECT_EQ(VolumeLabel('C'), "");
  EXPECT_TRUE(SetVolumeLabel('C', "DATA"));
  // The drive letter is accepted in either case, and the label is in the code page, like the
  // program's other strings.
  EXPECT_TRUE(SetVolumeLabel('d', "Caf\x82"));
  EXPECT_EQ(VolumeLabel('c'), "DATA");
  EXPECT_EQ(VolumeLabel('D'), "Caf\x82");
  EXPECT_FALSE(SetVolumeLabel('C', std::string(33, 'x')));
  EXPECT_FALSE(SetVolumeLabel('C', "a\\b"));
  EXPECT_FALSE(SetVolumeLabel('Q', "x"));
  // An empty label removes the one of C: and, as checked below, leaves that of D: alone.
  EXPECT_TRUE(SetVolumeLabel('C', ""));
  EXPECT_EQ(VolumeLabel('C'), "");
  EXPECT_EQ(VolumeLabel('D'), "Caf\x82");
  EXPECT_TRUE(box.Exists("appdata/zavro-platform/labels"));
  std::string serial = VolumeSerial('C');
  // Two groups of four characters around a dash make nine, so the dash stands at index 4.
  ASSERT_EQ(serial.size(), 9u);
  EXPECT_EQ(serial[4], '-');
  EXPECT_GT(TotalBytes('C'), 0);
  EXPECT_GE(TotalBytes('C'), FreeBytes('C'));
}

// In code page 65001 a name travels as its UTF-8; what no console name may
// hold still shows as '?', one for each undecodable byte.
TEST(CodePage, Utf8NamesShowAsTheyAre) {
  struct Case {
    std::string posix, shown850, shown65001;
  };
  const Case cases[] = {
      {"\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1", "??????", "\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1"},
      {"\xc3\xa9t\xc3\xa9", "\x82t\x82", "\xc3\xa9t\xc3\xa9"},
      {"fout\xff\xfe.txt", "fout??.txt", "fout??.txt"},
      {"tab\there\xc2\x85", "tab?here?", "tab?here?"},  // a control character, also past ASCII
      {"a:b*c\\d", "a?b?c?d", "a?b?c?d"},
      {"\xe6\x97\xa5\xe6\x9c", "???", "\xe6\x97\xa5??"},  // a character cut short
  };
  // Both steps belong together: setting the variable alone would leave the earlier choice in
  // force.
  auto use = [](const char* codePage) {
    setenv("ZAVRO_CODEPAGE", codePage, 1);
    ChooseConsoleCodePage();
  };
  // The last row shows the counting: the first three bytes are one character, the two after it an
  // unfinished one. Code page 850 gives one '?' for the character and two for the loose bytes; in
  // 65001 the character stays and only the two loose bytes become '?'.
  for (const Case& c : cases) {
    use("850");
    EXPECT_EQ(ShownName(c.posix), c.shown850);
    use("65001");
    EXPECT_EQ(ShownName(c.posix), c.shown65001);
    EXPECT_EQ(Cp850ToUtf8(c.shown65001), c.shown65001);  // the program's strings are UTF-8 already
  }
  // Later tests in this process expect code page 850 again.
  use("850");
}
