#include "fileops/fileops.h"

void MoveCommand() {}

void PasteMove() {}
