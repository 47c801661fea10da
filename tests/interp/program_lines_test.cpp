// The program's own command lines that read a dir listing back, run as it
// composes them, and the shape of what they leave in the file it reads:
// which lines are headers, entries and totals, in which order. Dates, free
// space and the serial number vary and are left out of the shape.
#include <gtest/gtest.h>

#include <unistd.h>

#include "interp/builtin_check.h"
#include "platform/interp/command.h"
#include "platform/files/files.h"

namespace {

// One line of dir output as the program tells it apart: "vol" for the two
// volume lines, "@PATH" for the folder heading, an entry by its name from
// column 37 ("/" after a folder), "#files N" and "#dirs N" for the totals,
// "" for an empty line; anything else as it stands.
std::string Shape(const std::string& line) {
  if (line.empty()) return "";
  for (const char* heading : {" Map van ", " Directory of "}) {
    if (line.starts_with(heading)) return std::string("@").append(line, std::string(heading).size());
  }
  if (line.starts_with(" Het volume") || line.starts_with(" Volume")) return "vol";
  for (const char* word : {"bestand(en)", "File(s)", "map(pen)", "Dir(s)"}) {
    std::size_t at = line.find(word);
    if (at == std::string::npos) continue;
    std::string count = line.substr(0, at);
    count.erase(0, count.find_first_not_of(' '));
    count.erase(count.find_last_not_of(' ') + 1);
    bool files = word[0] == 'b' || word[0] == 'F';
    return std::string(files ? "#files " : "#dirs ").append(count);
  }
  if (line[0] != ' ' && line.size() > 36) return line.substr(36) + (line.find("<DIR>") == 21 ? "/" : "");
  return line;
}

std::string ShapeOf(const std::string& text) {
  std::string shape;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (start > 0) shape += '|';
    shape += Shape(text.substr(start, end - start));
    start = end + 2;
  }
  return shape;
}

struct ProgramLine {
  const char* language;
  std::vector<std::string> fixture;
  const char* folder;  // the current folder, a sandbox path
  const char* batch;   // the listing batch file's lines, "" for none
  std::vector<const char*> lines;
  const char* readBack;  // the file the program reads, a sandbox path
  const char* shape;
  const char* screen;
};

// Unsorted listings hold one folder and one file, since the order of
// creation is not what every file system gives back.
const ProgramLine PROGRAM_LINES[] = {
    // Folders first: the folders' listing, then the files'; the merge
    // stops at the first folder-count line and takes the next file count.
    {"nl", {"c/W/A/", "c/W/x=1"}, "c", "@echo off\r\n"
     "dir /ad \"C:\\W\\\" > %temp%\\Z0105-6$.bin\r\n"
     "dir /a-d \"C:\\W\\\" >> %temp%\\Z0105-6$.bin\r\n",
     {R"~(cmd /c %temp%\Z0105-0$.bat)~"}, "c/tmp/Z0105-6$.bin",
     "vol|vol||@C:\\W||./|../|A/|#files 0|#dirs 3|vol|vol||@C:\\W||x|#files 1|#dirs 0", ""},
    // Without files the second listing has no totals: the merge uses the
    // first listing's zero file count.
    {"nl", {"c/W/A/"}, "c", "@echo off\r\n"
     "dir /ad \"C:\\W\\\" > %temp%\\Z0105-6$.bin\r\n"
     "dir /a-d \"C:\\W\\\" >> %temp%\\Z0105-6$.bin\r\n",
     {R"~(cmd /c %temp%\Z0105-0$.bat)~"}, "c/tmp/Z0105-6$.bin",
     "vol|vol||@C:\\W||./|../|A/|#files 0|#dirs 3|vol|vol||@C:\\W|", "Bestand niet gevonden\n"},
    // Folders last: files, then folders, each by name descending.
    {"en", {"c/W/A/", "c/W/B/", "c/W/x=1", "c/W/y=22"}, "c", "@echo off\r\n"
     "dir/o-n /a-d \"C:\\W\\\" > %temp%\\Z0105-6$.bin\r\n"
     "dir/o-n /ad \"C:\\W\\\" >> %temp%\\Z0105-6$.bin\r\n",
     {R"~(cmd /c %temp%\Z0105-0$.bat)~"}, "c/tmp/Z0105-6$.bin",
     "vol|vol||@C:\\W||y|x|#files 2|#dirs 0|vol|vol||@C:\\W||B/|A/|../|./|#files 0|#dirs 4", ""},
    // Without files the sixth line already begins the folders' listing.
    {"nl", {"c/W/A/"}, "c", "@echo off\r\n"
     "dir/o-n /a-d \"C:\\W\\\" > %temp%\\Z0105-6$.bin\r\n"
     "dir/o-n /ad \"C:\\W\\\" >> %temp%\\Z0105-6$.bin\r\n",
     {R"~(cmd /c %temp%\Z0105-0$.bat)~"}, "c/tmp/Z0105-6$.bin",
     "vol|vol||@C:\\W||vol|vol||@C:\\W||A/|../|./|#files 0|#dirs 3", "Bestand niet gevonden\n"},
    // A folder name the batch file must take as written.
    {"nl", {"c/100%temp% & co/x=1"}, "c", "@echo off\r\n"
     "dir /a  \"C:\\100%temp% & co\\\" > %temp%\\Z0105-0$.bin\r\n",
     {R"~(cmd /c %temp%\Z0105-0$.bat)~"}, "c/tmp/Z0105-0$.bin",
     "vol|vol||@C:\\100%temp% & co||./|../|x|#files 1|#dirs 2", ""},

    // The drive and path probe: a folder below a root lists "." first, a
    // root its first entry, an empty root only the marker.
    {"nl", {"c/W/A/"}, "c/W", "", {R"~(dir>%temp%\ZV1$T105.$0$)~", R"~(echo zavro>>%temp%\ZV1$T105.$0$)~"},
     "c/tmp/ZV1$T105.$0$", "vol|vol||@C:\\W||./|../|A/|#files 0|#dirs 3|zavro", ""},
    {"nl", {"d/Werk/"}, "d", "", {R"~(dir>%temp%\ZV1$T105.$0$)~", R"~(echo zavro>>%temp%\ZV1$T105.$0$)~"},
     "c/tmp/ZV1$T105.$0$", "vol|vol||@D:\\||Werk/|#files 0|#dirs 1|zavro", ""},
    {"en", {}, "d", "", {R"~(dir>%temp%\ZV1$T105.$0$)~", R"~(echo zavro>>%temp%\ZV1$T105.$0$)~"},
     "c/tmp/ZV1$T105.$0$", "vol|vol||@D:\\||zavro", "File Not Found\n"},

    // The copy dialog's test of a typed destination: only an existing
    // folder below a root lists "." first.
    {"nl", {"d/Backup/Foto/"}, "c", "", {R"~(dir "D:\Backup">%temp%\Z0105-2$.bin)~"}, "c/tmp/Z0105-2$.bin",
     "vol|vol||@D:\\Backup||./|../|Foto/|#files 0|#dirs 3", ""},
    {"nl", {"d/Backup/"}, "c", "", {R"~(dir "D:\Backup\Foto">%temp%\Z0105-2$.bin)~"}, "c/tmp/Z0105-2$.bin",
     "vol|vol||@D:\\Backup|", "Bestand niet gevonden\n"},
    {"nl", {"d/Backup/f.txt=abc"}, "c", "", {R"~(dir "D:\Backup\f.txt">%temp%\Z0105-2$.bin)~"},
     "c/tmp/Z0105-2$.bin", "vol|vol||@D:\\Backup||f.txt|#files 1|#dirs 0", ""},
    {"nl", {"d/Backup/"}, "c", "", {R"~(dir "D:">%temp%\Z0105-2$.bin)~"}, "c/tmp/Z0105-2$.bin",
     "vol|vol||@D:\\||Backup/|#files 0|#dirs 1", ""},
    {"nl", {"d/Backup/"}, "d/Backup", "", {R"~(dir "..">%temp%\Z0105-2$.bin)~"}, "c/tmp/Z0105-2$.bin",
     "vol|vol||@D:\\||Backup/|#files 0|#dirs 1", ""},
#ifndef _WIN32  // a name with '"', which Windows cannot store
    // A folder shown with a '?' is that folder, not a pattern.
    {"nl", {"d/q\"x/f=1", "d/qqx=2"}, "d", "", {R"~(dir "D:\q?x">%temp%\Z0105-2$.bin)~"}, "c/tmp/Z0105-2$.bin",
     "vol|vol||@D:\\q?x||./|../|f|#files 1|#dirs 2", ""},
#endif

    // Folder totals: both languages' lines run, the last line kept is the
    // whole tree's total.
    {"nl", {"c/W/a=12", "c/W/S/b=345"}, "c", "",
     {R"~(dir /s/a "W"|find "bestand(en)">%temp%\Z0105-5$.bin)~", R"~(dir /s/a "W"|find "File(s)">>%temp%\Z0105-5$.bin)~"},
     "c/tmp/Z0105-5$.bin", "#files 1|#files 1|#files 2", ""},
    {"en", {"c/W/a=12", "c/W/S/b=345"}, "c", "",
     {R"~(dir /s/a "W"|find "bestand(en)">%temp%\Z0105-5$.bin)~", R"~(dir /s/a "W"|find "File(s)">>%temp%\Z0105-5$.bin)~"},
     "c/tmp/Z0105-5$.bin", "#files 1|#files 1|#files 2", ""},
    {"nl", {"c/W/.h=12", "c/W/S/b=345"}, "c/W/S", "",
     {R"~(dir /s/a ".."|find "bestand(en)">%temp%\Z0105-5$.bin)~", R"~(dir /s/a ".."|find "File(s)">>%temp%\Z0105-5$.bin)~"},
     "c/tmp/Z0105-5$.bin", "#files 1|#files 1|#files 2", ""},
#ifndef _WIN32  // a name with '"', which Windows cannot store
    {"nl", {"c/q\"x/a=12", "c/q\"x/S/b=345", "c/qqx/c=1"}, "c", "",
     {R"~(dir /s/a "q?x"|find "bestand(en)">%temp%\Z0105-5$.bin)~"}, "c/tmp/Z0105-5$.bin",
     "#files 1|#files 1|#files 2", ""},
#endif

    // The move dialog's test of a destination.
    {"nl", {"d/Doel/"}, "c", "", {R"~(if exist "D:\Doel" echo Jaja>%temp%\ZV1$T105.$0$)~"}, "c/tmp/ZV1$T105.$0$",
     "Jaja", ""},
    {"nl", {}, "c", "", {R"~(if exist "D:\" echo Jaja>%temp%\ZV1$T105.$0$)~"}, "c/tmp/ZV1$T105.$0$", "Jaja", ""},
    {"nl", {}, "c", "", {R"~(if exist "D:\Doel" echo Jaja>%temp%\ZV1$T105.$0$)~"}, "c/tmp/ZV1$T105.$0$", "", ""},
};

TEST(ProgramLines, ListingsReadBackInTheShapeTheProgramExpects) {
  SKIP_UNDER_WINE(WINE_CASES_AFTER);
  for (const ProgramLine& test : PROGRAM_LINES) {
    SCOPED_TRACE(std::string(test.language) + ": " + test.lines.back());
    CommandSandbox box(test.language);
    VirtualReset(25);
    MakeFixture(box, test.fixture);
    if (*test.batch) box.Write("c/tmp/Z0105-0$.bat", test.batch);
    std::string folder = test.folder;
    std::string windows(1, folder[0]);
    windows += ":\\";
    if (folder.size() > 2) windows += folder.substr(2);
    ASSERT_TRUE(ChangeFolder(windows));
    for (const char* line : test.lines) RunCommand(line);
    EXPECT_EQ(ShapeOf(box.Read(test.readBack)), test.shape);
    EXPECT_EQ(ScreenText(), test.screen);
  }
}

}  // namespace
