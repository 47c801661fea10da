#include "panel/sort.h"

void SortPrompt() {}

void WriteFoldersFirstListing() {}
