// 'l': the box with the drive's label and serial number, a new label typed,
// the label removed by blanks, and nothing in the typed text ever acting as
// part of the command line.
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/state.h"
#include "app/tempfiles.h"
#include "extras/extras.h"
#include "extras/extras_rig.h"
#include "platform/files/paths.h"
#include "platform/console/virtual_console.h"

namespace {

std::string Cells(int row, int first, int last) { return ScreenRow(row).substr(first - 1, last - first + 1); }

TEST(VolumeLabel, TheBoxShowsLabelAndSerial) {
  Sandbox box;
  box.Folder("c/work");
  ASSERT_TRUE(SetVolumeLabel('C', "DATA"));
  RunResult run = box.Run({"C:\\work"}, "l");  // the field waits for typing
  EXPECT_FALSE(run.ended);
  SCOPED_TRACE(VirtualScreenDump());
  EXPECT_EQ(ScreenRow(1).substr(0, 17), " Map van C:\\work\\");  // the header, over what label wrote
  EXPECT_EQ(ScreenRow(1).substr(70, 9), "F1 = help");
  EXPECT_EQ(Cells(6, 18, 62), "   Label: DATA" + std::string(31, ' '));
  EXPECT_EQ(Cells(8, 18, 62), "   Volumenummer: " + VolumeSerial('C') + std::string(19, ' '));
  EXPECT_EQ(Background(5, 18), 2);
  EXPECT_EQ(Foreground(5, 18), 15);
  EXPECT_EQ(Background(6, 28), 0);  // the field
  EXPECT_EQ(Foreground(6, 28), 7);
  EXPECT_EQ(Background(6, 59), 0);
  EXPECT_EQ(Background(6, 60), 2);
  EXPECT_EQ(Background(10, 19), 0);  // the shadow
  EXPECT_EQ(Foreground(10, 19), 8);
  EXPECT_EQ(Background(7, 63), 0);
}

struct LabelCase {
  const char* name;
  bool english;
  const char* typed;
  const char* label;  // the drive's label afterwards ("DATA" before)
};

TEST(VolumeLabel, TypedLabelsChangeOrRemoveIt) {
  const LabelCase cases[] = {
      {"Enter alone changes nothing", false, "", "DATA"},
      {"a new label", false, "Foto's 2011", "Foto's 2011"},
      {"blanks remove it on a Dutch system", false, "   ", ""},
      {"blanks remove it on an English system", true, " ", ""},
      {"x is a label, not the end of the program", false, "x", "x"},
      {"a '>' is refused by label, and never a redirection", false, "x>verslag.txt", "DATA"},
      {"%temp% is not expanded", false, "%temp%", "%temp%"},
      {"a double quote is refused by label", false, "a\"b", "DATA"},
      {"a label too long is refused by label", false, "123456789012345678901234567890123", "DATA"},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box({.english = c.english});
    box.File("c/work/verslag.txt", "inhoud");
    ASSERT_TRUE(SetVolumeLabel('C', "DATA"));
    RunResult run = box.Run({"C:\\work"}, std::string("l") + c.typed + "{Enter}");
    EXPECT_FALSE(run.ended);
    EXPECT_EQ(VolumeLabel('C'), c.label);
    EXPECT_EQ(box.List("c/work"), std::vector<std::string>{"verslag.txt"});
    EXPECT_EQ(box.Read("c/work/verslag.txt"), "inhoud");
  }
}

// A label refused says why on the header row, over the panel drawn again,
// until the next key, which the panel then handles.
TEST(VolumeLabel, ARefusedLabelSaysWhyOnTheHeaderRow) {
  const struct {
    const char* typed;
    const char* message;
  } cases[] = {
      {"a*b?", "Ongeldige tekens in volumenaam"},
      {"x>verslag.txt", "Ongeldige tekens in volumenaam"},
      {"123456789012345678901234567890123", "De volumenaam is te lang (hoogstens 32 tekens)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Sandbox box;
    box.File("c/work/verslag.txt", "inhoud");
    ASSERT_TRUE(SetVolumeLabel('C', "DATA"));
    box.Run({"C:\\work"}, std::string("l") + c.typed + "{Enter}");
    EXPECT_EQ(VolumeLabel('C'), "DATA");
    std::string message = c.message;
    EXPECT_EQ(ScreenRow(1), message + std::string(80 - message.size(), ' '));
    EXPECT_EQ(Background(1, 1), 5);
    EXPECT_EQ(ScreenRow(7).find("Volumenummer"), std::string::npos);  // the box is gone
    EXPECT_NE(ScreenRow(3).find("verslag.txt"), std::string::npos);
  }
}

TEST(VolumeLabel, ItActsOnTheDriveShown) {
  Sandbox box;
  box.Folder("d/Werk");
  ASSERT_TRUE(SetVolumeLabel('C', "SYSTEEM"));
  box.Run({"D:\\Werk"}, "l");
  EXPECT_EQ(Cells(6, 21, 59), "Label:" + std::string(33, ' '));
  box.Run({"D:\\Werk"}, "lBackup{Enter}");
  EXPECT_EQ(VolumeLabel('D'), "Backup");
  EXPECT_EQ(VolumeLabel('C'), "SYSTEEM");
}

// When label's output holds none of its forms (here it could not be
// written at all), the field shows no label, not the one shown before.
TEST(VolumeLabel, AnOutputWithoutALabelShowsAnEmptyField) {
  Sandbox box;
  box.Folder("c/work");
  ASSERT_TRUE(SetVolumeLabel('C', "DATA"));
  box.Run({"C:\\work"}, "");
  VirtualQueueKeys("{Enter}");
  ASSERT_TRUE(RunRoutine(VolumeLabelCommand));
  EXPECT_EQ(Cells(6, 28, 59), "DATA" + std::string(28, ' '));

  std::string output = box.Path("c/Temp/" + SlotFileName(DESTINATION_TAIL));
  ASSERT_EQ(unlink(output.c_str()), 0);
  box.Folder("c/Temp/" + SlotFileName(DESTINATION_TAIL));
  VirtualQueueKeys("{Enter}");
  ASSERT_TRUE(RunRoutine(VolumeLabelCommand));
  EXPECT_EQ(Cells(6, 28, 59), std::string(32, ' '));
  EXPECT_EQ(state.currentKey, " ");
}

}  // namespace

namespace {

// On a split screen the boxes of 'l' and 'i' reach into the other half;
// both halves are drawn again after them, so no part of a box stays.
TEST(VolumeLabel, NoPartOfTheBoxStaysOnASplitScreen) {
  for (const char* keys : {"/lNieuw{Enter}", "/i{Esc}", "/{Tab}lNieuw{Enter}"}) {
    SCOPED_TRACE(keys);
    Sandbox box;
    box.File("c/work/verslag.txt", "inhoud");
    box.Run({"C:\\work"}, keys);
    SCOPED_TRACE(VirtualScreenDump());
    for (int row = 5; row <= 21; ++row) {
      for (int column : {10, 30, 50, 70}) EXPECT_NE(Background(row, column), 2) << row << "," << column;
    }
  }
}

}  // namespace
