// Internal to dir: one folder's entries read in bulk, the names first and
// then each entry's facts, so that dir can put the names in order before
// any entry is examined and print each line as its entry comes. On Linux
// the names come from readdir and the facts from fstatat (statx while the
// panel collects), by two threads for a large folder; on Windows names and
// facts come together from the folder's FileIdBothDirectoryInfo in 64 KB
// batches. Paths are system paths.
//
//     ListingFolder folder;
//     ListingFacts self;
//     if (OpenListingFolder("/data/Foto", folder) && ListingSelf(folder, self) && OpenListingNames(folder)) {
//       ListingNames names;
//       ReadListingNames(folder, nullptr, [&](const char* raw, unsigned char kind) { ...AddName... });
//       for (std::size_t i = 0; i < names.starts.size(); ++i) ExamineListedName(folder, names, i, true, facts);
//       DoneExamining(folder);
//     }
//     CloseListingFolder(folder);
#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

// The names of a folder in one block of text: per name the shown name and
// the name as stored when it differs, each ending in a zero byte; and per
// name its place in the text, with flags in the place's top bits (a byte of
// flags beside each name took a million bytes at a million names). The
// unsorted order and the order by name come from sorting the places alone,
// so that a folder of 100,000 entries is listed without a record per entry
// in memory.
struct ListingNames {
  std::string text;
  std::vector<std::uint32_t> starts;
};

// The bits of a place: where its shown name starts, and the flags.
constexpr std::uint32_t NAME_PLACE = (std::uint32_t{1} << 29) - 1;
constexpr std::uint32_t NAME_STORED_APART = std::uint32_t{1} << 31;  // the stored name follows the shown one
// One folder's names take at most this much text, so that two runs of dir
// in one listing still have places below NAME_PLACE.
constexpr std::size_t NAMES_TEXT_LIMIT = std::size_t{1} << 28;

inline const char* ShownAt(const std::string& text, std::uint32_t start) { return text.data() + (start & NAME_PLACE); }
inline const char* StoredAt(const std::string& text, std::uint32_t start) {
  const char* shown = ShownAt(text, start);
  if (!(start & NAME_STORED_APART)) return shown;
  const char* stored = shown;
  while (*stored) ++stored;
  return stored + 1;
}

// What the folder's list says an entry is, before it is examined.
constexpr unsigned char NAME_SAYS_DIR = 2;   // a folder
constexpr unsigned char NAME_SAYS_FILE = 4;  // a regular file

// What dir uses of an entry.
struct ListingFacts {
  std::int64_t size = 0;
  std::int64_t mtime = 0;    // seconds since 1970
  std::int64_t birth = 0;    // its identity time (FileIdentity's birth) while the panel collects, else 0
  std::uint64_t device = 0;  // the entry itself, a link not followed; inode 0 when
  std::uint64_t inode = 0;   // it could not be examined
  std::uint32_t links = 0;   // its number of names
  bool folder = false;       // a real folder; a link to one only once followed
  bool link = false;         // a link or another reparse point, not followed
  bool writable = false;     // the owner may write it
  int attributes = -1;       // the system's own H, S, A bits where it keeps them (Windows), else -1
};

// One folder open for listing.
struct ListingFolder {
  int fd = -1;                  // POSIX: the folder's descriptor, held until the folder is closed
  void* stream = nullptr;       // POSIX: the names' stream (a DIR over a duplicate)
  void* handle = nullptr;       // Win32: the folder's handle
  std::string path;             // its system path
  bool sharedExamining = true;  // a large folder may be examined by two threads
  bool examineAhead = false;    // POSIX: the names are examined a piece ahead
  void* examined = nullptr;     // POSIX: that piece
  std::size_t examinedFrom = 0;
  // Win32: the facts that came with the names, by where each name starts
  // in the names' text.
  std::vector<ListingFacts> facts;
  std::vector<std::uint32_t> factsAt;
};

// Opens the folder at a system path (a link to a folder leads there);
// false with errno set.
bool OpenListingFolder(const std::string& path, ListingFolder& folder);
// Opens the folder name inside parent without following a link.
bool OpenListingChild(const ListingFolder& parent, const std::string& name, ListingFolder& child);
// The folder's own facts, and those of the folder holding it.
bool ListingSelf(const ListingFolder& folder, ListingFacts& self);
bool ListingParent(const ListingFolder& folder, ListingFacts& parent);
// Starts reading the names; false with errno set.
bool OpenListingNames(ListingFolder& folder);
// Calls take for each name of the folder ("." and ".." left out), or for
// exactName alone when it is given and there; take answers where it put
// the name in the names' text, or -1 when it left the name out. Returns 0,
// or the errno of a folder that could not be read to its end.
int ReadListingNames(ListingFolder& folder, const std::string* exactName,
                     const std::function<std::int64_t(const char* raw, unsigned char says)>& take);
// The facts of names.starts[i], a link not followed; 0 or the errno of an
// entry that could not be examined (ENOENT: gone since the names were read).
int ExamineListedName(ListingFolder& folder, const ListingNames& names, std::size_t i, ListingFacts& facts);
// The facts of what the link raw leads to; false when it leads nowhere.
bool FollowListedLink(const ListingFolder& folder, const char* raw, ListingFacts& facts);
// What goes before an entry's name for StoredAttributes: through the
// folder's handle, or nothing in the folder the process stands in when
// current (it is then found without walking the whole path again).
std::string ListingAttributePrefix(const ListingFolder& folder, const ListingFacts& self, bool current);
// The names' stream and the examined facts are given back; the folder
// stays open for its subfolders.
void DoneExamining(ListingFolder& folder);
void CloseListingFolder(ListingFolder& folder);
// The local date and time of a moment in seconds since 1970.
void LocalTimeOf(std::int64_t seconds, struct tm& local);
