// What the Windows test programs meet under Wine and not on Windows: a test
// that depends on it skips under Wine only, and still runs on Windows.
//
//     TEST(FolderChanges, TheCursorStaysOnItsEntry) {
//       SKIP_UNDER_WINE(WINE_MOVES_BIRTH);
//       ...
#pragma once

// True in a Windows program that runs under Wine; always false on Linux.
bool UnderWine();

#define SKIP_UNDER_WINE(why) \
  if (UnderWine()) GTEST_SKIP() << (why)

// Wine has no birth time on a Linux file system and answers an entry's
// creation time with the time of its last change. The program takes it as
// a status-change time there, as on Linux without birth times: a folder
// stays the folder held while entries come and go in it, but a file
// written to counts as changed, so what a test writes before a command
// makes that command refuse where Windows acts.
inline constexpr const char* WINE_MOVES_BIRTH =
    "under Wine an entry's creation time moves with every write to it, so a file written to counts as changed";

// Seen under Wine and not pinned down yet: a case of a table, each case in
// a fresh sandbox, fails after the cases before it in one process, though
// it passes when it runs alone.
inline constexpr const char* WINE_CASES_AFTER =
    "under Wine a case fails after the cases before it in one process, though it passes alone (not pinned down yet)";

// Wine has no volume of its own to ask: it makes names and serials up and
// refuses SetVolumeLabelW.
inline constexpr const char* WINE_MADE_UP_VOLUMES = "Wine makes volume names and serials up and refuses SetVolumeLabelW";
