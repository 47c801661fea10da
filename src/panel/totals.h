// The number of files and bytes in the folder under the cursor ('g').
//
//     FolderTotals();   // shows the count over the panel until a key
#pragma once

void FolderTotals();
