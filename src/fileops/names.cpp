// 'r' renames the entry under the cursor in a field of its own; 'm' makes a
// folder through the interpreter's md; 'f' makes an empty file.
#include <cstring>
#include <string>

#include "app/state.h"
#include "console/input.h"
#include "fileops/common.h"
#include "fileops/fileops.h"
#include "panel/drivepath.h"
#include "panel/listing.h"
#include "panel/sameentry.h"
#include "panel/split.h"
#include "platform/interp/command.h"
#include "platform/console/console.h"
#include "platform/files/files.h"
#include "platform/console/textcolumns.h"

namespace {

constexpr int FIELD_ROW = 6;
constexpr int FIELD_COLUMN = 8;  // the field's first character
constexpr int LAST_CURSOR_COLUMN = FIELD_COLUMN + RENAME_FIELD_WIDTH - 1;

// The name being edited. The field shows and edits its first
// RENAME_FIELD_WIDTH characters; a longer name keeps the rest as a tail
// after them, which Ins and Del shift along with the field and Enter keeps.
// Without a tail, what is pushed or typed past the field is dropped.
struct RenameText {
  std::string text;
  bool keepTail = false;
};

// The field holds the name's first RENAME_FIELD_WIDTH columns, filled with
// blanks; a wide character that would stand half outside it is left out.
void BringToField(RenameText& name) {
  if (!name.keepTail) name.text = CutToColumns(name.text, RENAME_FIELD_WIDTH);
  int shown = TextColumns(CutToColumns(name.text, RENAME_FIELD_WIDTH));
  if (shown < RENAME_FIELD_WIDTH && TextColumns(name.text) < RENAME_FIELD_WIDTH) {
    name.text.append(static_cast<std::size_t>(RENAME_FIELD_WIDTH - TextColumns(name.text)), ' ');
  }
}

// The byte of the text at a column offset of the field: the start of the
// character there, or the text's end.
std::size_t ByteAtColumn(const std::string& text, int offset) {
  std::size_t at = 0;
  for (int used = 0; at < text.size(); at = NextCharacter(text, at)) {
    used += ColumnsAt(text, at);
    if (used > offset) break;
  }
  return at;
}

void DrawField(const RenameText& name, int column) {
  PutAt(FIELD_ROW, FIELD_COLUMN, FitToColumns(name.text, RENAME_FIELD_WIDTH), 2);
  // The cursor is the character under it in reverse colours; past the
  // field nothing shows it.
  int offset = column - FIELD_COLUMN;
  std::size_t position = ByteAtColumn(name.text, offset);
  if (offset < RENAME_FIELD_WIDTH && position < name.text.size()) {
    SetColors(2, 15);
    MoveCursor(FIELD_ROW, column);
    PutText(name.text.substr(position, NextCharacter(name.text, position) - position));
  }
}

// One key in the field; the cursor column moves with it, a whole character
// at a time.
void EditName(RenameText& name, const KeyCode& key, bool firstKey, int& column) {
  int offset = column - FIELD_COLUMN;
  std::size_t position = ByteAtColumn(name.text, offset);
  bool inField = offset < RENAME_FIELD_WIDTH && position < name.text.size();
  if (key.size() == 2) {
    if (KeyIs(key, KEY_RIGHT) && column < LAST_CURSOR_COLUMN) column += inField ? ColumnsAt(name.text, position) : 1;
    if (KeyIs(key, KEY_LEFT) && column > FIELD_COLUMN) {
      column = inField || position < name.text.size()
                   ? FIELD_COLUMN + TextColumns(name.text.substr(0, PreviousCharacter(name.text, position)))
                   : column - 1;
    }
    if (KeyIs(key, KEY_INS) && inField) name.text.insert(position, 1, ' ');
    if (KeyIs(key, KEY_DEL) && inField) name.text.erase(position, NextCharacter(name.text, position) - position);
    return;
  }
  // In code page 65001 a character past ASCII comes as its UTF-8 bytes; in
  // 850 one the code page lacks types nothing.
  if (IsCharacterKey(key) && !Utf8Console()) return;
  std::string typed = Utf8Console() && IsCharacterKey(key) ? key.substr(1) : key;
  int width = TextColumns(typed);
  // A wide character never stands half outside the field.
  if (inField && offset + width > RENAME_FIELD_WIDTH) return;
  // The first key typed replaces the whole old name, its tail too; after
  // that typing overwrites.
  if (firstKey) {
    name.text.clear();
    name.keepTail = false;
    BringToField(name);
    position = 0;
  }
  if (inField) name.text.replace(position, NextCharacter(name.text, position) - position, typed);
  column += width;
}

bool IsDeviceName(const std::string& name) {
  std::string upper = name;
  for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return upper == "NUL";
}

// Why a rename (or a new file's name) was refused, in the interpreter's words.
std::string RenameRefusal(const std::string& oldName, const std::string& newName) {
  if (IsDeviceName(oldName)) return "Toegang geweigerd.";
  if (IsDeviceName(newName)) return "De syntaxis van de bestandsnaam, mapnaam of volumenaam is onjuist.";
  for (char c : newName) {
    if (static_cast<unsigned char>(c) < 32 || std::strchr("*?\"<>|:", c)) {
      return "De syntaxis van de bestandsnaam, mapnaam of volumenaam is onjuist.";
    }
  }
  if (FileExists(newName)) return "Kan geen bestand maken dat al bestaat.";
  return "Toegang geweigerd.";
}

std::string WithoutTrailingBlanks(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

void RenameCommand() {
  std::string oldName = EntryName(state.currentLine);
  if (oldName.empty() || oldName == ".." || !CursorEntryUnchanged()) return;
  RenameText name{oldName, TextColumns(oldName) > RENAME_FIELD_WIDTH};
  int column = FIELD_COLUMN;
  DrawBox(5, 7, 6, 70, 2);
  bool firstKeyPending = true;
  KeyCode key;
  for (;;) {
    BringToField(name);
    DrawField(name, column);
    key = WaitKeyOrPaste();
    if (key == KEY_ENTER || key == KEY_ESC) break;
    if (IsPasteKey(key)) {
      // Pasted text is typed, up to the field's end; the bell says that
      // the rest was dropped.
      for (const KeyCode& character : PastedCharacters(key)) {
        std::string typed = IsCharacterKey(character) ? character.substr(1) : character;
        if (column - FIELD_COLUMN + TextColumns(typed) > RENAME_FIELD_WIDTH) {
          PutText("\a");
          break;
        }
        EditName(name, character, firstKeyPending, column);
        BringToField(name);
        firstKeyPending = false;
      }
    } else {
      EditName(name, key, firstKeyPending, column);
    }
    firstKeyPending = false;
  }
  // The old name is taken as listed, so that a name ending in a blank
  // never stands for a neighbour without it; unchanged, it stays as it is.
  std::string newName = WithoutTrailingBlanks(name.text);
  bool refused = false;
  if (key == KEY_ENTER && !newName.empty() && newName != WithoutTrailingBlanks(oldName) &&
      CursorEntryUnchanged()) {
    refused = !RenameFile(oldName, newName);
    if (!refused) FollowNameAtNextListing(newName);
  }
  QueueBothHalves();
  state.currentKey = KeyCode(1, ' ');
  // A rename refused says why until the next key.
  if (refused) SayOnHeader(RenameRefusal(oldName, newName));
}

std::string NameBox(const std::string& prompt) {
  DrawBox(6, 12, 21, 40, 2);
  PutAt(8, 24, prompt, 2);
  SetColors(15, 2);
  MoveCursor(10, 24);
  return InputItem();
}

void MakeFolderCommand() {
  ForgetCommandMessage();
  std::string answer = NameBox("Maak map:");
  state.currentKey = KeyCode(1, ' ');
  QueueBothHalves();  // the box reaches into the other half
  // Only ever in the folder shown: one that is gone makes nothing elsewhere.
  if (!EnterFolderShown()) return;
  // md gives its own message for an empty or refused name.
  RunKeepingMessage("md " + Quoted(answer) + ">nul");
  if (LastCommandReport().firstError.empty()) FollowNameAtNextListing(answer);
  ShowCommandMessage();
}

void MakeFileCommand() {
  std::string answer = NameBox("Maak bestand:");
  state.currentKey = KeyCode(1, ' ');
  QueueBothHalves();  // the box reaches into the other half
  if (answer.empty()) return;
  if (!EnterFolderShown()) return;
  // An existing entry keeps its content; the user is told, as of a name
  // that was refused.
  NewFileResult result = CreateEmptyFile(answer);
  if (result == NEW_FILE_MADE) FollowNameAtNextListing(answer);
  if (result == NEW_FILE_EXISTS) SayOnHeader("Bestand bestaat al.");
  // In md's words for the same cause.
  if (result == NEW_FILE_NO_ROOM) SayOnHeader("Er is niet genoeg ruimte op de schijf.");
  if (result == NEW_FILE_REFUSED) SayOnHeader(RenameRefusal("", answer));
}
