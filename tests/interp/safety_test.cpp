// No name can change what a line does: every line below names one entry in
// double quotes, as the program writes them, and must act on that entry
// alone or find nothing.
#include <gtest/gtest.h>

#include "interp/sandbox.h"
#include "platform/interp/command.h"

namespace {

// Checks that odd characters in a name neither run anything nor reach another entry. Files are
// stored under their POSIX names, then addressed by the form a listing shows, and each command's
// output is captured in a file and compared. The last test turns to names the interpreter itself
// creates through redirection.
struct Name {
  std::string posix;  // as stored
  std::string shown;  // as the program sees it in a listing
};

const Name NAMES[] = {
    {"a b", "a b"},
    {"a&b", "a&b"},
    {"a^b", "a^b"},
    {"%temp%", "%temp%"},
    {"100%", "100%"},
    {"x!y", "x!y"},
    {"$(touch pwned)", "$(touch pwned)"},
    {"a;b", "a;b"},
    {"it's", "it's"},
#ifndef _WIN32  // names Windows refuses to store
    {"q\"x", "q?x"},
    {"p|x", "p?x"},
    {"g>x", "g?x"},
    {"b\\x", "b?x"},
    {"s*x", "s?x"},
    {"w?x", "w?x"},
    {"new\nline", "new?line"},
#endif
    {"\xE2\x82\xAC" "uro", "?uro"},
    {"caf\xC3\xA9", "caf\x82"},
};

std::string Output(const CommandSandbox& box, const std::string& line) {
  // Without this, a line that never opens its redirection would return the previous line's output.
  unlink(box.Path("c/tmp/out.txt").c_str());
  // The redirection belongs to the echo after an "if exist", so a false condition leaves no file
  // and gives "-", while a find without output gives "".
  RunCommand(line + ">%temp%\\out.txt");
  return box.Exists("c/tmp/out.txt") ? box.Read("c/tmp/out.txt") : "-";
}

}  // namespace

TEST(Safety, EachNameReachesItsOwnEntryOnly) {
  CommandSandbox box;
  for (std::size_t i = 0; i < std::size(NAMES); ++i) {
    // The index in the content proves which file was read: "a^b" must give "hit 2".
    box.Write("c/S/" + NAMES[i].posix, "hit " + std::to_string(i) + "\r\n");
  }
  std::string before = box.Tree("c/S");
  for (std::size_t i = 0; i < std::size(NAMES); ++i) {
    const std::string& shown = NAMES[i].shown;
    std::string path = "S\\" + shown;
    EXPECT_EQ(Output(box, "if exist \"" + path + "\" echo Jaja"), "Jaja\r\n") << shown;
    EXPECT_EQ(Output(box, "find \"hit\" \"" + path + "\""),
              "\r\n---------- " + path + "\r\nhit " + std::to_string(i) + "\r\n")
        << shown;
    EXPECT_EQ(Output(box, "dir /b \"" + path + "\""), shown + "\r\n") << shown;
  }
  EXPECT_EQ(box.Tree("c/S"), before);
  EXPECT_FALSE(box.Exists("c/pwned"));
}

TEST(Safety, TwoNamesShownAlikeAreNotFound) {
#ifdef _WIN32
  GTEST_SKIP() << "names holding * and ? cannot be made on Windows";
#else
  CommandSandbox box;
  box.Write("c/S/dup*1", "one\r\n");
  box.Write("c/S/dup?1", "two\r\n");
  EXPECT_EQ(Output(box, "if exist \"S\\dup?1\" echo Jaja"), "-");
  EXPECT_EQ(Output(box, "find \"o\" \"S\\dup?1\""), "");
  EXPECT_EQ(box.Read("c/S/dup*1"), "one\r\n");
#endif
}

TEST(Safety, RedirectionTargetsAreTakenAsWritten) {
  CommandSandbox box;
  RunCommand("echo x>\"new &^%temp%! |file.txt\"");
  RunCommand("echo y>new^&file.txt");
#ifdef _WIN32
  // Windows stores no name with '|': that line makes nothing.
  EXPECT_EQ(box.Tree("c"), "new&file.txt\ntmp/\n");
#else
  EXPECT_EQ(box.Tree("c"), "new &^%temp%! |file.txt\nnew&file.txt\ntmp/\n");
#endif
}
