#include "extras/extras.h"

void ChangeAttributes() {}
