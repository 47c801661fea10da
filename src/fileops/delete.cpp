#include "fileops/fileops.h"

void DeleteCommand() {}
