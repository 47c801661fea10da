// attrib, label and chkdsk as the program runs them, in Dutch and English.
#include <gtest/gtest.h>

#include <cstdlib>

#include "interp/builtin_check.h"
#include "platform/interp/command.h"
#include "platform/files/paths.h"

namespace {

constexpr int BITS = 1 | 2 | 4 | 32;  // R, H, S, A

struct AttribCase {
  const char* language;
  const char* setup;   // run first, "" for nothing
  const char* line;
  int bits;            // of C:\W\a afterwards
  const char* output;  // written to %temp%\o
  const char* screen;
};

const AttribCase ATTRIB_CASES[] = {
    {"nl", "", R"(attrib +a +h "W\a")", 32 | 2, "", ""},
    {"nl", R"(attrib +s +h +r "W\a")", R"(attrib -a -s -h -r "W\a")", 0, "", ""},
    {"en", "", R"(attrib -a +s +r "W\a")", 4 | 1, "", ""},
    {"nl", R"(attrib +s +h +r "W\a")", R"(attrib -r "W\a")", 32 | 4 | 2, "", ""},
    {"nl", R"(attrib +s +h +r "W\a")", R"(attrib "W\a">%temp%\o)", 32 | 4 | 2 | 1, "A  SHR     C:\\W\\a\r\n", ""},
    // A quoted "+h" is a name, never a switch.
    {"nl", "", R"(attrib "+h")", 32, "", "Bestand niet gevonden - +h\n"},
    {"en", "", R"(attrib +h "W\nope")", 32, "", "File not found - W\\nope\n"},
};

TEST(VolumeBuiltins, AttribSetsAndClearsTheFourLetters) {
#ifdef _WIN32
  GTEST_SKIP() << "on Windows the attribute letters are the system's own (a new file has A), not the Linux build's stored ones";
#else
  for (const AttribCase& test : ATTRIB_CASES) {
    SCOPED_TRACE(std::string(test.language) + ": " + test.setup + " / " + test.line);
    CommandSandbox box(test.language);
    MakeFixture(box, {"c/W/a=1", "c/W/b=2"});
    RunCommand(test.setup);
    VirtualReset(25);
    RunCommand(test.line);
    EXPECT_EQ(ReadAttributes(box.Path("c/W/a")) & BITS, test.bits);
    EXPECT_EQ(ReadAttributes(box.Path("c/W/b")) & BITS, 32);
    EXPECT_EQ(box.Read("c/tmp/o"), test.output);
    EXPECT_EQ(ScreenText(), test.screen);
  }
#endif
}

TEST(VolumeBuiltins, AttribChangesAFolderToo) {
  CommandSandbox box;
  MakeFixture(box, {"c/W/map/"});
  RunCommand(R"(attrib +h "W\map")");
  EXPECT_EQ(ReadAttributes(box.Path("c/W/map")), 16 | 2);
}

// What "echo.|label" shows, line by line, for a drive without and with a label.
TEST(VolumeBuiltins, LabelShowsAsksAndKeeps) {
  SKIP_UNDER_WINE(WINE_MADE_UP_VOLUMES);
  for (const char* language : {"nl", "en"}) {
    SCOPED_TRACE(language);
    bool dutch = language[0] == 'n';
    CommandSandbox box(language);
    std::string serial = VolumeSerial('C');
    std::string question = dutch ? "Volumenaam (32 tekens, Enter voor geen)? \r\n"
                                 : "Volume label (32 characters, ENTER for none)? \r\n";
    RunCommand(R"(echo.|label>%temp%\o)");
    EXPECT_EQ(box.Read("c/tmp/o"),
              (dutch ? "Het volume in station C: heeft geen naam\r\nHet volumenummer is "
                     : "Volume in drive C: has no label\r\nVolume Serial Number is ") +
                  serial + "\r\n" + question);

    RunCommand("label Data 2011");
    RunCommand(R"(echo.|label>%temp%\o)");
    EXPECT_EQ(box.Read("c/tmp/o"),
              (dutch ? "Het volume in station C: is Data 2011\r\nHet volumenummer is "
                     : "Volume in drive C: is Data 2011\r\nVolume Serial Number is ") +
                  serial + "\r\n" + question +
                  (dutch ? "\r\nHuidige volumenaam verwijderen (J/N)? \r\n"
                         : "\r\nDelete current volume label (Y/N)? \r\n"));
    EXPECT_EQ(VolumeLabel('C'), "Data 2011");

    // The program's answers for deleting: an empty line, then "j" and "y" so
    // that either language says yes.
    box.Write("c/tmp/antwoord", "\r\nj\r\ny\r\n");
    RunCommand(R"(label<%TEMP%\antwoord>nul)");
    EXPECT_EQ(VolumeLabel('C'), "");
  }
}

TEST(VolumeBuiltins, LabelRefusesWhatNoLabelCanBe) {
  SKIP_UNDER_WINE(WINE_MADE_UP_VOLUMES);
  CommandSandbox box;
  VirtualReset(25);
  RunCommand("label 12345678901234567890123456789012");
  EXPECT_EQ(VolumeLabel('C'), "12345678901234567890123456789012");
  RunCommand("label 123456789012345678901234567890123");
  RunCommand(R"(label a\b)");
  EXPECT_EQ(VolumeLabel('C'), "12345678901234567890123456789012");
  RunCommand("label D:Backup");
  EXPECT_EQ(VolumeLabel('D'), "Backup");
  RunCommand("label Q:x");
  RunCommand(R"(label "a"^""b")");  // a quote inside the program's quoted label
  EXPECT_EQ(VolumeLabel('C'), "12345678901234567890123456789012");
  EXPECT_EQ(ScreenText(),
            "De volumenaam is te lang (hoogstens 32 tekens).\n"
            "Ongeldige tekens in volumenaam\n"
            "Het systeem kan het opgegeven station niet vinden.\n"
            "Ongeldige tekens in volumenaam\n");
}

// Every character a FAT volume label cannot hold is refused with the same
// message, the label left as it was; others pass.
TEST(VolumeBuiltins, LabelRefusesTheCharactersNoVolumeLabelHolds) {
  SKIP_UNDER_WINE(WINE_MADE_UP_VOLUMES);
  CommandSandbox box;
  ASSERT_TRUE(SetVolumeLabel('C', "DATA"));
  for (const char* bad : {"*", "?", "/", "|", ".", ",", ";", ":", "+", "=", "[", "]", "<", ">", "\x01", "\x7f"}) {
    VirtualReset(25);
    std::string label = std::string("a") + bad + "b";
    RunCommand("label \"" + label + "\"");
    EXPECT_EQ(VolumeLabel('C'), "DATA") << label;
    EXPECT_EQ(ScreenText(), "Ongeldige tekens in volumenaam\n") << label;
  }
  RunCommand("label \"Foto's 2011 (oud) & 100%!\"");
  EXPECT_EQ(VolumeLabel('C'), "Foto's 2011 (oud) & 100%!");
}

// The footer reads the first line holding "beschikbaar op" or "available on"
// and takes its first word as kilobytes.
TEST(VolumeBuiltins, ChkdskReportsTheFreeKilobytes) {
  for (const char* language : {"nl", "en"}) {
    SCOPED_TRACE(language);
    CommandSandbox box(language);
    RunCommand(R"(chkdsk C:>%temp%\o)");
    std::string text = box.Read("c/tmp/o");
    std::string phrase = language[0] == 'n' ? " kB beschikbaar op schijf.\r\n" : " KB available on disk.\r\n";
    std::size_t at = text.find(language[0] == 'n' ? "beschikbaar op" : "available on");
    ASSERT_NE(at, std::string::npos);
    std::size_t start = text.rfind('\n', at) + 1;
    std::size_t end = text.find('\n', at) + 1;
    std::string line = text.substr(start, end - start);
    EXPECT_EQ(line.size(), 12 + phrase.size()) << line;
    EXPECT_TRUE(line.ends_with(phrase)) << line;
    long long kilobytes = std::atoll(line.c_str());
    EXPECT_NEAR(static_cast<double>(kilobytes), static_cast<double>(FreeBytes('C') / 1024), 1024.0 * 1024.0);
  }
  CommandSandbox box;
  VirtualReset(25);
  RunCommand(R"(chkdsk Q:>%temp%\o)");
  EXPECT_EQ(ScreenText(), "Het systeem kan het opgegeven station niet vinden.\n");
}

}  // namespace
