// Sorting the panel: the 's' prompt sets state.sortOption, and the
// folders-first and folders-last orders ("/og", "/o-g") are listed by
// merging two dir outputs into the raw listing file.
//
//     SortPrompt();                 // 's' in the panel
//     WriteFoldersFirstListing();   // called by ProduceListing for "/og", "/o-g"
#pragma once

void SortPrompt();
void WriteFoldersFirstListing();
