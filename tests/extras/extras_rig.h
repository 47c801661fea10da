// What the tests of attributes, label, helper settings, editors and archives
// share: the keys that bring the cursor onto an entry, stand-ins for the
// programs the interpreter starts (editors, hex editor, opener), which log
// their arguments, and a small RAR archive made from the published format.
//
//     Sandbox box;
//     StandIns programs(box);                    // $VISUAL, $HEXEDITOR, $ZAVRO_OPENER
//     box.File("c/work/notes.txt", "x");
//     box.Run({"C:\\work"}, KeysTo(box, "C:\\work", "notes.txt") + "t");
//     EXPECT_EQ(programs.Log(), "editor [" + box.Path("c/work/notes.txt") + "]\n");
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/harness.h"

// Down keys from the first row of the folder's listing to the entry's row.
std::string KeysTo(const Sandbox& box, const std::string& folder, const std::string& name);

// Stand-in programs in the sandbox, named through the environment: the text
// editor ($VISUAL) logs "editor", the hex editor ($HEXEDITOR) "hexeditor",
// the opener ($ZAVRO_OPENER) "opener", each followed by its arguments in
// brackets. The opener also appends " (geopend)" to the file it was given,
// as an application that saves would. The environment is restored at the end.
struct StandIns {
  explicit StandIns(const Sandbox& box);
  ~StandIns();
  StandIns(const StandIns&) = delete;
  StandIns& operator=(const StandIns&) = delete;

  std::string Log() const;
  // Waits, with a bound, until the log holds text (a detached opener).
  bool WaitForLog(const std::string& text) const;

  const Sandbox& box;
};

// A RAR 4 archive whose files are stored (not compressed), made by the test
// itself because no free tool writes RAR.
std::string StoredRar(const std::vector<std::pair<std::string, std::string>>& files);

// True when a program of that name is on PATH.
bool Installed(const std::string& program);
