// Attributes, the volume label, the helper-program settings dialog, the
// editors and archive listing. Each is one command routine called from the
// main loop's key dispatch; each acting on the entry under the cursor does
// nothing while state.currentLine names none.
//
//     ChangeAttributes();       // 'a'
//     TextEditorCommand();      // 't' on a file
//     ArchiveCommand();         // 'u': a listing queued for the viewer, or the entry started
//     RemoveStartCopy();        // at the end: the copy 'u' started from goes
#pragma once

void ChangeAttributes();
void VolumeLabelCommand();
void HelperSettingsDialog();
void TextEditorCommand();
void HexEditorCommand();
void SecondTextEditorCommand();
void ArchiveCommand();
// Removes the copy the last 'u' started from, when it is still the file the
// copy made; the next 'u' and the program's end call it.
void RemoveStartCopy();
