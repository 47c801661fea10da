#include "extras/extras.h"

void TextEditorCommand() {}

void HexEditorCommand() {}

void SecondTextEditorCommand() {}

void ArchiveCommand() {}
