#include "viewer/viewer.h"

#include <algorithm>
#include <string>

#include "app/state.h"
#include "console/messages.h"
#include "panel/split.h"
#include "panel/mainloop.h"
#include "platform/console/console.h"
#include "platform/files/files.h"
#include "platform/files/folderwatch.h"
#include "platform/console/textcolumns.h"
#include "viewer/columns.h"
#include "viewer/common.h"
#include "viewer/hexview.h"
#include "viewer/lineindex.h"
#include "viewer/textview.h"

namespace {

// A file reads as UTF-8 when its first 64 KiB (or all of it, when smaller) do.
constexpr std::size_t UTF8_SAMPLE_BYTES = 1 << 16;
unsigned char utf8Sample[UTF8_SAMPLE_BYTES + 1];

bool ReadsAsUtf8() {
  if (!state.viewedFile) return false;
  std::size_t got = ReadBytesAt(state.viewedFile, 0, utf8Sample, UTF8_SAMPLE_BYTES + 1);
  return LooksLikeUtf8(utf8Sample, std::min(got, UTF8_SAMPLE_BYTES), got > UTF8_SAMPLE_BYTES);
}

// " " + the path, blanks to the row's width; a long path keeps its end.
std::string ComposeTitle(const std::string& path) {
  std::string title = " " + path + " ";
  int columns = ViewColumns();
  if (TextColumns(title) <= columns) return FitToColumns(title, columns);
  // A wide character cut in two leaves a blank at the start.
  std::string tail = LastColumns(title, columns - 1);
  return std::string(static_cast<std::size_t>(columns - 1 - TextColumns(tail)), ' ') + tail + " ";
}

// Opens viewedPath for the visit, with what the views need to know of it.
void OpenViewedFile() {
  // A handle left by a visit that never returned (a test's run out of keys).
  if (state.viewedFile) CloseBinary(state.viewedFile);
  state.viewedFile = OpenBinaryRead(state.viewedPath);
  state.viewedSize = state.viewedFile ? BinaryFileSize(state.viewedFile) : 0;
  state.viewUtf8 = ReadsAsUtf8();
  ForgetColumnMarks();
}

// A file changed under the view (cut short, grown, written anew) is opened
// and indexed again before the key acts: the old index showed blank rows
// past a new end, and a search missed text the old offsets did not reach.
void FollowChangedFile() {
  if (!BinaryFileChanged(state.viewedFile, state.viewedPath)) return;
  OpenViewedFile();
  state.needIndex = true;
  DrawViewerTitle();
  // The place is kept where the file still reaches; past its new end the
  // last rows show, as End puts them.
  if (state.hexPosition >= state.viewedSize) state.hexPosition = HexEndPosition();
  if (state.hexView) return;  // 'h' indexes it when the text view comes back
  EnsureLineIndex();
  if (state.firstShownLine + BodyRows() <= EntryCount()) return;
  FinishLineIndex();
  if (state.firstShownLine > EntryCount()) state.firstShownLine = std::max<std::int64_t>(0, EntryCount() + 1 - state.lastBodyRow);
}

void EnterViewer() {
  state.firstShownColumn = 1;
  state.needIndex = true;
  state.viewedPath = state.reopening ? state.currentName : state.currentPath + state.currentName;
  state.viewerTitle = ComposeTitle(state.viewedPath);
  state.hexPosition = 0;
  state.firstShownLine = 0;
  // A repeat is meant for the z that F4 queued for this visit. When that z
  // went elsewhere (the split screen's Tabs replaced it, or the next entry
  // was a folder and the panel took it), the next z typed gets its prompt.
  bool zComesNext = state.queuedKeyCount >= 1 && state.queuedKeyCount <= KEY_QUEUE_SIZE &&
                    state.keyQueue[state.queuedKeyCount - 1] == "z";
  if (!zComesNext) state.repeatLastSearch = false;
  if (state.reopening && state.currentSlot >= 0 && state.currentSlot < VIEWED_SLOTS) {
    state.hexPosition = std::max<std::int64_t>(state.viewedFiles[state.currentSlot].savedHexPosition, 0);
    state.firstShownLine = std::max<std::int64_t>(state.viewedFiles[state.currentSlot].savedFirstLine, 0);
  }
  OpenViewedFile();
  DrawViewerTitle();
  // The body is the viewer's from the start: a first screen that waits for
  // the reading (a file reopened far down) shows the busy row over it, not
  // over the panel's rows.
  SetColors(7, 1);
  for (int row = 0; row < BodyRows(); ++row) {
    MoveCursor(2 + row, 1);
    PutText(std::string(static_cast<std::size_t>(ViewColumns()), ' '));
  }
}

// Ins and Del let the panel open the neighbour of the entry just viewed.
void CommonViewerKey() {
  if (KeyIs(state.currentKey, KEY_INS)) {
    QueueKeys({KEY_UP, KEY_ENTER});
    state.currentKey = KEY_ESC;
  } else if (KeyIs(state.currentKey, KEY_DEL)) {
    QueueKeys({KEY_DOWN, KEY_ENTER});
    state.currentKey = KEY_ESC;
  }
}

void LeaveViewer() {
  // Both halves are listed again; whatever the keys above queued is dropped.
  QueueBothHalves();
  if (state.viewedFile) CloseBinary(state.viewedFile);
  state.viewedFile = nullptr;
  state.currentKey = "";
  // The archive listing lives only while it is viewed. Only the file the
  // archive command made for this visit goes; a user's entry that has (or
  // came to have) its name is never touched.
  if (!state.archiveListingPath.empty()) {
    RemoveFileIfSame(state.archiveListingPath, state.archiveListingIdentity);
    NoLongerRemoveAtEnd(state.archiveListingPath);
    // The watch was last read before the removal: the next look reads it.
    ExpectWatchEvents();
  }
  state.archiveListingPath = "";
  state.archiveListingIdentity = FileIdentity{};
}

}  // namespace

void DrawViewerTitle() {
  SetColors(11, 5);
  MoveCursor(1, 1);
  PutText(state.viewerTitle);
  const std::string& title = state.viewerTitle;
  // At 80 columns "F1 = help" stands in columns 71 to 79 and "UTF-8" in 64
  // to 68; a wider title moves both by its extra columns.
  int extra = std::max(TextColumns(title) - SCREEN_COLUMNS, 0);
  if (title.size() >= 12 && title.find_first_not_of(' ', title.size() - 12) == std::string::npos) {
    MoveCursor(1, 71 + extra);
    PutText("F1 = help");
  }
  // Those columns, wherever they fall in the title's bytes.
  std::size_t atUtf8 = CutToColumns(title, 63 + extra).size();
  if (state.viewUtf8 && TextColumns(title.substr(0, atUtf8)) == 63 + extra &&
      title.compare(atUtf8, 5, "     ") == 0) {
    MoveCursor(1, 64 + extra);
    PutText("UTF-8");
  }
}

void DrawViewerFrame() {
  DrawViewerTitle();
  std::string footer = state.footerLine;
  footer.resize(static_cast<std::size_t>(ViewColumns()), ' ');
  SetColors(11, 5);
  MoveCursor(state.lastBodyRow + 1, 1);
  PutText(footer);
}

int BodyRows() { return std::max(state.lastBodyRow - 1, 0); }

int ViewColumns() { return GetConsoleColumns(); }

int TextColumnsShown() { return state.wrapLines ? SCREEN_COLUMNS : ViewColumns(); }

void QueueKeys(std::initializer_list<KeyCode> keys) {
  int count = static_cast<int>(std::min<std::size_t>(keys.size(), KEY_QUEUE_SIZE));
  int n = 0;
  for (const KeyCode& key : keys) {
    if (n == count) break;
    state.keyQueue[count - 1 - n++] = key;
  }
  state.queuedKeyCount = count;
}

void ViewFile() {
  EnterViewer();
  // A file that cannot be read is said, not shown as an empty file: a name
  // that is the null device, a link that leads nowhere or into a loop.
  std::string refusal = state.viewedFile ? "" : ReadRefusal(state.viewedPath);
  if (!refusal.empty()) {
    LeaveViewer();
    SayOnHeader(refusal);
    return;
  }
  for (;;) {
    if (FollowConsoleSize()) DrawViewerFrame();
    SetColors(7, 1);
    MoveCursor(2, 1);
    if (state.hexView) {
      DrawHexView();
      ReadKey();
      FollowChangedFile();
      HexViewKey();
    } else {
      EnsureLineIndex();
      DrawTextView();
      while (IndexWhileNoKey()) {
        EnsureLineIndex();
        DrawTextView();
      }
      bool cutShown = ShowCutNotice();
      ReadKey();
      if (cutShown) DrawViewerTitle();
      FollowChangedFile();
      TextViewKey();
    }
    CommonViewerKey();
    if (state.currentKey == KEY_ESC) break;
  }
  LeaveViewer();
}
