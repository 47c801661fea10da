#include <gtest/gtest.h>

#include <string>

#include "app/state.h"
#include "panel/mainloop.h"
#include "viewer/viewer.h"
#include "viewer/viewer_rig.h"

namespace {

std::string Numbered(int i) {
  std::string name = "f";
  name += std::to_string(i);
  return name += ".txt";
}

TEST(ViewedFiles, WhichVisitsAreRecorded) {
  ViewerRig rig;
  for (int i = 1; i <= 10; ++i) rig.Write(Numbered(i), NumberedLines("F ", 50));

  // Keys left queued (Ins, a digit, the split screen's Tabs) record nothing.
  for (int split : {0, 1}) {
    for (const char* script : {"{Esc}", "{Ins}", "{Del}", "4", "{F4}"}) {
      if (!split && script == std::string("{Esc}")) continue;
      state.splitScreen = split;
      rig.View("f1.txt", script);
      RecordViewedFile();
      state.queuedKeyCount = 0;  // the panel takes them
    }
  }
  state.splitScreen = 0;
  EXPECT_EQ(state.viewedCount, 0);

  // The first nine left with Esc fill the slots, each with its place.
  for (int i = 1; i <= 10; ++i) {
    rig.View(Numbered(i), i == 2 ? "{Down}{Down}h{Down}{Esc}" : "{Esc}");
    RecordViewedFile();
  }
  EXPECT_EQ(state.viewedCount, 9);
  EXPECT_EQ(state.viewedFiles[8].path, "C:\\work\\f9.txt");
  EXPECT_EQ(state.viewedFiles[1].savedFirstLine, 2);
  EXPECT_EQ(state.viewedFiles[1].savedHexPosition, 2 * 9 + 16);
  state.hexView = 0;

  // A digit beyond the recorded slots opens nothing but names the slot.
  state.viewedCount = 2;
  EXPECT_TRUE(rig.Reopen('5', ""));
  EXPECT_EQ(state.currentSlot, 4);
  EXPECT_EQ(state.reopening, 0);
}

TEST(ViewedFiles, EachFileKeepsItsOwnPlace) {
  ViewerRig rig;
  rig.Write("a.txt", NumberedLines("A ", 100));
  rig.Write("b.txt", NumberedLines("B ", 100));
  rig.Write("c.txt", NumberedLines("C ", 100));
  rig.View("a.txt", "{Esc}");
  RecordViewedFile();
  rig.View("b.txt", "{Down}{Down}{Down}{Esc}");
  RecordViewedFile();

  // From A, moved on, straight to B and back.
  EXPECT_TRUE(rig.Reopen('1', "{PgDn}{Down}2"));
  ReadKey();  // the panel takes the queued digit
  EXPECT_FALSE(rig.Reopen(state.currentKey[0], ""));
  EXPECT_EQ(ViewerRig::Row(0), "B line 3");
  EXPECT_TRUE(rig.Reopen('2', "{Down}1"));
  ReadKey();
  EXPECT_FALSE(rig.Reopen(state.currentKey[0], ""));
  EXPECT_EQ(ViewerRig::Row(0), "A line 24");
  EXPECT_EQ(state.viewedFiles[1].savedFirstLine, 4);

  // A digit in a file opened with Enter stores that file's place nowhere.
  EXPECT_TRUE(rig.View("c.txt", "{PgDn}{PgDn}2"));
  EXPECT_EQ(state.viewedFiles[0].savedFirstLine, 24);
  EXPECT_EQ(state.viewedFiles[1].savedFirstLine, 4);
  EXPECT_EQ(state.currentSlot, 1);
}

TEST(ViewedFiles, ARecordedFileThatIsGoneShowsEmpty) {
  ViewerRig rig;
  rig.Write("a.txt", NumberedLines("A ", 100));
  rig.View("a.txt", "{Down}{Esc}");
  RecordViewedFile();
  rig.box.File("c/work/a.txt", "");
  std::remove(rig.box.Path("c/work/a.txt").c_str());
  EXPECT_FALSE(rig.Reopen('1', ""));
  EXPECT_EQ(ScreenRow(1).substr(0, 14), " C:\\work\\a.txt");
  EXPECT_EQ(ViewerRig::Row(0), "");
  EXPECT_EQ(state.lineCount, 0);
}

}  // namespace
