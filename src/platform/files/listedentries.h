// What dir saw of each entry it listed, kept for the panel: the panel lists
// its folder with dir and keeps these facts beside the listing's lines, so
// that drawing a row or acting on an entry never looks its name up again.
// Only a plain listing (not bare, not /s) of the folders dir runs on while
// collecting is on is kept, in the order dir printed the entries ("." and
// ".." included); a listing in two runs (folders first) keeps both. The
// A, S and H letters a file system stores beside an entry cost a call per
// entry, so they are read only for an entry that needs them (a row drawn),
// once.
//
//     StartCollectingListedEntries();
//     RunCommand("dir /a \"C:\\Werk\\\" > %temp%\\raw.bin");
//     std::string folder;
//     std::vector<ListedEntry> seen = TakeListedEntries(folder);
//     ReadListedLetters(folder, seen[2]);
//     if (seen[2].attributes & 1) ...read-only...
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/files.h"

struct ListedEntry {
  std::string shown;        // the name as dir printed it (code page 850)
  std::string storedName;   // the name as stored when it is not the shown one, else ""
  int attributes = -1;      // the Windows bits as FindEntryAttributes gives them; -1 when unknown
  bool lettersRead = true;  // false until attributes holds the stored A, S and H letters too
  FileIdentity identity;    // the entry itself (a link, not what it leads to); zero when unknown
};

// From now on every entry dir lists is kept, until TakeListedEntries.
void StartCollectingListedEntries();
// What was kept since StartCollectingListedEntries, and the folder listed
// (for ReadListedLetters); collecting stops.
std::vector<ListedEntry> TakeListedEntries(std::string& folder);
// Puts the stored A, S and H letters of an entry of folder into its
// attributes, unless they are there already.
void ReadListedLetters(const std::string& folder, ListedEntry& entry);
// Whether two identities name the same entry; an unknown one (zero) matches
// none, and birth times (or status-change times) count when both are known.
bool SameIdentity(const FileIdentity& a, const FileIdentity& b);
// The same, but a status-change time standing in for a birth time does not
// count: for a folder held while entries come and go in it.
bool SameIdentityChangedOrNot(const FileIdentity& a, const FileIdentity& b);
// A statx time as FileIdentity's birth counts it.
std::int64_t BirthNanoseconds(const struct statx_timestamp& time);
// FileIdentity's birth from what statx gave of name in folder (a descriptor
// or AT_FDCWD; STATX_BTIME and STATX_CTIME asked for): the birth time, or
// where there is none the status-change time and the inode's generation
// number folded into a negative value.
std::int64_t IdentityTime(const struct statx& x, int folder, const char* name);
