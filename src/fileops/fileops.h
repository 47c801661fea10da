// File operations on the entry under the cursor or the selection: copy and
// move through the clipboard and paste, delete, rename, make a folder or an
// empty file, copy to the other half of a split screen. Each is one command
// routine called from the main loop's key dispatch. The program does no file
// work of its own beyond removing a file, renaming one and making an empty
// one: every copy, move and folder is a command line for the interpreter.
//
//     CopyCommand();    // 'k' "1": state.clipboard = "C:\Data\verslag.txt"
//     ...the user walks to D:\Werk...
//     PasteCopy();      // 'p' with state.clipboardMode 0: D:\Werk\verslag.txt
//
// The clipboard holds one entry, or a list of entries each followed by
// CLIPBOARD_SEPARATOR. An entry is a full path; a folder's has "<DIR>" in
// front ("<DIR>C:\Data\Foto"). Opening the copy dialog sets clipboardMode
// to 0 and the move dialog to 1, whatever is chosen in it, so 'p' then
// pastes by the dialog opened last.
#pragma once

#include <string>

inline constexpr char CLIPBOARD_SEPARATOR = '\x01';
inline constexpr const char* COPY_MARK = "(Kopie)";
inline constexpr const char* FOLDER_PREFIX = "<DIR>";
inline constexpr int RENAME_FIELD_WIDTH = 66;

void CopyCommand();
void PasteCopy();
void MoveCommand();
void PasteMove();
void DeleteCommand();
void RenameCommand();
void MakeFolderCommand();
void MakeFileCommand();
void CopyToOtherHalf();

// The first set selection flag, -1 when none is: 'k', 'v' and 'd' then act
// on the entry under the cursor, otherwise on the selection.
int FindFirstSelected();
// state.clipboard = the list of the selected entries of state.currentPath,
// in listing order ("." and ".." left out); CollectSelectionMarked gives
// each name the copy mark.
void CollectSelection();
void CollectSelectionMarked();
// COPY_MARK before the name's last ".", or at its end without one:
// verslag.txt gives verslag(Kopie).txt, .profiel gives (Kopie).profiel.
std::string AddCopyMark(const std::string& name);
// Whether a typed destination is an existing folder other than a root
// (its dir listing begins with the entry ".").
bool ProbeFolder(const std::string& destination);
// Whether a typed destination exists, asked of the interpreter's "if exist".
bool ProbeExists(const std::string& destination);
// The small "Bezig" box that stays on screen while a paste runs.
void ShowBusyBox();
// The box of 'm' and 'f' with its prompt; returns the typed answer's first item.
std::string NameBox(const std::string& prompt);
