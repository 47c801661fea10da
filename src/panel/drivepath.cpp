#include "panel/drivepath.h"

void ChangeDrivePath() {}
