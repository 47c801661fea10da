#include "panel/sort.h"

#include <string>
#include <vector>

#include "app/state.h"
#include "app/tempfiles.h"
#include "panel/layout.h"
#include "panel/listing.h"
#include "panel/totals.h"
#include "platform/interp/command.h"
#include "platform/console/console.h"
#include "platform/files/files.h"

namespace {

// The order a prompt letter stands for; "-" first gives the second form.
struct SortChoice {
  char letter;
  const char* ascending;
  const char* descending;
};

constexpr SortChoice SORT_CHOICES[] = {
    {'O', "", ""},          {'N', "/on", "/o-n"}, {'E', "/oe", "/o-e"},
    {'D', "/od", "/o-d"},   {'G', "/os", "/o-s"}, {'S', "/og", "/o-g"},
};

constexpr const char* SORT_PROMPT =
    " Sorteren op [-](O)ngesorteerd (N)aam (E)xtensie (D)atum (G)rootte (S)oort      ";

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool Contains(const std::string& line, const char* word) { return line.find(word) != std::string::npos; }

// The words count only on totals lines, so that an entry named
// "bestand(en).txt" is listed and not taken for a count.
bool IsFileCountLine(const std::string& line) {
  return IsTotalsLine(line) && (Contains(line, "bestand(en)") || Contains(line, "File(s)"));
}

// English dir has no word of its own for the folder count; its folders'
// listing is cut at the "File(s)" line instead.
bool EndsFoldersPart(const std::string& line) {
  return IsTotalsLine(line) && (Contains(line, "map(pen)") || Contains(line, "File(s)"));
}

// The batch of the two dir lines, both into the merge file, and its run.
void RunTwoDirs(const std::string& first, const std::string& second) {
  std::string folder = " \"" + state.currentPath + "\" ";
  TextFile* batch = OpenTextWrite(SlotFilePath(LISTING_BATCH_TAIL));
  if (batch) {
    WriteTextLine(batch, "@echo off");
    WriteTextLine(batch, first + folder + "> " + SlotFileInCommand(FOLDERS_FIRST_TAIL));
    WriteTextLine(batch, second + folder + ">> " + SlotFileInCommand(FOLDERS_FIRST_TAIL));
    CloseText(batch);
  }
  // A folder without files (or a root without folders) makes dir say so on
  // the screen. The header is already drawn; the window's first row, in the
  // half being drawn, is drawn again right after and takes the message.
  MoveCursor(2, state.splitScreen == 1 ? HalfOffset(state.halfColumnOffset) + 1 : 1);
  RunCommand("cmd /c " + SlotFileInCommand(LISTING_BATCH_TAIL));
}

void Write(TextFile* out, const std::string& line) {
  if (out) WriteTextLine(out, line);
}

bool Read(TextFile* in, std::string& line) { return in && ReadTextLine(in, line); }

}  // namespace

void SortPrompt() {
  SetColors(11, 5);
  MoveCursor(1, 1);
  PutText(SORT_PROMPT);
  KeyCode key = WaitKey();
  bool descending = key == "-";
  if (descending) key = WaitKey();
  if (key.size() == 1) {
    char letter = Upper(key[0]);
    if (letter == 'Q') state.hexOffsets = 1 - state.hexOffsets;
    for (const SortChoice& choice : SORT_CHOICES) {
      if (choice.letter == letter) state.sortOption = descending ? choice.descending : choice.ascending;
    }
  }
  state.currentKey = "";
}

void WriteFoldersFirstListing() {
  if (state.sortOption == "/o-g") {
    ProduceFoldersLast();
  } else {
    ProduceFoldersFirst();
  }
}

void ProduceFoldersFirst() {
  RunTwoDirs("dir " + ListedAttributes("d"), "dir " + ListedAttributes("-d"));
  TextFile* in = OpenTextRead(SlotFilePath(FOLDERS_FIRST_TAIL));
  TextFile* out = OpenTextWrite(SlotFilePath(RAW_LISTING_TAIL));
  // The folders' listing up to its folder-count line; its own file count
  // (zero files) is kept aside for a file listing that brings none. In
  // English that count is the line the folders' part ends at.
  std::string line, folderCount, zeroFiles;
  bool foldersEnded = false;
  while (Read(in, line)) {
    if (EndsFoldersPart(line)) {
      folderCount = line;
      foldersEnded = true;
      if (IsFileCountLine(line)) zeroFiles = line;
      break;
    }
    if (IsFileCountLine(line)) {
      zeroFiles = line;
    } else {
      Write(out, line);
    }
  }
  if (foldersEnded) {
    std::string fileCount;
    while (Read(in, line)) {
      if (IsFileCountLine(line)) {
        fileCount = line;
        break;
      }
      if (!line.empty() && line[0] != ' ') Write(out, line);
    }
    Write(out, fileCount.empty() ? zeroFiles : fileCount);
    Write(out, folderCount);
  }
  if (in) CloseText(in);
  if (out) CloseText(out);
}

void ProduceFoldersLast() {
  RunTwoDirs("dir/o-n " + ListedAttributes("-d"), "dir/o-n " + ListedAttributes("d"));
  TextFile* in = OpenTextRead(SlotFilePath(FOLDERS_FIRST_TAIL));
  TextFile* out = OpenTextWrite(SlotFilePath(RAW_LISTING_TAIL));
  // Five header lines come before the first entry. When the sixth line
  // already begins with a blank, the file listing had no entry and this is
  // the folders' listing, which is then the whole result.
  std::vector<std::string> head;
  std::string line;
  while (head.size() < 6 && Read(in, line)) head.push_back(line);
  if (head.size() == 6 && !head[5].empty() && head[5][0] == ' ') {
    Write(out, head[5]);
    while (Read(in, line)) Write(out, line);
  } else {
    // The files' listing up to its file-count line, which stands in for the
    // folders' own (zero files) further on.
    std::string fileCount;
    std::size_t next = 0;
    bool counted = false;
    while (next < head.size() || Read(in, line)) {
      if (next < head.size()) line = head[next++];
      if (IsFileCountLine(line)) {
        fileCount = line;
        counted = true;
        break;
      }
      Write(out, line);
    }
    // Past the files' free-space line and the folders' header; a root
    // without folders has no folder entries, and then the files' own
    // free-space line ends the result.
    std::string filesFreeLine;
    bool foldersCame = false;
    while (counted && Read(in, line)) {
      if (!line.empty() && line[0] != ' ') {
        foldersCame = true;
        break;
      }
      if (IsTotalsLine(line)) filesFreeLine = line;
    }
    if (foldersCame) {
      // One line behind, so that the last line (the free space) is written as it is.
      std::string pending = line;
      while (Read(in, line)) {
        Write(out, IsFileCountLine(pending) ? fileCount : pending);
        pending = line;
      }
      Write(out, pending);
    } else if (counted) {
      Write(out, fileCount);
      if (!filesFreeLine.empty()) Write(out, filesFreeLine);
    }
  }
  if (in) CloseText(in);
  if (out) CloseText(out);
}
