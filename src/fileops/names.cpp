#include "fileops/fileops.h"

void RenameCommand() {}

void MakeFolderCommand() {}

void MakeFileCommand() {}
