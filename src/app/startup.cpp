#include "app/startup.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/state.h"
#include "app/tempfiles.h"
#include "console/messages.h"
#include "panel/drivepath.h"
#include "panel/layout.h"
#include "platform/interp/command.h"
#include "platform/console/console.h"
#include "platform/files/files.h"
#include "platform/files/session.h"
#include "viewer/lineindex.h"

namespace {

constexpr int DEFAULT_NAME_COLUMN = 37;

// Said once at start when the settings folder could not be made.
constexpr const char* SETTINGS_UNSAVED_MESSAGE =
    "Instellingenmap niet te maken: de standaardhelpers gelden, niets wordt bewaard.";
// Said instead when the folder is there but Zavro.ini is no file it can read.
constexpr const char* SETTINGS_FILE_UNUSABLE_MESSAGE =
    "Zavro.ini is geen leesbaar bestand: de standaardhelpers gelden.";

bool SameLetters(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  }
  return true;
}

// "Z3105-0$.bin": a slot's raw listing file, and nothing else that the
// wildcard of the clean-up may also have matched.
bool IsSlotFileName(const std::string& name) {
  return name.size() == 12 && (name[0] == 'Z' || name[0] == 'z') && name[1] >= '0' &&
         name[1] <= '9' && SameLetters(name.substr(2), "105-0$.bin");
}

// The next line of a command's captured output, read as a text file's line
// is (without its CR LF or lone LF); false at its end.
bool NextOutputLine(const std::string& text, std::size_t& at, std::string& line) {
  if (at >= text.size()) return false;
  std::size_t end = text.find('\n', at);
  if (end == std::string::npos) end = text.size();
  line.assign(text, at, end - at);
  if (!line.empty() && line.back() == '\r' && end < text.size()) line.pop_back();
  at = end + 1;
  return true;
}

// A new state record; the line store keeps its one allocation.
void ResetState() {
  std::int64_t* lineStarts = state.lineStarts;
  std::int64_t* pieceStarts = state.pieceStarts;
  state = ProgramState{};
  state.lineStarts = lineStarts;
  state.pieceStarts = pieceStarts;
  EnsureLineStore();
}

void SetInitialState() {
  state.clipboard = "";
  state.clipboardMode = 0;
  state.reopening = 0;
  state.lastSearchText = "";
  state.hexOffsets = 1;
  state.alternateLastBodyRow = 33;
  state.shiftLatch = 0;
  state.halfColumnOffset = 0;
  state.splitScreen = 0;
  state.fullWidth = FullWidthAsked() ? 1 : 0;
  for (unsigned char& flag : state.selectionFlags) flag = 0;
  for (ViewedFile& viewed : state.viewedFiles) viewed = ViewedFile{"", 0, 0};
  state.viewedCount = 0;
  state.currentSlot = 0;
}

// The console's height, from how far 120 line breaks get the cursor.
void MeasureScreen() {
  UsePanelWidth();
  SetBackground(1);
  ClearScreen();
  for (int i = 0; i < 120; ++i) NewLine();
  state.lastBodyRow = GetCursorRow() - 1;
  SetCursorVisible(false);
}

// Where dir prints names: the first non-blank after the first "<DIR>" of
// the system drive's root. Its output is read as it comes, never written to
// a file: the slot is already marked as taken.
void ProbeNameColumn() {
  std::string drive = GetEnv("SystemRoot").substr(0, 2);
  std::string output;
  RunCommandCapturing("dir " + drive + "\\", output);
  state.nameColumn = DEFAULT_NAME_COLUMN;
  std::string line;
  for (std::size_t at = 0; NextOutputLine(output, at, line);) {
    std::size_t p = line.find("<DIR>");
    if (p == std::string::npos) continue;
    std::size_t column = line.find_first_not_of(' ', p + 5);
    if (column != std::string::npos) state.nameColumn = static_cast<int>(column) + 1;
    break;
  }
  state.columnShift = state.nameColumn > DEFAULT_NAME_COLUMN ? 1 : 0;
}

// Arguments are joined by blanks, so an unquoted folder name with blanks works.
void EnterStartFolder(const std::vector<std::string>& args) {
  std::string folder;
  for (const std::string& arg : args) folder += (folder.empty() ? "" : " ") + arg;
  bool entered = !folder.empty() && (ChangeToPosixFolder(folder) || ChangeFolder(folder));
  if (!entered && CurrentFolderOutsideDrives()) ChangeFolder("C:\\");
}

// The full path from dir's header line (" Map van D:\Werk").
void FindCurrentPath() {
  std::string output;
  RunCommandCapturing("dir \"<*\"|find \"\\\"", output);  // no name shows a '<': the header only
  std::string line;
  std::size_t at = 0;
  bool haveLine = NextOutputLine(output, at, line);
  std::size_t colon = haveLine ? line.find(':') : std::string::npos;
  if (colon == std::string::npos || colon == 0) {
    state.currentPath = "C:\\";
    ChangeFolder(state.currentPath);
    return;
  }
  state.currentPath = line.substr(colon - 1);
  if (state.currentPath.back() != '\\') state.currentPath += '\\';
}

// The names in the temp folder, looked at once for all the slot files a
// start looks for and removes: each name removed alone that was not there
// cost a search of the folder for another spelling of it. Empty when the
// folder cannot be read; every file is then removed by its name.
struct TempNames {
  bool read = false;
  std::vector<FolderEntryName> entries;
};

TempNames ReadTempNames() {
  TempNames names;
  names.read = ListFolderNames(GetEnv("temp"), names.entries);
  return names;
}

// The digits of the slot files present, oldest first (dir lists them
// newest first). The list is read as dir gives it: a shared file for it
// would be made and removed by every start. Where the temp folder's names
// hold no slot file (every copy before ended as it should), dir would list
// none and is not asked.
std::vector<char> SlotFilesOldestFirst(const TempNames& names) {
  bool any = !names.read;
  for (std::size_t i = 0; !any && i < names.entries.size(); ++i) any = IsSlotFileName(names.entries[i].name);
  if (!any) return {};
  std::string output;
  RunCommandCapturing("dir/b/o-d " + SharedFileInCommand("Z*0$.bin"), output);
  std::vector<char> digits;
  std::string name;
  for (std::size_t at = 0; NextOutputLine(output, at, name);) {
    if (IsSlotFileName(name) && std::find(digits.begin(), digits.end(), name[1]) == digits.end()) {
      digits.insert(digits.begin(), name[1]);
    }
  }
  return digits;
}

// The files of slot digit that are there go.
void RemoveSlotFiles(const TempNames& names, char digit) {
  for (const char* tail : SLOT_FILE_TAILS) {
    std::string name = std::string("Z") + digit + "105-" + tail;
    bool there = !names.read;
    for (std::size_t i = 0; !there && i < names.entries.size(); ++i) there = SameLetters(names.entries[i].name, name);
    if (there) RemoveFile(OtherSlotFilePath(digit, tail));
  }
}

// What copies that are gone (killed, or ended without their clean-up) left
// in other slots: each slot whose lock no running copy holds loses its files.
void ClearGoneSlots(const std::vector<char>& withFile, const TempNames& names) {
  for (char digit : withFile) {
    if (std::string(1, digit) == state.slotDigit || !LockGoneSlot(digit)) continue;
    RemoveSlotFiles(names, digit);
    ReleaseGoneSlot();
  }
}

// One pass over the slots; false when every lock was held.
bool TakeFreeSlot(const std::vector<char>& withFile, const TempNames& names) {
  // Slots without a file first, so that slot files keep their meaning for
  // the user; then the files of copies that are gone, oldest first. The
  // lock alone decides: a copy that still runs holds its slot's lock.
  std::string order;
  for (char digit = '0'; digit <= '9'; ++digit) {
    if (std::find(withFile.begin(), withFile.end(), digit) == withFile.end()) order += digit;
  }
  // Among the slots without a file, one whose lock file a copy that ended
  // left first: a lock file made anew costs a read of the kernel's list of
  // locks.
  std::stable_partition(order.begin(), order.end(), SlotLockFileThere);
  order.append(withFile.begin(), withFile.end());
  for (char digit : order) {
    if (!LockSlot(digit)) continue;
    state.slotDigit = std::string(1, digit);
    // What a copy that is gone left in the slot goes with it.
    RemoveSlotFiles(names, digit);
    TextFile* mark = OpenTextWrite(SlotFilePath(RAW_LISTING_TAIL));
    if (!mark) continue;
    CloseText(mark);
    return true;
  }
  ReleaseSlot();
  state.slotDigit = "";
  return false;
}

// A copy starting at the same moment holds a free slot's lock for a moment
// while it clears that slot; a second pass a little later finds it free.
constexpr int CLAIM_PASSES = 2;
constexpr int CLAIM_RETRY_MILLISECONDS = 50;

}  // namespace

bool ClaimSlot() {
  TempNames names = ReadTempNames();
  std::vector<char> withFile = SlotFilesOldestFirst(names);
  for (int pass = 0; pass < CLAIM_PASSES; ++pass) {
    if (pass > 0) {
      PauseMilliseconds(CLAIM_RETRY_MILLISECONDS);
      names = ReadTempNames();
    }
    if (!TakeFreeSlot(withFile, names)) continue;
    ClearGoneSlots(withFile, names);
    return true;
  }
  return false;
}

void StartUp(const std::vector<std::string>& args) {
  ResetState();
  std::string problem = UnreachableFolderProblem();
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    EndProgram(1);
  }
  // A terminal the program cannot run on is refused before a slot is
  // claimed, so that the refusal leaves nothing behind.
  CheckConsole();
  if (!ClaimSlot()) EndProgramSaying(1, "zavro: er draaien al tien exemplaren; sluit er een en probeer het opnieuw.");
  LoadSettings();
  SetInitialState();
  MeasureScreen();
  ProbeNameColumn();
  EnterStartFolder(args);
  FindCurrentPath();
  state.scratchSweepFolder = state.currentPath;
  state.folderDepth = PathDepth(state.currentPath);
  state.hexPosition = 0;
  state.cursorRow = 1;
  state.scrollOffset = 0;
  state.sortOption = "";
  state.hiddenShown = 1;
  state.wrapLines = 0;
  state.hexView = 0;
  state.queuedKeyCount = 0;
  for (int depth = 0; depth < MAX_DEPTH_MEMORY; ++depth) {
    state.savedCursorRows[depth] = 1;
    state.savedScrollOffsets[depth] = 0;
  }
  SetColors(7, 1);
  ClearScreen();
  // Once, over the first panel, until the first key.
  if (SettingsUnsaved()) SayOnHeader(SettingsFileUnusable() ? SETTINGS_FILE_UNUSABLE_MESSAGE : SETTINGS_UNSAVED_MESSAGE);
}
