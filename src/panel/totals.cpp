#include "panel/totals.h"

void FolderTotals() {}
