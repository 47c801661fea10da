#include "extras/extras.h"

void HelperSettingsDialog() {}
