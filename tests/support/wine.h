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
// creation time with the time of its last change, so the entry's identity,
// which takes the creation time as birth, is another one after every change
// to it: the panel takes the folder shown as gone and goes up, a file
// written anew counts as another file.
inline constexpr const char* WINE_MOVES_BIRTH =
    "under Wine an entry's creation time moves with every change to it, so a changed entry counts as another one";

// Seen under Wine and not pinned down yet: a case of a table, each case in
// a fresh sandbox, fails after the cases before it in one process, though
// it passes when it runs alone.
inline constexpr const char* WINE_CASES_AFTER =
    "under Wine a case fails after the cases before it in one process, though it passes alone (not pinned down yet)";

// Wine has no volume of its own to ask: it makes names and serials up and
// refuses SetVolumeLabelW.
inline constexpr const char* WINE_MADE_UP_VOLUMES = "Wine makes volume names and serials up and refuses SetVolumeLabelW";
