// Changing drive and path from a typed entry ('\' in the panel).
//
//     ChangeDrivePath();   // prompts, then sets state.currentPath
#pragma once

void ChangeDrivePath();
