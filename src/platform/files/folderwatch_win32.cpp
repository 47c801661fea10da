// The folder watch on Windows, until it is built over ReadDirectoryChangesW:
// no folder is watched, so the panel lists the folders it shows on every
// pass and on the timer while it waits for a key, as it lists a folder on a
// file system whose changes it cannot see.
#include "platform/files/folderwatch.h"

void WatchFolder(int, const std::string&) {}

bool FolderUnchanged(int) { return false; }

bool FolderEntriesUnchanged(int) { return false; }

void StopWatching(int) {}

bool FolderLinksDue() { return false; }

void WatchFoldersLinks() {}

bool TakeWrittenEntries(int, std::vector<std::string>& names) {
  names.clear();
  return false;
}

void WatchListingFile(int, const std::string&) {}

bool ListingFileUnchanged(int) { return false; }

void NoteWatchEvents(const char*, std::size_t) {}

int FolderWatchDescriptor() { return -1; }

bool FolderWatchedInFull(int) { return false; }

bool FolderChangeReported(int) { return false; }

void ExpectWatchEvents() {}

void SetFolderWatching(bool) {}
