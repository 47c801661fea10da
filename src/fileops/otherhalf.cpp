#include "fileops/fileops.h"

void CopyToOtherHalf() {}
