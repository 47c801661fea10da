#include "fileops/fileops.h"

void CopyCommand() {}

void PasteCopy() {}
