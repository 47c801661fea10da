// Sorting the panel: the 's' prompt sets state.sortOption, and the
// folders-first and folders-last orders ("/og", "/o-g") are listed by
// running dir once for the folders and once for the files and merging the
// two outputs into the raw listing file, which then reads like one dir
// output: entry lines, then the file-count line and the free-space line.
//
//     SortPrompt();                 // 's' in the panel
//     WriteFoldersFirstListing();   // called by ProduceListing for "/og", "/o-g"
//
// Both merges stop at the end of the two outputs: when a totals line they
// wait for never comes (a dir that failed, another language), the raw
// listing holds what came, and the footer falls back as for any listing
// without totals.
#pragma once

void SortPrompt();
// ProduceFoldersFirst for "/og", ProduceFoldersLast for "/o-g".
void WriteFoldersFirstListing();
// The folders' listing, then the files', each as dir lists without a sort switch.
void ProduceFoldersFirst();
// The files, then the folders, each in descending name order.
void ProduceFoldersLast();
