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
//     ListedEntries seen = TakeListedEntries(folder);
//     ReadListedLetters(folder, seen, 2);
//     if (seen.Attributes(2) & 1) ...read-only...
//     if (SameIdentity(seen.Identity(2), now)) ...still the entry listed...
//
// A folder of a million entries keeps a million of them, so each is one
// record of 16 bytes in one array, made in dir at its final size and moved,
// never copied, to the listing; the names stand in one pool, which is the
// text dir read the folder's names into, and where each entry's name starts
// is the array dir sorted the names in, kept. An identity is kept whole: the
// device and the high half of the inode number, which nearly all entries
// of a folder share, stand once in a table of groups, and an entry whose
// group the table cannot take keeps its identity in a list of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/folderlisting.h"

// One entry's facts. A FileIdentity field more (a status-change time, say)
// comes here as a field of its own, and into Identity and PutIdentity.
struct ListedFacts {
  std::uint32_t inode;       // low half of the inode number; with LISTED_WIDE the identity's place in wide
  std::uint32_t birth[2];    // FileIdentity's birth, low half first (halves keep the record at 16 bytes)
  std::uint16_t group;       // device and inode's high half, by index in groups; NO_GROUP when its identity is unknown
  std::uint8_t attributes;   // the Windows bits as FindEntryAttributes gives them
  std::uint8_t flags;        // LISTED_KNOWN, LISTED_LETTERS_READ, LISTED_WIDE
};

static_assert(sizeof(ListedFacts) == 16, "a million entries keep a million records");

constexpr std::uint8_t LISTED_KNOWN = 1;         // attributes holds the entry's bits (else they are unknown)
constexpr std::uint8_t LISTED_LETTERS_READ = 2;  // they hold its stored A, S and H letters too
constexpr std::uint8_t LISTED_WIDE = 4;          // its identity stands in wide
constexpr std::uint16_t NO_GROUP = UINT16_MAX;

// What the entries of one group share.
struct IdentityGroup {
  std::uint64_t device;
  std::uint32_t inodeHigh;
};

struct ListedEntries {
  // Per entry, as dir read them (ListingNames), its shown name (code page
  // 850) and the name as stored when it differs, each ending in a zero
  // byte. Other text may stand between them.
  std::string names;
  std::vector<ListedFacts> facts;
  std::vector<std::uint32_t> nameAt;  // per entry its names' place in names, as ListingNames's starts
  std::vector<IdentityGroup> groups;  // nearly always one: the folder's device, inode numbers below 2^32
  std::vector<FileIdentity> wide;     // the identities of entries of groups past the table's size
  // The group of each device and high half in groups, to find it at once.
  std::map<std::pair<std::uint64_t, std::uint32_t>, std::uint16_t> groupOf;

  std::size_t Count() const { return facts.size(); }
  const char* Shown(std::size_t i) const { return names.data() + (nameAt[i] & NAME_PLACE); }
  // The name as stored, for reaching the entry.
  const char* Stored(std::size_t i) const;
  // Zero when unknown.
  FileIdentity Identity(std::size_t i) const;
  // The bits, or -1 when unknown.
  int Attributes(std::size_t i) const;
  // An entry with its names put in the pool; attributes -1 leaves them
  // unknown (and the letters unread), lettersRead says whether the stored
  // letters are among the bits already.
  void Add(const std::string& shown, const std::string& stored, const FileIdentity& identity, int attributes,
           bool lettersRead);
  // Puts identity into one (an entry of this array or one to be added):
  // inode 0 leaves it unknown.
  void PutIdentity(ListedFacts& one, const FileIdentity& identity);
};

// Internal to dir: what it keeps while collecting is on, and the folder
// (its system path) the entries were listed in.
struct ListedCollection {
  bool on = false;
  ListedEntries entries;
  std::string folder;
};
extern ListedCollection listedCollection;

// From now on every entry dir lists is kept, until TakeListedEntries.
void StartCollectingListedEntries();
// What was kept since StartCollectingListedEntries, and the folder listed
// (for ReadListedLetters); collecting stops.
ListedEntries TakeListedEntries(std::string& folder);
// Puts the stored A, S and H letters of entry i of folder into its
// attributes, unless they are there already.
void ReadListedLetters(const std::string& folder, ListedEntries& entries, std::size_t i);
// Whether two identities name the same entry; an unknown one (zero) matches
// none, and birth times (or status-change times) count when both are known.
bool SameIdentity(const FileIdentity& a, const FileIdentity& b);
// The same, but a status-change time standing in for a birth time does not
// count: for a folder held while entries come and go in it.
bool SameIdentityChangedOrNot(const FileIdentity& a, const FileIdentity& b);
