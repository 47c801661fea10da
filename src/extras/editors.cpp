#include <string>

#include "app/state.h"
#include "app/tempfiles.h"
#include "console/messages.h"
#include "extras/extras.h"
#include "panel/layout.h"
#include "panel/listing.h"
#include "panel/sameentry.h"
#include "platform/interp/command.h"
#include "platform/console/console.h"
#include "platform/files/files.h"
#include "viewer/viewer.h"

namespace {

// Numbered variants tried when a name the program wants for a file of its
// own already belongs to an entry of the folder.
constexpr int FREE_NAME_TRIES = 100;

// The name under the cursor when it is a file; "" for a folder, ".." or no
// entry (the cursor has not yet stood on one in this folder).
std::string FileUnderCursor() {
  std::string name = EntryName(state.currentLine);
  if (name == ".." || IsFolderLine(state.currentLine)) return "";
  return name;
}

// A helper line of Zavro.ini is a program and its arguments, never a
// command line: its words (double quotes group them) go into the line so
// that the interpreter reads none of them as anything else. The program
// stands quoted, so that it is never a built-in command, an "if" or a
// "cmd"; a quoted word stays quoted; in the others "|", "<", ">", "&" and
// "^" are escaped, so that they reach the program as text and no pipe,
// redirection or second command comes of them.
//
//     HelperLine("C:\bin\ed -x | rd")  // "C:\bin\ed" -x ^| rd
std::string HelperLine(const std::string& helper) {
  std::string line;
  std::size_t at = 0;
  bool first = true;
  for (;;) {
    at = helper.find_first_not_of(" \t", at);
    if (at == std::string::npos) break;
    // One word: up to a blank outside quotes.
    std::string word;
    bool quoted = false, inQuotes = false;
    for (; at < helper.size() && (inQuotes || (helper[at] != ' ' && helper[at] != '\t')); ++at) {
      if (helper[at] == '"') {
        inQuotes = !inQuotes;
        quoted = true;
      } else {
        word.push_back(helper[at]);
      }
    }
    if (!line.empty()) line += ' ';
    if (first || quoted) {
      line += "\"" + word + "\"";
    } else {
      for (char c : word) {
        if (c == '|' || c == '<' || c == '>' || c == '&' || c == '^') line += '^';
        line += c;
      }
    }
    first = false;
  }
  return line.empty() ? "\"\"" : line;
}

// The file is one more quoted word, so nothing in its name is read as part
// of the line.
bool OpenWith(const std::string& program) {
  std::string name = FileUnderCursor();
  if (name.empty() || !CursorEntryUnchanged()) return false;
  // A helper that cannot be found or a name it cannot be given says so on
  // the header row; the redraw would cover the message at once.
  ForgetCommandMessage();
  RunKeepingMessage(HelperLine(program) + " \"" + state.currentPath + name + "\"");
  ShowCommandMessage();
  return true;
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The first of candidate(0), candidate(1), ... that names no entry of
// folder (the folder shown unless given; in any letter case); "" when all
// are taken.
template <typename Candidate>
std::string FirstFreeName(Candidate candidate, const std::string& folder = state.currentPath) {
  for (int n = 0; n < FREE_NAME_TRIES; ++n) {
    std::string name = candidate(n);
    if (!FileExists(folder + name)) return name;
  }
  return "";
}

// Whether a file of that name can be made: it is made and removed again.
bool FileCanBeMade(const std::string& path) {
  if (CreateEmptyFile(path) != NEW_FILE_MADE) return false;
  RemoveFile(path);
  return true;
}

bool HoldsNothing(const std::string& path) {
  BinaryFile* file = OpenBinaryRead(path);
  bool empty = !file || BinaryFileSize(file) == 0;
  if (file) CloseBinary(file);
  return empty;
}

// The listing in the user's private temp folder, for a folder shown that
// cannot take it: the viewer opens it at once by its full path, and removes
// it when it closes, as it does the listing in the folder shown.
void ViewListingInTemp(const std::string& path) {
  int slot = state.currentSlot;
  state.currentName = path;
  state.reopening = 1;
  state.currentSlot = -1;  // no viewed file's place is restored
  ViewFile();
  state.reopening = 0;
  state.currentSlot = slot;
}

// "ZV1$T105.$0$", else "ZV1$T105.$1$" and on.
std::string ListingName(int n) {
  if (n == 0) return ARCHIVE_LISTING_NAME;
  std::string name = ARCHIVE_LISTING_NAME;
  return name.substr(0, name.size() - 2) + std::to_string(n) + "$";
}

// The lister writes its listing into a file of the folder shown; the panel
// then opens it in the viewer through a queued Enter, and the marker 101
// keeps the next drawing from putting the cursor's entry back into
// currentLine, which names the listing until then. A folder shown that
// takes no file (read-only) has the listing in the temp folder, opened at
// once by its full path.
// The lister's command and the name: "7za l", "bsdtar -tvf".
void ListArchive(const std::string& lister, const std::string& name) {
  std::string listing = FirstFreeName(ListingName);
  bool inTemp = listing.empty() || !FileCanBeMade(state.currentPath + listing);
  std::string folder = inTemp ? SharedFilePath("") : state.currentPath;
  if (inTemp) listing = FirstFreeName(ListingName, folder);
  if (listing.empty()) return;
  std::string path = folder + listing;
  // The name was free: what the redirection makes there goes with the
  // program if it ends while the lister runs (a hang-up, say).
  RemoveAtAnyEnd(path, FileIdentity());
  RunKeepingMessage(lister + " \"" + state.currentPath + name + "\">" +
                    (inTemp ? SharedFileInCommand(listing) : listing));
  // Only a file the redirection made is recorded; the viewer removes that
  // one and nothing else when it closes.
  state.archiveListingPath.clear();
  FileIdentity made;
  if (ReadFileIdentity(path, made)) {
    state.archiveListingPath = path;
    state.archiveListingIdentity = made;
    RemoveAtAnyEnd(path, made);
  } else {
    NoLongerRemoveAtEnd(path);
  }
  // A lister that could not run leaves an empty listing: its message says
  // more than an empty viewer would.
  if (!LastCommandReport().firstError.empty() && HoldsNothing(path)) {
    if (!state.archiveListingPath.empty()) RemoveFileIfSame(path, made);
    NoLongerRemoveAtEnd(path);
    state.archiveListingPath.clear();
    return;
  }
  ForgetCommandMessage();
  if (inTemp) {
    ViewListingInTemp(path);
    return;
  }
  state.keyQueue[0] = KEY_ENTER;
  state.queuedKeyCount = 101;
  state.currentLine = std::string(static_cast<std::size_t>(state.nameColumn - 1), ' ') + listing;
}

// The archives 'u' lists, by the end of their names (in any letter case),
// and who lists them: the RAR and ZIP listers of the settings file, the ZIP
// lister also for what 7-Zip reads whole (a 7z archive, a lone gzip file),
// and bsdtar for tar archives, compressed or not, which 7-Zip would only
// unpack one layer of.
struct ArchiveKind {
  const char* ending;
  int lister;  // 0: the RAR lister, 1: the ZIP lister, 2: bsdtar
};
constexpr ArchiveKind ARCHIVE_KINDS[] = {
    {".rar", 0},     {".zip", 1},     {".7z", 1},       {".tar", 2},     {".tgz", 2},      {".tar.gz", 2},
    {".tar.xz", 2},  {".txz", 2},     {".tar.zst", 2},  {".tzst", 2},    {".tar.bz2", 2},  {".tbz2", 2},
    {".gz", 1},
};

// The listing command for an entry's name, "" for an entry 'u' starts.
std::string ListerFor(const std::string& name) {
  std::string lower = Lower(name);
  for (const ArchiveKind& kind : ARCHIVE_KINDS) {
    if (!lower.ends_with(kind.ending)) continue;
    if (kind.lister == 0) return HelperLine(state.helpers.rarTool) + " l";
    if (kind.lister == 1) return HelperLine(state.helpers.zipTool) + " l";
    return "bsdtar -tvf";
  }
  return "";
}

// A file whose name holds "&" or a blank is started from a copy whose name
// holds neither ("&" becomes "+", a blank "_"), and waited for; any other
// entry is started as it is, without waiting. A folder is never copied: it
// is started as it is, blanks and all. A '?' in the name stands for a
// character it cannot show, which no new name may hold: the copy has "_".
void StartEntry(const std::string& name, bool folder) {
  std::string changed = name;
  for (char& c : changed) {
    if (c == '&') c = '+';
    if (c == ' ') c = '_';
  }
  if (changed == name || folder) {
    RunKeepingMessage("start \"\" \"" + name + "\"");
    return;
  }
  for (char& c : changed) {
    if (c == '?') c = '_';
  }
  std::string copy = FirstFreeName([&](int n) {
    return std::string(START_COPY_PREFIX) + (n == 0 ? "" : std::to_string(n) + "_") + changed;
  });
  if (copy.empty()) return;
  RunKeepingMessage("copy \"" + name + "\" \"" + copy + "\">nul");
  FileIdentity made;
  if (!ReadFileIdentity(state.currentPath + copy, made)) return;  // the copy's message says why
  state.startCopyPath = state.currentPath + copy;
  state.startCopyIdentity = made;
  RemoveAtAnyEnd(state.startCopyPath, made);
  RunKeepingMessage("start /wait \"\" \"" + copy + "\"");
}

}  // namespace

void TextEditorCommand() { OpenWith(state.helpers.textEditor); }

void SecondTextEditorCommand() { OpenWith(state.helpers.secondTextEditor); }

void HexEditorCommand() {
  // A hex editor may leave the console another size.
  if (OpenWith(state.helpers.hexEditor)) SetConsoleSize(AskedColumns(), state.lastBodyRow + 1);
}

void ArchiveCommand() {
  std::string name = EntryName(state.currentLine);
  // A name ending in the listing's own name is taken for a listing: it is
  // neither listed nor started.
  if (name.empty() || name.ends_with(ARCHIVE_LISTING_NAME) || !CursorEntryUnchanged()) return;
  // A helper or opener that cannot be found, a folder that takes no copy or
  // listing: the message stays on the header row until the next key.
  ForgetCommandMessage();
  RemoveStartCopy();
  std::string lister = ListerFor(name);
  if (!lister.empty()) {
    ListArchive(lister, name);
  } else {
    StartEntry(name, IsFolderLine(state.currentLine));
  }
  ShowCommandMessage();
}

void RemoveStartCopy() {
  if (state.startCopyPath.empty()) return;
  RemoveFileIfSame(state.startCopyPath, state.startCopyIdentity);
  NoLongerRemoveAtEnd(state.startCopyPath);
  state.startCopyPath.clear();
}
