// dir: the listing the panel reads back. A folder's names are read first,
// then each entry's facts (folderlisting.h gives both, on each system its
// own way); the output goes to its redirection in pieces, so that a big
// folder's listing is never held whole. Without a sort switch a folder is
// listed in name order, as an NTFS volume lists it. dir /s goes from folder
// handle to folder handle, into other mounts too, so that a count is whole
// at any depth; an entry that cannot be examined is still listed, and a
// folder that cannot be read is reported and passed. The columns are fixed:
// date 1-10, time 13-17, "<DIR>" 22-26 or the size ending in column 35,
// the name from 37; the totals lines keep their numbers right-aligned far
// enough out that the footer always finds the word and the number apart.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/interp/builtin_support.h"
#include "platform/interp/interp.h"
#include "platform/files/folderlisting.h"
#include "platform/files/listedentries.h"
#include "platform/files/paths.h"
#include "platform/interp/progress.h"
#include "platform/console/textcolumns.h"

namespace {

// Where the numbers of the totals lines end: wide enough for any 64-bit
// figure with its separators, one blank after the longest word.
const int TOTALS_END_COLUMN = 54;

// How much output gathers before it goes to its redirection.
const std::size_t OUTPUT_PIECE = 1 << 16;

struct Entry {
  std::string name;   // as stored
  std::string shown;  // code page 850
  std::int64_t size;
  std::int64_t countedSize;  // what it adds to the bytes of the totals
  std::int64_t mtime;
  std::int64_t order;  // position in the order the entries were examined
  bool folder;         // a link to a folder counts
  bool descend;        // a real folder: dir /s goes in
  bool listed;
  bool writable;       // the owner may write it (or what its link leads to)
  std::uint64_t device; // the entry itself, a link not followed; inode 0 when
  std::uint64_t inode;  // it could not be examined
  int attributes;       // the system's own H, S, A bits where it keeps them, else -1
  std::int64_t birth;  // its identity time (FileIdentity's birth) while the panel collects, else 0
  std::uint32_t nameAt;  // while the panel collects: its names' place (as ListingNames's starts) in the folder's name text
};

struct SortKey {
  char key;
  bool descending;
};

struct Options {
  bool bare = false;
  bool recurse = false;
  bool allAttributes = false;  // "/a": nothing is left out
  int required = 0;            // "/ad", "/ah": these bits must be set
  int excluded = ATTR_HIDDEN | ATTR_SYSTEM;
  std::vector<SortKey> sort;
  char separator = '.';
};

struct Totals {
  std::int64_t files = 0;
  std::int64_t bytes = 0;
  std::int64_t folders = 0;
};

bool BadSwitch(const std::string& item) {
  InterpError(std::string(Say("Ongeldige schakeloptie - \"", "Invalid switch - \"")) + item + "\".");
  return false;
}

bool ParseOptions(const Switches& parsed, Options& options) {
  options.separator = EnglishOutput() ? ',' : '.';
  for (const std::string& item : parsed.switches) {
    if (item == "b") {
      options.bare = true;
    } else if (item == "s") {
      options.recurse = true;
    } else if (item[0] == 'a') {
      options.excluded = 0;
      options.required = 0;
      options.allAttributes = item.size() == 1;
      bool negate = false;
      for (std::size_t i = 1; i < item.size(); ++i) {
        const char* letters = "dhsra";
        const int bits[] = {ATTR_FOLDER, ATTR_HIDDEN, ATTR_SYSTEM, ATTR_READ_ONLY, ATTR_ARCHIVE};
        if (item[i] == '-') {
          negate = true;
          continue;
        }
        // strchr finds the terminator too: a NUL in the line is no letter.
        const char* at = item[i] == '\0' ? nullptr : std::strchr(letters, item[i]);
        if (!at) return BadSwitch(item);
        (negate ? options.excluded : options.required) |= bits[at - letters];
        negate = false;
      }
    } else if (item[0] == 'o') {
      options.sort.clear();
      bool descending = false;
      for (std::size_t i = 1; i < item.size(); ++i) {
        if (item[i] == '-') {
          descending = true;
          continue;
        }
        if (item[i] == '\0' || !std::strchr("nedsg", item[i])) return BadSwitch(item);
        options.sort.push_back({item[i], descending});
        descending = false;
      }
      if (options.sort.empty()) options.sort = {{'g', false}, {'n', false}};
    } else {
      return BadSwitch(item);
    }
  }
  return true;
}


void AppendRightAligned(std::string& out, const std::string& text, std::size_t width) {
  if (text.size() < width) out.append(width - text.size(), ' ');
  out += text;
}

// Local date and time of an entry; the conversion is kept for a quarter of
// an hour, since every time zone's offset changes only on such a boundary
// and a folder's entries often share their minutes.
struct TimeCache {
  std::int64_t block = -1;
  struct tm start;
};

void AppendDateTime(std::string& out, std::int64_t seconds, bool english, TimeCache& cache) {
  std::int64_t block = seconds >= 0 ? seconds / 900 : (seconds - 899) / 900;
  if (block != cache.block) {
    LocalTimeOf(block * 900, cache.start);
    cache.block = block;
  }
  int into = static_cast<int>(seconds - cache.block * 900);
  int minute = cache.start.tm_min + into / 60;
  int hour = cache.start.tm_hour + minute / 60;
  minute %= 60;
  char text[24];
  int day = cache.start.tm_mday, month = cache.start.tm_mon + 1, year = cache.start.tm_year + 1900;
  if (hour >= 24) {
    // A quarter that began at 23:45 ends in the next day.
    struct tm local;
    LocalTimeOf(seconds, local);
    day = local.tm_mday, month = local.tm_mon + 1, year = local.tm_year + 1900, hour = local.tm_hour;
    minute = local.tm_min;
  }
  auto two = [&text](int at, int value) {
    text[at] = static_cast<char>('0' + value / 10 % 10);
    text[at + 1] = static_cast<char>('0' + value % 10);
  };
  std::memcpy(text, "dd-mm-yyyy  hh:mm", 17);
  two(english ? 3 : 0, day);
  two(english ? 0 : 3, month);
  if (english) text[2] = text[5] = '/';
  two(6, year / 100);
  two(8, year);
  two(12, hour);
  two(15, minute);
  out.append(text, 17);
}

int CompareNames(const std::string& a, const std::string& b) {
  const unsigned char* fold = FoldTable();
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = fold[static_cast<unsigned char>(a[i])];
    unsigned char y = fold[static_cast<unsigned char>(b[i])];
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The other flags of a name's place.
constexpr std::uint32_t NAME_MATCHES = std::uint32_t{1} << 29;  // the name matches the pattern (dir /s keeps the others to go into)
constexpr std::uint32_t NAME_IS_DIR = std::uint32_t{1} << 30;   // the folder's list says it is a folder

bool NameHas(const ListingNames& names, std::size_t i, std::uint32_t flag) { return (names.starts[i] & flag) != 0; }

// Puts a name's text in: the shown name and the stored one (none when the
// same); returns its place, with flags.
std::uint32_t NameText(ListingNames& names, const char* stored, const std::string& shown, std::uint32_t flags = 0) {
  bool apart = shown != stored;
  std::uint32_t at = static_cast<std::uint32_t>(names.text.size()) | flags | (apart ? NAME_STORED_APART : 0);
  names.text.append(shown).push_back('\0');
  if (apart) names.text.append(stored).push_back('\0');
  return at;
}

void AddName(ListingNames& names, const char* stored, const std::string& shown, std::uint32_t flags) {
  names.starts.push_back(NameText(names, stored, shown, flags));
}

// Names equal but for case (or shown alike) follow each other by their
// bytes, so the order never depends on how the folder happens to be stored.
// Folding each character at each of the many comparisons took most of the
// sort's time, and a folded copy of the whole text took as much memory as
// the names: each name gets the eight folded bytes after the prefix all the
// names share as a number instead (12 bytes a name with its place, gone
// before any entry is examined), and only names whose numbers are equal are
// compared further.
struct NameKey {
  // Halves of a number whose bytes are the folded ones in their order, so
  // that numbers compare as the bytes do; in halves, so that the key and
  // its place take 12 bytes and not 16.
  std::uint32_t high, low;
  std::uint32_t start;
  std::uint64_t Folded() const { return std::uint64_t{high} << 32 | low; }
};

// The folded bytes from offset on, into a key; a name that ends before
// fills the rest with zero bytes, which sort before every other.
std::uint64_t FoldedKey(const unsigned char* fold, const char* name, std::size_t offset) {
  std::uint64_t key = 0;
  std::size_t i = 0;
  while (i < offset && name[i]) ++i;
  for (int n = 0; n < 8; ++n) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    key = key << 8 | fold[c];
    if (c) ++i;
  }
  return key;
}

void SortNames(ListingNames& names) {
  const std::string& text = names.text;
  const unsigned char* fold = FoldTable();
  if (names.starts.size() < 2) return;
  // The folded prefix every name shares (a run of names like "IMG_0001.JPG"
  // would otherwise fill the keys with what tells none apart).
  const char* first = ShownAt(text, names.starts[0]);
  std::size_t shared = std::strlen(first);
  for (std::uint32_t start : names.starts) {
    const char* name = ShownAt(text, start);
    std::size_t i = 0;
    while (i < shared && name[i] && fold[static_cast<unsigned char>(name[i])] == fold[static_cast<unsigned char>(first[i])]) ++i;
    shared = i;
  }
  std::vector<NameKey> keys;
  keys.reserve(names.starts.size());
  for (std::uint32_t start : names.starts) {
    std::uint64_t folded = FoldedKey(fold, ShownAt(text, start), shared);
    keys.push_back({static_cast<std::uint32_t>(folded >> 32), static_cast<std::uint32_t>(folded), start});
  }
  std::sort(keys.begin(), keys.end(), [&text, fold, shared](const NameKey& a, const NameKey& b) {
    if (a.Folded() != b.Folded()) return a.Folded() < b.Folded();
    const char* shownA = ShownAt(text, a.start);
    const char* shownB = ShownAt(text, b.start);
    int order = 0;
    // Equal keys whose last byte is no end of a name: the rest decides.
    if (a.low & 0xff) {
      const char* x = shownA + shared + 8;
      const char* y = shownB + shared + 8;
      while (*x && fold[static_cast<unsigned char>(*x)] == fold[static_cast<unsigned char>(*y)]) ++x, ++y;
      order = static_cast<int>(fold[static_cast<unsigned char>(*x)]) - static_cast<int>(fold[static_cast<unsigned char>(*y)]);
    }
    if (order == 0) order = std::strcmp(shownA, shownB);
    if (order == 0) order = std::strcmp(StoredAt(text, a.start), StoredAt(text, b.start));
    return order < 0;
  });
  for (std::size_t i = 0; i < keys.size(); ++i) names.starts[i] = keys[i].start;
}

std::string Extension(const Entry& entry) {
  if (entry.shown == "." || entry.shown == "..") return "";
  std::size_t dot = entry.shown.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? "" : entry.shown.substr(dot + 1);
}

void SortEntries(std::vector<Entry>& entries, const std::vector<SortKey>& keys) {
  if (keys.empty()) return;
  std::sort(entries.begin(), entries.end(), [&keys](const Entry& a, const Entry& b) {
    for (const SortKey& key : keys) {
      int order = 0;
      switch (key.key) {
        case 'n': order = CompareNames(a.shown, b.shown); break;
        case 'e': order = CompareNames(Extension(a), Extension(b)); break;
        case 'd': order = a.mtime == b.mtime ? 0 : (a.mtime < b.mtime ? -1 : 1); break;
        case 's': order = a.size == b.size ? 0 : (a.size < b.size ? -1 : 1); break;
        case 'g': order = a.folder == b.folder ? 0 : (a.folder ? -1 : 1); break;
      }
      if (order != 0) return key.descending ? order > 0 : order < 0;
    }
    // Equal keys fall back to the name order, whichever way the keys ran,
    // so the listing never depends on how the folder happens to be stored.
    int order = CompareNames(a.shown, b.shown);
    if (order == 0) order = a.shown.compare(b.shown);
    if (order == 0) order = a.name.compare(b.name);
    return order < 0;
  });
}

void AppendVolumeHeader(std::string& out, char drive) {
  std::string label = VolumeLabel(drive);
  std::string letter(1, drive);
  if (label.empty()) {
    out += std::string(Say(" Het volume in station ", " Volume in drive ")) + letter +
           Say(" heeft geen naam.\r\n", " has no label.\r\n");
  } else {
    out += std::string(Say(" Het volume in station ", " Volume in drive ")) + letter + Say(" is ", " is ") + label + "\r\n";
  }
  out += std::string(Say(" Het volumenummer is ", " Volume Serial Number is ")) + VolumeSerial(drive) + "\r\n";
}

void AppendFolderHeading(std::string& out, const std::string& windowsPath) {
  out += "\r\n" + std::string(Say(" Map van ", " Directory of ")) + windowsPath + "\r\n\r\n";
}

void AppendFileTotals(std::string& out, std::int64_t files, std::int64_t bytes, char separator) {
  std::string line;
  AppendRightAligned(line, FormatNumber(files, separator), 16);
  line += Say(" bestand(en)", " File(s)");
  AppendRightAligned(line, FormatNumber(bytes, separator), TOTALS_END_COLUMN - line.size());
  out += line + " bytes\r\n";
}

void AppendFolderTotals(std::string& out, std::int64_t folders, std::int64_t freeBytes, char separator) {
  std::string line;
  AppendRightAligned(line, FormatNumber(folders, separator), 16);
  line += Say(" map(pen)", " Dir(s)");
  AppendRightAligned(line, FormatNumber(freeBytes, separator), TOTALS_END_COLUMN - line.size());
  out += line + Say(" bytes vrij\r\n", " bytes free\r\n");
}

struct Listing {
  const Options& options;
  std::string& out;
  Totals grand;
  std::set<std::pair<std::uint64_t, std::uint64_t>> visited;
  TimeCache times;
  std::string lastFolderPosix;
  // The folder now listed, for the facts kept of its entries: its own name
  // and its parent's (what "." and ".." count as hidden by).
  std::string ownName;
  std::string parentName;
  // dir /s: the files with more than one name whose bytes are counted
  // already, so that a tree's bytes are what it takes (as du counts them).
  std::set<std::pair<std::uint64_t, std::uint64_t>> countedFiles = {};
  // While the names in order are examined for the panel: the places of the
  // kept entries' names are taken from that order once the folder is done,
  // so that they never stand twice beside the entries' facts.
  bool namesPlacedLater = false;
};

bool HiddenByName(const std::string& name) { return name.size() > 1 && name[0] == '.' && name != ".."; }

// The facts of one entry as dir prints it, with the bits that reading its
// attributes on its own would give, but for the stored letters where the
// system does not give them with the entry.
// Its names are those at entry.nameAt in the text of the folder's names,
// which becomes the collection's pool when the folder is done.
void KeepListedEntry(const Listing& listing, const Entry& entry) {
  ListedFacts kept = {};
  if (!listing.namesPlacedLater) listedCollection.entries.nameAt.push_back(entry.nameAt);
  FileIdentity identity;
  identity.device = entry.device;
  identity.inode = entry.inode;
  identity.birth = entry.birth;
  listedCollection.entries.PutIdentity(kept, identity);
  if (entry.inode != 0) {
    const std::string& own = entry.name == "." ? listing.ownName : entry.name == ".." ? listing.parentName : entry.name;
    int bits = entry.folder ? ATTR_FOLDER : 0;
    if (HiddenByName(own)) bits |= ATTR_HIDDEN;
    if (!entry.writable) bits |= ATTR_READ_ONLY;
    kept.flags |= LISTED_KNOWN;
    // Where the system keeps the letters they came with the entry.
    if (entry.attributes >= 0) {
      bits |= entry.attributes;
      kept.flags |= LISTED_LETTERS_READ;
    }
    kept.attributes = static_cast<std::uint8_t>(bits);
  }
  listedCollection.entries.facts.push_back(kept);
}

// Whether an entry's stored letters decide if it is listed.
bool NeedsStoredAttributes(const Options& options) {
  return !options.allAttributes &&
         ((options.required | options.excluded) & (ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE)) != 0;
}

bool Wanted(const Options& options, const std::string& prefix, const Entry& entry, bool writable) {
  if (options.allAttributes) return true;
  int bits = entry.folder ? ATTR_FOLDER : 0;
  if (!writable) bits |= ATTR_READ_ONLY;
  bool dotName = entry.name[0] == '.' && entry.name != "." && entry.name != "..";
  if (dotName) bits |= ATTR_HIDDEN;
  if (NeedsStoredAttributes(options) && entry.name != "." && entry.name != "..") {
    bits |= entry.attributes >= 0 ? entry.attributes
                                  : StoredAttributes(prefix + entry.name, entry.folder ? 0 : ATTR_ARCHIVE);
  }
  return (bits & options.required) == options.required && !(bits & options.excluded);
}

// Fills entry in place: the listing loop keeps one entry for all it reads,
// so its strings are not made afresh for every name.
void FillEntry(Entry& entry, const char* name, const char* shown, const ListingFacts& st, bool real) {
  entry.name.assign(name);
  entry.shown.assign(shown);
  entry.folder = st.folder;
  entry.descend = entry.folder && real;
  entry.size = entry.folder ? 0 : st.size;
  entry.countedSize = entry.size;
  entry.mtime = st.mtime;
  entry.writable = st.writable;
  entry.device = st.device;
  entry.inode = st.inode;
  entry.attributes = st.attributes;
  entry.birth = 0;
  entry.nameAt = 0;
  entry.listed = true;
  entry.order = 0;
}

Entry MakeEntry(const char* name, const ListingFacts& st, bool real) {
  Entry entry;
  FillEntry(entry, name, name, st, real);
  return entry;
}

void EmitEntry(Listing& listing, const Entry& entry, const std::string& windows, bool driveRoot, Totals& block) {
  const Options& options = listing.options;
  std::string& out = listing.out;
  if (out.size() >= OUTPUT_PIECE) FlushRedirectedOutput(out);
  if (entry.folder) {
    ++block.folders;
  } else {
    ++block.files;
    block.bytes += entry.countedSize;
  }
  if (options.bare) {
    if (options.recurse) {
      out += windows;
      if (!driveRoot) out += '\\';
    }
    out += entry.shown;
    out += "\r\n";
    return;
  }
  if (listedCollection.on && !options.recurse) KeepListedEntry(listing, entry);
  AppendDateTime(out, entry.mtime, options.separator == ',', listing.times);
  if (entry.folder) {
    out += "    <DIR>          ";
  } else {
    AppendRightAligned(out, FormatNumber(entry.size, options.separator), 18);
    out += ' ';
  }
  out += entry.shown;
  out += "\r\n";
}

// What an entry that cannot be examined (its folder may be read but not
// searched) is listed as: a file of size 0, or a folder when its directory
// entry says so, with the date and time of the folder holding it. Hiding it
// would make a folder look empty that is not.
ListingFacts UnexaminedEntry(const ListingFacts& folder, bool saysDir) {
  ListingFacts st;
  st.folder = saysDir;
  st.writable = true;
  st.mtime = folder.mtime;
  st.device = folder.device;
  return st;
}

// Lists one open folder (only the entry exactName when it is given, else
// what matches pattern) and, with /s, its subfolders. Unsorted and by name
// each line is written as its entry is examined. Takes over the open
// folder. False when the folder cannot be read.
struct OpenListing {
  ListingFolder folder;
  ~OpenListing() { CloseListingFolder(folder); }
};

bool ListFolder(Listing& listing, OpenListing& open, const std::string& posix, const std::string& windows,
                bool driveRoot, const std::string& pattern, const std::string* exactName) {
  const Options& options = listing.options;
  ListingFolder& folder = open.folder;
  ListingFacts self;
  if (!ListingSelf(folder, self)) return false;
  if (!listing.visited.insert({self.device, self.inode}).second) {
    return true;  // a loop through a mount: this folder was listed already
  }
  if (!OpenListingNames(folder)) return false;
  std::string& out = listing.out;
  // A folder's size grows with its entries; each takes about 60 bytes of
  // output, so one reservation spares the copies of a growing buffer. Output
  // to a file leaves in pieces and never needs more than two.
  out.reserve(out.size() + std::min(static_cast<std::size_t>(self.size) * 3 + 4096, 2 * OUTPUT_PIECE));
  std::size_t blockStart = out.size();
  if (!options.bare) AppendFolderHeading(out, windows);
  std::string prefix = ListingAttributePrefix(folder, self, NeedsStoredAttributes(options));
  bool collectingHere = listedCollection.on && !options.recurse && !options.bare;
  std::size_t keptBefore = listedCollection.entries.facts.size();
  if (collectingHere) {
    listedCollection.folder = posix;
    listing.ownName = BaseName(posix);
    listing.parentName = BaseName(ParentPath(posix));
  }
  ListingNames names;
  // The folder's size is about what its names take, and a reservation the
  // names do not fill costs no memory.
  names.text.reserve(static_cast<std::size_t>(self.size) + 4096);
  names.starts.reserve(static_cast<std::size_t>(self.size) / 16 + 64);
  // Unsorted and by name the names alone are put in order before any entry
  // is examined, with "." and ".." first; other orders sort whole entries.
  bool byName = options.sort.empty() ||
                (options.sort.size() == 1 && options.sort[0].key == 'n' && !options.sort[0].descending);
  bool sorted = !byName;
  std::vector<Entry> entries;     // sorted listings and the folders /s goes into
  Totals block;
  bool everything = !exactName && (pattern == "*" || pattern == "*.*");
  if (everything && !driveRoot && !options.bare) {
    ListingFacts parent;
    if (!ListingParent(folder, parent)) parent = self;
    Entry dots[2] = {MakeEntry(".", self, false), MakeEntry("..", parent, false)};
    for (Entry& dot : dots) {
      if (!Wanted(options, prefix, dot, dot.name == "." ? self.writable : parent.writable)) continue;
      if (collectingHere) dot.nameAt = NameText(names, dot.name.c_str(), dot.name);
      if (sorted) {
        entries.push_back(dot);
      } else {
        EmitEntry(listing, dot, windows, driveRoot, block);
      }
    }
  }
  // Start-up asks for a folder's heading alone with a pattern no name can
  // match: a large start folder was read whole for it.
  bool nameCanMatch = exactName || options.recurse || !PatternMatchesNoName(pattern);
  bool tooManyNames = false;
  auto take = [&](const char* raw, unsigned char kind) -> std::int64_t {
    std::string shown = ShownName(raw);
    bool matches = exactName || MatchesPattern(pattern, shown);
    // A name the pattern leaves out is examined only to go into it with /s.
    if (!matches && !options.recurse) return -1;
    // The folders-first listing runs dir /ad and dir /a-d: an entry whose
    // directory entry already rules it out is never examined.
    if (!options.recurse && !options.allAttributes &&
        (((options.required & ATTR_FOLDER) && kind == NAME_SAYS_FILE) ||
         ((options.excluded & ATTR_FOLDER) && kind == NAME_SAYS_DIR))) {
      return -1;
    }
    std::int64_t at = static_cast<std::int64_t>(names.text.size());
    // Places have room for so much text; the names past it are left out,
    // and dir says the folder was not read whole.
    if (names.text.size() + shown.size() + std::strlen(raw) + 2 > NAMES_TEXT_LIMIT) {
      tooManyNames = true;
      return -1;
    }
    AddName(names, raw, shown, (matches ? NAME_MATCHES : 0) | (kind == NAME_SAYS_DIR ? NAME_IS_DIR : 0));
    return at;
  };
  int readError = nameCanMatch ? ReadListingNames(folder, exactName, take) : 0;
  if (readError == 0 && tooManyNames) readError = ENOMEM;
  if (readError != 0) InterpError(windows + " - " + ErrorText(readError));
  if (byName) SortNames(names);
  // The kept entries' array is made at its final size: one growing by
  // doubling held its old copy too when it grew.
  if (collectingHere) {
    std::vector<ListedFacts>& kept = listedCollection.entries.facts;
    kept.reserve(kept.size() + names.starts.size() + 2);
  }
  folder.sharedExamining = !options.recurse;
  std::int64_t order = 0;
  Entry current;
  // Which names in order became kept entries, while their places wait.
  listing.namesPlacedLater = collectingHere && !sorted;
  std::vector<bool> keptName(listing.namesPlacedLater ? names.starts.size() : 0);
  for (std::size_t i = 0; i < names.starts.size(); ++i) {
    const char* raw = StoredAt(names.text, names.starts[i]);
    if (options.recurse && !WorkOn(raw)) break;  // stopped by the user ('g' on a big tree)
    ListingFacts st;
    bool real = true;
    int failed = ExamineListedName(folder, names, i, st);
    if (failed != 0) {
      if (failed == ENOENT) continue;  // gone since the folder was read
      st = UnexaminedEntry(self, NameHas(names, i, NAME_IS_DIR));
    }
    std::int64_t birth = st.birth;
    std::uint64_t ownDevice = st.device;
    std::uint64_t ownInode = st.inode;
    // A listing shows what a link leads to; a tree's count (dir /s, 'g')
    // counts the link as the entry it is, at its own size, and follows it
    // nowhere: a link to a big file or to a folder adds only itself.
    if (st.link && !options.recurse) {
      ListingFacts target;
      real = false;
      if (FollowListedLink(folder, raw, target)) st = target;
    }
    FillEntry(current, raw, ShownAt(names.text, names.starts[i]), st, real);
    current.device = ownDevice;
    current.inode = ownInode;
    current.birth = birth;
    current.nameAt = names.starts[i];
    if (options.recurse && !st.folder && st.links > 1 &&
        !listing.countedFiles.insert({st.device, st.inode}).second) {
      current.countedSize = 0;
    }
    if (options.recurse && !st.folder) WorkCounted(static_cast<std::uint64_t>(current.countedSize));
    current.order = order++;
    current.listed = NameHas(names, i, NAME_MATCHES) && Wanted(options, prefix, current, st.writable);
    if (!sorted && current.listed) {
      EmitEntry(listing, current, windows, driveRoot, block);
      if (listing.namesPlacedLater) keptName[i] = true;
    }
    if ((sorted && current.listed) || (options.recurse && current.descend)) entries.push_back(current);
  }
  DoneExamining(folder);
  if (listing.namesPlacedLater) {
    // The sorted places become those of the kept names, in place; the
    // entries kept before them (the dots, a first run's) come first.
    std::vector<std::uint32_t>& places = names.starts;
    std::vector<std::uint32_t>& nameAt = listedCollection.entries.nameAt;
    std::size_t k = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
      if (keptName[i]) places[k++] = places[i];
    }
    places.resize(k);
    if (nameAt.size() >= places.size()) {
      nameAt.insert(nameAt.end(), places.begin(), places.end());
    } else {
      places.insert(places.begin(), nameAt.begin(), nameAt.end());
      nameAt.swap(places);
    }
    listing.namesPlacedLater = false;
  }
  if (sorted) {
    SortEntries(entries, options.sort);
    for (const Entry& entry : entries) {
      if (entry.listed) EmitEntry(listing, entry, windows, driveRoot, block);
    }
  }
  if (collectingHere) {
    // The folder's names become the pool, moved: the smaller of the two
    // texts (a listing in two runs has one per run) is the one copied.
    std::vector<std::uint32_t>& nameAt = listedCollection.entries.nameAt;
    if (names.text.size() < listedCollection.entries.names.size()) {
      std::uint32_t base = static_cast<std::uint32_t>(listedCollection.entries.names.size());
      listedCollection.entries.names += names.text;
      for (std::size_t i = keptBefore; i < nameAt.size(); ++i) nameAt[i] += base;
    } else {
      std::uint32_t base = static_cast<std::uint32_t>(names.text.size());
      names.text += listedCollection.entries.names;
      listedCollection.entries.names.swap(names.text);
      for (std::size_t i = 0; i < keptBefore; ++i) nameAt[i] += base;
    }
    names.starts.clear();
    names.starts.shrink_to_fit();
  }
  bool any = block.files + block.folders > 0;
  if (options.recurse && !any) {
    out.resize(blockStart);  // dir /s shows no block for a folder without matches
  } else if (options.recurse && !options.bare) {
    AppendFileTotals(out, block.files, block.bytes, options.separator);
  }
  listing.grand.files += block.files;
  listing.grand.bytes += block.bytes;
  listing.grand.folders += block.folders;
  listing.lastFolderPosix = posix;
  if (!options.recurse || exactName) return true;
  for (const Entry& entry : entries) {
    if (!entry.descend) continue;
    if (WorkStopped()) break;
    OpenListing child;
    bool opened = OpenListingChild(folder, entry.name, child.folder);
    if (!opened && errno == ENOENT) continue;  // gone meanwhile
    std::string childWindows = windows + (driveRoot ? "" : "\\") + entry.shown;
    // A folder that cannot be read is said, and the rest is still counted.
    if (!opened || !ListFolder(listing, child, JoinPath(posix, entry.name), childWindows, false, pattern, nullptr)) {
      InterpError(Say("Toegang geweigerd.", "Access is denied."));
    }
  }
  return true;
}

void FileNotFound() { InterpError(Say("Bestand niet gevonden", "File Not Found")); }

bool HasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

// One argument: a folder, a file, or a pattern in a folder.
int ListArgument(Listing& listing, const std::string& argument, bool& headerDone) {
  const Options& options = listing.options;
  std::string& out = listing.out;
  std::size_t cut = argument.find_last_of("\\/");
  if (cut == std::string::npos && argument.size() >= 2 && argument[1] == ':') cut = 1;
  std::string last = cut == std::string::npos ? argument : argument.substr(cut + 1);
  std::string folderPart = cut == std::string::npos ? "" : argument.substr(0, cut + 1);
  if (folderPart.size() > 1 && (folderPart.back() == '\\' || folderPart.back() == '/') && folderPart[folderPart.size() - 2] != ':') {
    folderPart.pop_back();
  }

  ResolvedPath folder;
  folder.drive = DriveOf(argument);
  std::string pattern = "*";
  std::string exactName;
  bool haveExact = false;
  bool found = false;
  // A '?' also stands in a shown name for a character Windows forbids: when
  // the text names one existing entry, it is that entry and not a pattern,
  // or dir /s of a folder shown as "q?x" would count the wrong tree. A '*'
  // never stands in a shown name, so such a text is always a pattern.
  bool starred = last.find('*') != std::string::npos;
  ResolvedPath target;
  bool named = !starred && ResolvePath(argument.empty() ? "." : argument, false, target);
  bool isPattern = HasWildcard(last) && !named;
  if (isPattern) {
    pattern = last;
    found = ResolvePath(folderPart.empty() ? "." : folderPart, false, folder);
  } else if (named && IsFolder(target.posix)) {
    folder = target;
    found = true;
  } else if (named) {
    exactName = target.names.empty() ? "" : target.names.back();
    haveExact = true;
    found = ResolvePath(folderPart.empty() ? "." : folderPart, false, folder);
  } else if (!ResolvePath(folderPart.empty() ? "." : folderPart, false, folder)) {
    folder.drive = DriveOf(argument);
  }
  if (!headerDone && !options.bare) {
    AppendVolumeHeader(out, folder.drive);
    headerDone = true;
  }
  if (!found) {
    if (!options.bare && !folder.windows.empty()) AppendFolderHeading(out, folder.windows);
    FileNotFound();
    return 1;
  }
  Totals before = listing.grand;
  OpenListing open;
  if (!OpenListingFolder(folder.posix, open.folder) ||
      !ListFolder(listing, open, folder.posix, folder.windows, folder.names.empty(), pattern, haveExact ? &exactName : nullptr)) {
    if (!options.bare) AppendFolderHeading(out, folder.windows);
    InterpError(Say("Toegang geweigerd.", "Access is denied."));
    return 1;
  }
  Totals mine{listing.grand.files - before.files, listing.grand.bytes - before.bytes,
              listing.grand.folders - before.folders};
  if (WorkStopped()) {
    // A walk stopped by the user has no total: what it counted is said.
    InterpError(StoppedText(static_cast<int>(mine.files), "geteld", "counted"));
    return 1;
  }
  if (mine.files + mine.folders == 0) {
    FileNotFound();
    return 1;
  }
  if (options.bare) return 0;
  std::int64_t freeBytes = FreeBytesAt(listing.lastFolderPosix);
  if (options.recurse) {
    out += std::string(Say("\r\n     Totaal aantal bestanden:\r\n", "\r\n     Total Files Listed:\r\n"));
  }
  AppendFileTotals(out, mine.files, mine.bytes, options.separator);
  AppendFolderTotals(out, mine.folders, freeBytes, options.separator);
  return 0;
}

}  // namespace

int BuiltinDir(const std::vector<Word>& args, const std::string&, std::string& out) {
  Switches parsed = ParseSwitches(args);
  Options options;
  if (!ParseOptions(parsed, options)) return 1;
  std::vector<std::string> names = parsed.names;
  if (names.empty()) names.push_back("");
  out.reserve(out.size() + (1 << 16));
  Listing listing{options, out, {}, {}, {}, "", "", ""};
  bool headerDone = false;
  int code = 0;
  for (const std::string& name : names) {
    if (ListArgument(listing, name, headerDone) != 0) code = 1;
  }
  return code;
}
