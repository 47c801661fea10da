// File operations on the entry under the cursor or the selection: copy and
// move through the clipboard and paste, delete, rename, make a folder or an
// empty file, copy to the other half of a split screen. Each is one command
// routine called from the main loop's key dispatch.
//
//     CopyCommand();    // 'k': fills state.clipboard
//     PasteCopy();      // 'p' with state.clipboardMode 0
#pragma once

void CopyCommand();
void PasteCopy();
void MoveCommand();
void PasteMove();
void DeleteCommand();
void RenameCommand();
void MakeFolderCommand();
void MakeFileCommand();
void CopyToOtherHalf();
