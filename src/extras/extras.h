// Attributes, the volume label, the helper-program settings dialog, the
// editors and archive listing. Each is one command routine called from the
// main loop's key dispatch.
//
//     ChangeAttributes();       // 'a'
//     TextEditorCommand();      // 't' on a file
#pragma once

void ChangeAttributes();
void VolumeLabelCommand();
void HelperSettingsDialog();
void TextEditorCommand();
void HexEditorCommand();
void SecondTextEditorCommand();
void ArchiveCommand();
