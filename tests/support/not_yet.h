// What the Windows build does not have yet, asked of the build itself, so
// that a test that needs it skips there until it comes and then runs.
//
//     TEST(Copy, SelectionBesideItself) {
//       SKIP_WHILE_COPY_NOT_BUILT();
//       ...
#pragma once

// True while the Windows build's copy says it is not built for Windows yet
// (copy, xcopy and move come together); asking leaves the virtual console
// reset. Always false on Linux, where nothing is asked.
bool CopyNotBuiltYet();

#define SKIP_WHILE_COPY_NOT_BUILT() \
  if (CopyNotBuiltYet()) GTEST_SKIP() << "copy, xcopy and move are not built for Windows yet"
