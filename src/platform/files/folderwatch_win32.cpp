// The folder watch on Windows, until it is built over ReadDirectoryChangesW:
// no folder is watched, so the panel lists the folders it shows on every
// pass and on the timer while it waits for a key, as it lists a folder on a
// file system whose changes it cannot see.
#include "platform/files/folderwatch.h"

void WatchFolder(int, const std::string&) {}

bool FolderUnchanged(int) { return false; }

bool FolderEntriesUnchanged(int) { return false; }

void StopWatching(int) {}

void WatchListingFiles(const std::string&, const std::string&) {}

bool ListingFilesUnchanged() { return false; }

void NoteWatchEvents(const char*, std::size_t) {}

int FolderWatchDescriptor() { return -1; }

bool FolderWatchedInFull(int) { return false; }

bool FolderChangeReported(int) { return false; }

void ExpectWatchEvents() {}

void SetFolderWatching(bool) {}
