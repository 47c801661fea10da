// Watches on the folders the panel shows, so that a pass of the main loop
// may keep the listing it made while nothing in the folder changed. One
// slot per half of the screen; a slot watches one folder for entries made,
// removed, renamed, written or changed in their attributes, and the files
// its symbolic links lead to.
//
//     WatchFolder(0, "C:\\work\\");   // just before listing the folder
//     ...list it...
//     if (FolderUnchanged(0)) ...     // a later pass: the listing still holds
//     StopWatching(1);                // the other half is gone
//
// The folders above the watched one are watched too, for the names that
// lead to it, and the mount table for mounts: while nothing is reported
// there the folder's path still leads to the folder watched, and a pass
// looks nothing up (a path through a symbolic link is looked up each time).
//
// A folder whose changes cannot all be seen is never unchanged, so the
// panel lists it on every pass: a network or FUSE file system, /proc and the
// like (told by the file system's type), or a watch the system's limits
// refuse. ZAVRO_WATCH=untrusted makes every folder such a folder (to try
// that path on any file system).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

inline constexpr int WATCH_SLOTS = 2;

// Starts watching the folder at path in slot (0 or 1), dropping what the
// slot watched before; changes from now on count.
void WatchFolder(int slot, const std::string& path);
// True when the slot's folder is watched in full and nothing changed in it
// since WatchFolder.
bool FolderUnchanged(int slot);
// True when the slot's folder is watched in full and holds the same entries
// as at WatchFolder: nothing made, removed or renamed, the folder itself and
// its path unchanged; entries may have been written to or changed in their
// attributes (their sizes, dates and flags may differ).
bool FolderEntriesUnchanged(int slot);
// The slot's folder and its listing file are no longer watched.
void StopWatching(int slot);
// The files the symbolic links of the folders just watched lead to are
// watched from here on: WatchFolder leaves that (a read of the whole
// folder) for after the panel is drawn and the keys typed on it are served;
// until then a slot counts as watched in full. A link's file changed since
// WatchFolder counts as written to. A folder of up to a few thousand
// entries that did not change just before WatchFolder is itself watched
// only here too (the kernel walks a folder's entries to watch it), or at
// the first look at its slot when that comes first; what changed in it
// since WatchFolder is then found by looking at it and at each entry, and
// counts as the watch would have reported it.
//
//     WatchFolder(0, "C:\\work\\");   // ...list it, draw the panel...
//     if (FolderLinksDue()) { FlushScreen(); WatchFoldersLinks(); }
bool FolderLinksDue();
void WatchFoldersLinks();

// When every change in the slot's folder since WatchFolder (or the last
// take) was a write or an attribute change of entries the watch can name:
// their names in the folder (as stored, not as shown), and the folder
// counts as unchanged again from here on. False when anything else came,
// when nothing came, or when the names are not all known; then only a new
// listing shows the changes.
//
//     std::vector<std::string> names;
//     if (TakeWrittenEntries(0, names)) ...read those entries again...
bool TakeWrittenEntries(int slot, std::vector<std::string>& names);

// The listing file a half's listing was just written to (slot 0 or 1, as
// the half's folder): from now on any change to it (written, truncated,
// removed, renamed) is noted, so that a pass need not look at it to know it
// still holds the listing. False from ListingFileUnchanged when it could
// not be watched, when watching is off, or when a change came.
//
//     WatchListingFile(0, listingPath);   // after writing it
//     if (ListingFileUnchanged(0) && FolderUnchanged(0)) ...keep the listing...
void WatchListingFile(int slot, const std::string& path);
bool ListingFileUnchanged(int slot);

// The bytes of one read of the watch instance, whole inotify records: each
// marks the slots that hold its watch as changed, and a lost-events notice
// marks both. A record the bytes cut off ends them. A routine of its own so
// that any bytes can be tried on it.
void NoteWatchEvents(const char* bytes, std::size_t count);

// For the wait for a key. The descriptor to wait on for events (-1 when
// there is none); whether the slot's folder is watched in full (else only
// listing it again shows its changes); and whether an event came for a slot
// watched in full since WatchFolder (reads what the descriptor holds).
//
//     WaitKeyOrMouseFor(-1, FolderWatchDescriptor());
//     if (FolderChangeReported(0)) ...list and draw it again...
int FolderWatchDescriptor();
bool FolderWatchedInFull(int slot);
bool FolderChangeReported(int slot);

// The watch is read at most once between two keys: the looks of one pass
// (the wait, whether the listing still holds) share what one read noted.
// A key handed out, or a wait that ended without one, makes the next look
// read again; so does starting a watch.
//
//     KeyCode key = WaitKeyOrMouseFor(...);
//     ExpectWatchEvents();
//     if (FolderChangeReported(0)) ...
void ExpectWatchEvents();

// Seconds between listings of a folder not watched in full while the panel
// waits for a key: ZAVRO_RELIST, 3 when unset or not a number, 0 for never.
int RelistSeconds();

// With watching off (tests and benchmarks of the other path) no folder is
// ever unchanged.
void SetFolderWatching(bool on);
