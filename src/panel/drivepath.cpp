#include "panel/drivepath.h"

#include <cstring>
#include <string>

#include "app/state.h"
#include "app/tempfiles.h"
#include "console/input.h"
#include "console/pathfield.h"
#include "console/messages.h"
#include "panel/listing.h"
#include "panel/mainloop.h"
#include "panel/sameentry.h"
#include "platform/interp/command.h"
#include "platform/console/console.h"
#include "platform/files/files.h"
#include "platform/files/folderwatch.h"

namespace {

constexpr const char* PROMPT = " Voer drive en/of pad in: ";
constexpr const char* PROBE_MARKER = "zavro";

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCase(std::string text) {
  for (char& c : text) c = Upper(c);
  return text;
}

// Quotes around the entry go, as cd drops them; nothing else in it is
// special, since it never stands in a command line.
std::string Unquoted(std::string entry) {
  if (!entry.empty() && entry.front() == '"') entry.erase(0, 1);
  if (!entry.empty() && entry.back() == '"') entry.pop_back();
  return entry;
}

std::string ReadEntry() {
  // The answer stays on the header row, over nothing of the panel.
  std::string entry = WithHomeFolder(Unquoted(InputOnHeaderRow(PROMPT, true)));
  bool driveAlone = entry.size() == 2 && entry[1] == ':';
  if (!driveAlone && (entry.empty() || entry.back() != '\\') && entry != "." && entry != "..") entry += '\\';
  return entry;
}

void ListCurrentFolderIntoProbe() {
  RemoveAtAnyEnd(SlotFilePath(PATH_PROBE_TAIL), FileIdentity());
  RunCommand("dir>" + SlotFileInCommand(PATH_PROBE_TAIL));
}

// The first line of the probe that begins with neither a blank nor nothing:
// the folder's first entry, or the marker when it lists none.
std::string FirstProbeEntry() {
  std::string line;
  TextFile* probe = OpenTextRead(SlotFilePath(PATH_PROBE_TAIL));
  bool found = false;
  while (probe && ReadTextLine(probe, line)) {
    if (!line.empty() && line[0] != ' ') {
      found = true;
      break;
    }
  }
  if (probe) CloseText(probe);
  return found ? line : "";
}

// The folder named part as the probe's listing spells it. Where two folders
// differ only in case the one spelled as the full folder gives it wins; a
// folder the listing leaves out (a hidden one) keeps the full folder's spelling.
std::string StoredSpelling(const std::string& part) {
  std::string wanted = UpperCase(part);
  std::string spelling = part;
  bool matched = false;
  std::string line;
  TextFile* probe = OpenTextRead(SlotFilePath(PATH_PROBE_TAIL));
  while (probe && ReadTextLine(probe, line)) {
    if (line.empty() || line[0] == ' ' || !IsFolderLine(line)) continue;
    std::string name = EntryName(line);
    if (name == part) {
      spelling = name;
      break;
    }
    if (!matched && UpperCase(name) == wanted) {
      spelling = name;
      matched = true;
    }
  }
  if (probe) CloseText(probe);
  return spelling;
}

// Walks from the drive's root to fullFolder, one folder at a time, and
// spells each name as its parent's listing does.
std::string RebuildPath(const std::string& fullFolder) {
  ChangeFolder("\\");
  std::string result = UpperCase(fullFolder.substr(0, 3));
  std::size_t start = 3;
  while (start < fullFolder.size()) {
    std::size_t end = fullFolder.find('\\', start);
    std::string part = fullFolder.substr(start, end - start);
    start = end + 1;
    ListCurrentFolderIntoProbe();
    ChangeFolder(part);
    result += StoredSpelling(part) + "\\";
  }
  return result;
}

std::string ParentOf(const std::string& path) { return path.substr(0, path.rfind('\\', path.size() - 2) + 1); }

bool Known(const FileIdentity& identity) { return identity.device != 0 || identity.inode != 0; }

// True when path, the folder a half shows, now leads to another folder than
// the one held: one put in its place (a link, a folder made anew), a
// neighbour whose name differs only in case standing in for one gone, or a
// folder outside every drive. A folder not held yet is taken as it stands.
// A folder that is only gone leads nowhere, and a drive's root is its own.
// The look at each pass takes what the folder's watch knows (watchMayAnswer)
// where that spares opening it.
bool LeadsElsewhere(HeldFolder& held, const std::string& path, bool watchMayAnswer = false) {
  FileIdentity now;
  bool inside = false;
  if (watchMayAnswer && path.size() > 3 && held.path == path && Known(held.identity) &&
      WatchAnswersFolderShown(path, now, inside)) {
    return !SameIdentityChangedOrNot(now, held.identity) || !inside;
  }
  bool readable = path.size() > 3 && ReadFileIdentity(path, now);
  if (path.size() <= 3) {
    held = {path, FileIdentity()};
    return false;
  }
  if (held.path != path || !Known(held.identity)) {
    held = {path, readable ? now : FileIdentity()};
    return readable && !FolderInsideDrives(path);
  }
  if (!readable) return ChangeFolder(path);
  // Entries made and removed in it change its status-change time only.
  return !SameIdentityChangedOrNot(now, held.identity) || !FolderInsideDrives(path);
}

}  // namespace

bool EnterFolderShown() {
  if (LeadsElsewhere(state.folderShown, state.currentPath)) {
    LeaveVanishedFolder();
    return false;
  }
  if (ChangeFolder(state.currentPath)) return true;
  SayOnHeader(FOLDER_GONE_TEXT);
  return false;
}

bool OtherFolderShownThere() {
  bool there = !LeadsElsewhere(state.otherFolderShown, state.otherPath);
  ChangeFolder(state.currentPath);  // the look may have entered the other folder
  return there;
}

int PathDepth(const std::string& path) {
  int depth = 0;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) depth += path[i] == '\\';
  return depth;
}

void LeaveVanishedFolder() {
  // At full width a folder removed while shown stays on the screen with
  // its way up (".."), and the process stays in it, where nothing can be
  // made; a half of the split screen, though, was left for the other
  // half's folder and would act there. A path that leads to another
  // folder by now is left at either width, and the header row says so.
  bool elsewhere = LeadsElsewhere(state.folderShown, state.currentPath, true);
  if (!elsewhere && (state.splitScreen != 1 || ChangeFolder(state.currentPath))) return;
  std::string path = elsewhere ? ParentOf(state.currentPath) : state.currentPath;
  while (path.size() > 3 && !(ChangeFolder(path) && FolderInsideDrives(path))) path = ParentOf(path);
  // A drive whose root is gone too keeps the path shown; nothing can be
  // made or listed there either.
  if (path == state.currentPath || !ChangeFolder(path)) return;
  state.currentPath = path;
  state.folderDepth = PathDepth(path);
  std::memset(state.selectionFlags, 0, sizeof state.selectionFlags);
  state.cursorRow = 1;
  state.scrollOffset = 0;
  ForgetEntryUnderCursor();
  LeadsElsewhere(state.folderShown, path);
  if (!elsewhere) return;
  SayOnHeader(FOLDER_GONE_TEXT);
  NoteDrawing(false);  // the key that ends the message saw the parent listed
}

void ChangeDrivePath() {
  std::memset(state.selectionFlags, 0, sizeof state.selectionFlags);
  std::string entry = ReadEntry();
  // A relative entry starts from the folder shown.
  ChangeFolder(state.currentPath);
  bool entered = ChangeFolder(entry);
  bool stays = false;
  std::string fullFolder = CurrentFolder();
  if (fullFolder.empty() || fullFolder.back() != '\\') fullFolder += '\\';

  // A folder that could not be entered is not listed: the current one
  // would answer for it.
  if (entered) {
    ListCurrentFolderIntoProbe();
    RunCommand(std::string("echo ") + PROBE_MARKER + ">>" + SlotFileInCommand(PATH_PROBE_TAIL));
  }
  // Only a folder that is not a drive's root lists "." first.
  if (!entered) {
    stays = true;
  } else if (EntryName(FirstProbeEntry()) == ".") {
    state.currentPath = RebuildPath(fullFolder);
    RemoveFile(SlotFilePath(PATH_PROBE_TAIL));
    NoLongerRemoveAtEnd(SlotFilePath(PATH_PROBE_TAIL));
  } else if (fullFolder.size() == 3 && fullFolder.compare(1, 2, ":\\") == 0) {
    state.currentPath = fullFolder;
    state.currentPath[0] = Upper(state.currentPath[0]);
  } else {
    stays = true;
  }
  // A folder that lists nothing keeps the panel where it was; the current
  // folder goes back there too, or a bare name typed to 'd' or 'r' would
  // act on a folder that is not on the screen.
  ChangeFolder(state.currentPath);
  state.folderDepth = PathDepth(state.currentPath);
  state.positionCarried = true;
  ForgetEntryUnderCursor();
  // The panel stays where it was and says why: a folder that is not there
  // (a typed "~" or "$HOME" is no folder either), or one that cannot be
  // entered or listed.
  if (stays) {
    std::string typed = entry;
    if (typed.size() > 1 && typed.back() == '\\' && !(typed.size() == 3 && typed[1] == ':')) typed.pop_back();
    int attributes = entered ? -1 : FindEntryAttributes(typed);
    bool folderThere = entered || (attributes >= 0 && (attributes & 16) != 0);
    SayOnHeader(folderThere ? "Toegang geweigerd." : FOLDER_GONE_TEXT);
  }
}
