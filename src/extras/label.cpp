#include "extras/extras.h"

void VolumeLabelCommand() {}
