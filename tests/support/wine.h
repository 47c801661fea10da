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
