// The entries dir listed, kept for the panel, and how identities compare:
// the same on every system (dir fills the collection as it lists).
#include "platform/files/listedentries.h"

#include <cstdint>
#include <string>
#include <utility>

#include "platform/files/paths.h"

// Packs what a listing saw of each entry into small records and unpacks them on request. Starting
// empties the shared collection's entries and turns it on; taking turns it off and moves entries
// and folder out. Add appends to names, nameAt and facts together, so one index serves all three.
// PutIdentity splits an identity between the record and the groups table, and Identity joins the
// halves again.
ListedCollection listedCollection;

void StartCollectingListedEntries() {
  listedCollection.entries = ListedEntries();
  listedCollection.on = true;
}

ListedEntries TakeListedEntries(std::string& folder) {
  listedCollection.on = false;
  folder.swap(listedCollection.folder);
  // The swap left the caller's old text here.
  listedCollection.folder.clear();
  ListedEntries taken;
  std::swap(taken, listedCollection.entries);
  return taken;
}

const char* ListedEntries::Stored(std::size_t i) const { return StoredAt(names, nameAt[i]); }

FileIdentity ListedEntries::Identity(std::size_t i) const {
  const ListedFacts& one = facts[i];
  // Tested before the group, since a wide entry carries NO_GROUP too and would otherwise come back
  // as unknown.
  if (one.flags & LISTED_WIDE) return wide[one.inode];
  FileIdentity identity;
  if (one.group == NO_GROUP) return identity;
  const IdentityGroup& group = groups[one.group];
  identity.device = group.device;
  identity.inode = std::uint64_t{group.inodeHigh} << 32 | one.inode;
  identity.birth = static_cast<std::int64_t>(std::uint64_t{one.birth[1]} << 32 | one.birth[0]);
  return identity;
}

int ListedEntries::Attributes(std::size_t i) const {
  return (facts[i].flags & LISTED_KNOWN) ? facts[i].attributes : -1;
}

void ListedEntries::PutIdentity(ListedFacts& one, const FileIdentity& identity) {
  one.flags = static_cast<std::uint8_t>(one.flags & ~LISTED_WIDE);
  one.group = NO_GROUP;
  one.inode = 0;
  one.birth[0] = one.birth[1] = 0;
  if (identity.inode == 0) return;
  // Inode 0x500000007 gives high half 5 in the key and leaves 7 for the record.
  std::pair<std::uint64_t, std::uint32_t> key = {identity.device, static_cast<std::uint32_t>(identity.inode >> 32)};
  auto found = groupOf.find(key);
  // Indexes stop at 65534, because 65535 is NO_GROUP; past that a new pair goes to wide, while
  // pairs already in the table are still found.
  if (found == groupOf.end() && groups.size() < NO_GROUP) {
    found = groupOf.emplace(key, static_cast<std::uint16_t>(groups.size())).first;
    groups.push_back({key.first, key.second});
  }
  if (found == groupOf.end()) {
    one.flags |= LISTED_WIDE;
    one.inode = static_cast<std::uint32_t>(wide.size());
    wide.push_back(identity);
    return;
  }
  std::uint64_t birth = static_cast<std::uint64_t>(identity.birth);
  one.group = found->second;
  one.inode = static_cast<std::uint32_t>(identity.inode);
  one.birth[0] = static_cast<std::uint32_t>(birth);
  one.birth[1] = static_cast<std::uint32_t>(birth >> 32);
}

void ListedEntries::Add(const std::string& shown, const std::string& stored, const FileIdentity& identity,
                        int attributes, bool lettersRead) {
  ListedFacts one = {};
  bool apart = stored != shown;
  // The place is taken before the appends grow the pool, and shares its 32 bits with the mark for
  // a second name.
  nameAt.push_back(static_cast<std::uint32_t>(names.size()) | (apart ? NAME_STORED_APART : 0));
  names.append(shown).push_back('\0');
  if (apart) names.append(stored).push_back('\0');
  PutIdentity(one, identity);
  if (attributes >= 0) {
    one.attributes = static_cast<std::uint8_t>(attributes);
    one.flags |= LISTED_KNOWN | (lettersRead ? LISTED_LETTERS_READ : 0);
  }
  facts.push_back(one);
}

void ReadListedLetters(const std::string& folder, ListedEntries& entries, std::size_t i) {
  ListedFacts& one = entries.facts[i];
  if (!(one.flags & LISTED_KNOWN) || (one.flags & LISTED_LETTERS_READ)) return;
  // Set before the read, so that an entry is asked for once, whatever comes back.
  one.flags |= LISTED_LETTERS_READ;
  bool folderEntry = (one.attributes & ATTR_FOLDER) != 0;
  one.attributes = static_cast<std::uint8_t>(
      one.attributes | StoredAttributes(JoinSystemPath(folder, entries.Stored(i)), folderEntry ? 0 : ATTR_ARCHIVE));
}

bool SameIdentity(const FileIdentity& a, const FileIdentity& b) {
  // Testing a alone is enough, as equal inodes make b's non-zero too.
  return a.inode != 0 && a.device == b.device && a.inode == b.inode &&
         (a.birth == 0 || b.birth == 0 || a.birth == b.birth);
}

bool SameIdentityChangedOrNot(const FileIdentity& a, const FileIdentity& b) {
  // On POSIX a negative birth is IdentityTime's folded status-change time: births -5 and -9 match
  // here but not in SameIdentity.
  return a.inode != 0 && a.device == b.device && a.inode == b.inode &&
         (a.birth <= 0 || b.birth <= 0 || a.birth == b.birth);
}

