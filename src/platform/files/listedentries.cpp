// The entries dir listed, kept for the panel, and how identities compare:
// the same on every system (dir fills the collection as it lists).
#include "platform/files/listedentries.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "platform/files/paths.h"

ListedCollection listedCollection;

void StartCollectingListedEntries() {
  listedCollection.entries = ListedEntries();
  listedCollection.on = true;
}

ListedEntries TakeListedEntries(std::string& folder) {
  listedCollection.on = false;
  folder.swap(listedCollection.folder);
  listedCollection.folder.clear();
  ListedEntries taken;
  std::swap(taken, listedCollection.entries);
  return taken;
}

const char* ListedEntries::Stored(std::size_t i) const {
  const char* shown = Shown(i);
  const char* stored = shown + std::strlen(shown) + 1;
  return *stored ? stored : shown;
}

FileIdentity ListedEntries::Identity(std::size_t i) const {
  const ListedFacts& one = facts[i];
  FileIdentity identity;
  if (one.inode == 0) return identity;
  identity.device = devices[one.device];
  identity.inode = one.inode;
  identity.birth = one.birth;
  return identity;
}

int ListedEntries::Attributes(std::size_t i) const {
  return (facts[i].flags & LISTED_KNOWN) ? facts[i].attributes : -1;
}

std::uint16_t ListedEntries::DeviceIndex(std::uint64_t device) {
  for (std::size_t i = 0; i < devices.size(); ++i) {
    if (devices[i] == device) return static_cast<std::uint16_t>(i);
  }
  // A folder with more mounts in it than the table can tell apart lists
  // the rest under the last one.
  if (devices.size() > UINT16_MAX) return UINT16_MAX;
  devices.push_back(device);
  return static_cast<std::uint16_t>(devices.size() - 1);
}

void ListedEntries::Add(const std::string& shown, const std::string& stored, const FileIdentity& identity,
                        int attributes, bool lettersRead) {
  ListedFacts one = {};
  one.name = static_cast<std::uint32_t>(names.size());
  names.append(shown).push_back('\0');
  if (stored != shown) names.append(stored);
  names.push_back('\0');
  if (identity.inode != 0) {
    one.inode = identity.inode;
    one.birth = identity.birth;
    one.device = DeviceIndex(identity.device);
  }
  if (attributes >= 0) {
    one.attributes = static_cast<std::uint8_t>(attributes);
    one.flags = LISTED_KNOWN | (lettersRead ? LISTED_LETTERS_READ : 0);
  }
  facts.push_back(one);
}

void ReadListedLetters(const std::string& folder, ListedEntries& entries, std::size_t i) {
  ListedFacts& one = entries.facts[i];
  if (!(one.flags & LISTED_KNOWN) || (one.flags & LISTED_LETTERS_READ)) return;
  one.flags |= LISTED_LETTERS_READ;
  bool folderEntry = (one.attributes & ATTR_FOLDER) != 0;
  one.attributes = static_cast<std::uint8_t>(
      one.attributes | StoredAttributes(JoinSystemPath(folder, entries.Stored(i)), folderEntry ? 0 : ATTR_ARCHIVE));
}

bool SameIdentity(const FileIdentity& a, const FileIdentity& b) {
  return a.inode != 0 && a.device == b.device && a.inode == b.inode &&
         (a.birth == 0 || b.birth == 0 || a.birth == b.birth);
}

bool SameIdentityChangedOrNot(const FileIdentity& a, const FileIdentity& b) {
  return a.inode != 0 && a.device == b.device && a.inode == b.inode &&
         (a.birth <= 0 || b.birth <= 0 || a.birth == b.birth);
}

