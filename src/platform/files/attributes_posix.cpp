// Windows attributes and volume information on POSIX: R is the owner's
// write permission, H a leading dot or the stored flag, A/S/H kept in the
// extended attribute user.zavro.attrib (letters, e.g. "AH"); labels per
// drive in the platform's settings folder; the serial from the file
// system's id.
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>

#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/interp/interp.h"

namespace {

// Both the path calls and the descriptor calls use this key, so a flag stored through one is found
// through the other. Linux takes user.* attributes on regular files and folders only, so storing
// letters on a symbolic link fails.
const char* ATTRIBUTE_KEY = "user.zavro.attrib";

// The value carries no closing NUL, so length alone bounds the loop. Letters other than A, S and H
// are skipped: "AH" gives 32 | 2 = 34.
int LettersToBits(const char* letters, ssize_t length) {
  int bits = 0;
  for (ssize_t i = 0; i < length; ++i) {
    switch (letters[i]) {
      case 'A': bits |= ATTR_ARCHIVE; break;
      case 'S': bits |= ATTR_SYSTEM; break;
      case 'H': bits |= ATTR_HIDDEN; break;
      default: break;
    }
  }
  return bits;
}

// Read-only and folder bits are dropped here. No bits give an empty string, which is still stored:
// an empty value means no letters, while a missing one means the caller's default.
std::string BitsToLetters(int bits) {
  std::string letters;
  if (bits & ATTR_ARCHIVE) letters += 'A';
  if (bits & ATTR_SYSTEM) letters += 'S';
  if (bits & ATTR_HIDDEN) letters += 'H';
  return letters;
}

std::string BaseName(const std::string& posix) {
  std::size_t slash = posix.find_last_of('/');
  return slash == std::string::npos ? posix : posix.substr(slash + 1);
}

std::string LabelsFile() {
  std::string folder = PlatformSettingsFolder();
  return folder.empty() ? "" : folder + "/labels";
}

// The labels file: one "C=LABEL" line per drive, UTF-8.
std::vector<std::string> ReadLabelLines() {
  std::vector<std::string> lines;
  std::string path = LabelsFile();
  if (path.empty()) return lines;
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return lines;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, file)) {
    std::string line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // Callers use line[0] and substr(2) unchecked, which this test makes valid; "C=" passes and
    // yields an empty label.
    if (line.size() >= 2 && line[1] == '=') lines.push_back(line);
  }
  std::fclose(file);
  return lines;
}

char UpperDrive(char drive) { return (drive >= 'a' && drive <= 'z') ? static_cast<char>(drive - 32) : drive; }

}  // namespace

// Reads the entry itself, not a link's target. def is returned when nothing is stored, when the
// file system keeps no such attributes, and when the value is longer than the buffer.
int StoredAttributes(const std::string& posixPath, int def) {
  char letters[16];
  ssize_t length = lgetxattr(posixPath.c_str(), ATTRIBUTE_KEY, letters, sizeof letters);
  return length < 0 ? def : LettersToBits(letters, length);
}

int StoredAttributesOf(int fd, int def) {
  char letters[16];
  ssize_t length = fgetxattr(fd, ATTRIBUTE_KEY, letters, sizeof letters);
  return length < 0 ? def : LettersToBits(letters, length);
}

bool StoreAttributesOn(int fd, int attributes) {
  std::string letters = BitsToLetters(attributes);
  return fsetxattr(fd, ATTRIBUTE_KEY, letters.data(), letters.size(), 0) == 0;
}

int ReadAttributes(const std::string& posixPath) {
  struct stat link;
  if (lstat(posixPath.c_str(), &link) != 0) return -1;
  struct stat target = link;
  // Folder and write permission come from a link's target; a link that leads nowhere is described
  // by its own status instead of counting as absent.
  if (S_ISLNK(link.st_mode) && stat(posixPath.c_str(), &target) != 0) target = link;
  bool folder = S_ISDIR(target.st_mode);
  int bits = folder ? ATTR_FOLDER : 0;
  // A file with nothing stored counts as archive, a folder as having no letters. A new ".x" with
  // mode 0444 thus gives 32 + 2 + 1 = 35.
  bits |= StoredAttributes(posixPath, folder ? 0 : ATTR_ARCHIVE);
  std::string name = BaseName(posixPath);
  if (name.size() > 1 && name[0] == '.' && name != "..") bits |= ATTR_HIDDEN;
  if (!(target.st_mode & S_IWUSR)) bits |= ATTR_READ_ONLY;
  return bits;
}

bool WriteAttributes(const std::string& posixPath, int attributes) {
  int current = ReadAttributes(posixPath);
  if (current < 0) return false;
  struct stat st;
  if (lstat(posixPath.c_str(), &st) != 0) return false;
  const int stored = ATTR_ARCHIVE | ATTR_SYSTEM | ATTR_HIDDEN;
  std::string name = BaseName(posixPath);
  bool dotName = name.size() > 1 && name[0] == '.';
  // A dot name is hidden whatever is stored, so only a real change of the
  // stored letters needs the extended attribute.
  int wanted = attributes & stored;
  int have = current & stored;
  // Takes H out of the comparison for a dot name. With nothing stored, ".x" reads as 34; asking
  // for 32 makes have 32 too, so nothing is written.
  if (dotName) have = (have & ~ATTR_HIDDEN) | (wanted & ATTR_HIDDEN);
  mode_t mode = st.st_mode & 07777;
  if (wanted != have) {
    std::string letters = BitsToLetters(wanted);
    // A read-only entry takes no extended attribute, not even from its
    // owner: it is opened up for the change, and the R wanted is set after.
    bool opened = !S_ISLNK(st.st_mode) && !(mode & S_IWUSR) && chmod(posixPath.c_str(), mode | S_IWUSR) == 0;
    // mode must follow the real permissions for the comparison below. For a 0444 file that is to
    // stay R, mode is now 0644 and changed 0444, so the chmod runs; without this line the file
    // would stay writable.
    if (opened) mode |= S_IWUSR;
    if (lsetxattr(posixPath.c_str(), ATTRIBUTE_KEY, letters.data(), letters.size(), 0) != 0) {
      if (opened) chmod(posixPath.c_str(), st.st_mode & 07777);
      return false;
    }
  }
  // chmod follows links, so for a link R is left alone rather than changed on its target.
  if (!S_ISLNK(st.st_mode)) {
    mode_t changed = (attributes & ATTR_READ_ONLY) ? (mode & ~S_IWUSR) : (mode | S_IWUSR);
    if (changed != mode && chmod(posixPath.c_str(), changed) != 0) return false;
  }
  return true;
}

std::string VolumeLabel(char drive) {
  drive = UpperDrive(drive);
  for (const std::string& line : ReadLabelLines()) {
    if (UpperDrive(line[0]) == drive) return Utf8ToCp850(line.substr(2));
  }
  return "";
}

// The length limit counts code page 850 bytes. An empty label removes the drive's line, and the
// other drives' lines are carried over.
bool SetVolumeLabel(char drive, const std::string& label) {
  drive = UpperDrive(drive);
  if (label.size() > 32 || label.find('\\') != std::string::npos || DriveRoot(drive).empty()) return false;
  for (char c : label) {
    // A line break in a label would split its line in the file. The cast matters where char is
    // signed: bytes from 128 up would otherwise be negative and be refused.
    if (static_cast<unsigned char>(c) < 32) return false;
  }
  std::string path = LabelsFile();
  if (path.empty()) return false;
  std::string folder = PlatformSettingsFolder();
  std::string parent = folder.substr(0, folder.find_last_of('/'));
  // Only these two levels are made. The results are ignored because the folders usually exist; a
  // real failure shows when the new file cannot be opened.
  mkdir(parent.c_str(), 0777);
  mkdir(folder.c_str(), 0777);
  std::vector<std::string> lines;
  for (const std::string& line : ReadLabelLines()) {
    if (UpperDrive(line[0]) != drive) lines.push_back(line);
  }
  if (!label.empty()) lines.push_back(std::string(1, drive) + "=" + Cp850ToUtf8(label));
  // Written beside and renamed over, so that a crash never leaves half a file.
  std::string fresh = path + ".new";
  FILE* file = std::fopen(fresh.c_str(), "w");
  if (!file) return false;
  for (const std::string& line : lines) std::fprintf(file, "%s\n", line.c_str());
  // Buffered lines may reach the disk only at fclose, so its result decides whether the old file
  // is replaced.
  bool written = std::fclose(file) == 0;
  return written && std::rename(fresh.c_str(), path.c_str()) == 0;
}

// A drive without a root, or one that cannot be queried, gives "0000-0000".
std::string VolumeSerial(char drive) {
  struct statvfs info;
  std::string root = DriveRoot(drive);
  unsigned long id = 0;
  if (!root.empty() && statvfs(root.c_str(), &info) == 0) id = info.f_fsid;
  // Folds the 64-bit id into the 32 bits a serial number shows.
  unsigned long mixed = (id ^ (id >> 32)) & 0xFFFFFFFFUL;
  char text[16];
  // For example, id 0x0000000112345678 folds to 0x12345679 and shows as "1234-5679".
  std::snprintf(text, sizeof text, "%04lX-%04lX", (mixed >> 16) & 0xFFFF, mixed & 0xFFFF);
  return text;
}

std::int64_t FreeBytesAt(const std::string& posixPath) {
  struct statvfs info;
  if (posixPath.empty() || statvfs(posixPath.c_str(), &info) != 0) return 0;
  // f_bavail leaves out the blocks reserved for root, and is counted in units of f_frsize. Both
  // are widened before multiplying, so the product is 64-bit.
  return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
}

std::int64_t TotalBytesAt(const std::string& posixPath) {
  struct statvfs info;
  if (posixPath.empty() || statvfs(posixPath.c_str(), &info) != 0) return 0;
  // f_blocks includes the reserved blocks, so total minus free can exceed what files occupy.
  return static_cast<std::int64_t>(info.f_blocks) * static_cast<std::int64_t>(info.f_frsize);
}

std::int64_t FreeBytes(char drive) { return FreeBytesAt(DriveRoot(drive)); }
std::int64_t TotalBytes(char drive) { return TotalBytesAt(DriveRoot(drive)); }

// "?" means the query failed; the word for unknown means it worked but the type is not listed.
std::string FileSystemName(const std::string& systemPath) {
  struct statfs info;
  if (statfs(systemPath.c_str(), &info) != 0) return "?";
  switch (static_cast<unsigned long>(info.f_type)) {
    // ext2 and ext3 share this number, so they show as EXT4 too.
    case 0xEF53:
      return "EXT4";
    case 0x9123683E:
      return "BTRFS";
    case 0x58465342:
      return "XFS";
    case 0x01021994:
      return "TMPFS";
    case 0x794C7630:
      return "OVERLAY";
    case 0x4D44:
      return "FAT";
    case 0x2011BAB0:
      return "EXFAT";
    case 0x5346544E:
      return "NTFS";
    case 0x65735546:
      return "FUSE";
    case 0x6969:
      return "NFS";
    case 0x2FC12FC1:
      return "ZFS";
    case 0xF2F52010:
      return "F2FS";
    default:
      return Say("onbekend", "unknown");
  }
}

long long AllocationUnitAt(const std::string& systemPath) {
  struct statvfs info;
  // The result is always positive, with 4096 standing in on failure, so a caller can divide by it.
  return statvfs(systemPath.c_str(), &info) == 0 && info.f_frsize > 0 ? static_cast<long long>(info.f_frsize) : 4096;
}
