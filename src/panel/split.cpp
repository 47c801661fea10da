#include "panel/split.h"

void ToggleSplit() {}

void SwitchHalves() {}
