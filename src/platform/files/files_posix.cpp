// The runtime's file services on Windows paths: text and binary files,
// remove, rename, the current folder, the one-entry search and the
// environment. Only regular files are opened for reading, without ever
// blocking on a FIFO or a device.
#include "platform/files/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>

#include "platform/interp/builtin_support.h"
#include "platform/files/identity_posix.h"
#include "platform/files/listedentries.h"
#include "platform/files/paths.h"
#include "platform/files/system.h"
#include "platform/files/folderhandle_posix.h"
#include "platform/files/treecopy.h"

extern char** environ;

// The buffer is the file's own and large: a listing of a big folder moves
// through it in a few system calls instead of one per 4 KB, and the stream
// never has to stat the file to choose a size.
constexpr std::size_t TEXT_BUFFER_SIZE = 1 << 16;

struct TextFile {
  FILE* stream;
  char buffer[TEXT_BUFFER_SIZE];
};

struct BinaryFile {
  int fd;
  std::int64_t size;
  struct timespec modified;  // when it was opened
};

namespace {

// Opens without blocking (a FIFO without a writer would wait forever), then
// keeps only what the caller accepts.
int OpenRegular(const std::string& posix, int flags, mode_t mode, bool allowDevNull) {
  int fd = open(posix.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat st;
  bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!regular && !(allowDevNull && posix == "/dev/null")) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Whether posix names an entry directly in the temp folder, where the
// program keeps its scratch files.
bool InTempFolder(const std::string& posix) {
  const std::string& tempPosix = TempFolderFound();
  std::size_t slash = posix.find_last_of('/');
  return !tempPosix.empty() && slash != std::string::npos && posix.compare(0, slash, tempPosix) == 0 &&
         slash == tempPosix.size();
}

// A file emptied by opening it is marked on ext4 to be written out to disk
// when it is next closed (a guard for programs that rewrite a file without
// syncing it), which for the listing files costs more than writing them.
// Closing a second descriptor of the file while it is still empty spends
// that mark; the content written next stays in the cache as any other.
// Used only for the scratch files in the temp folder.
void SpendFlushMark(int fd) {
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  int other = open(self.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (other >= 0) close(other);
}

}  // namespace

int OpenForWriting(const std::string& path, bool append) {
  std::string posix;
  if (IsNulDevice(path)) {
    posix = "/dev/null";
  } else if (!ResolveForCreate(path, posix)) {
    return -1;
  }
  // A link in the temp folder is never followed: a redirection there
  // writes the program's own file or nothing.
  bool inTemp = InTempFolder(posix);
  int flags = O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC) | (inTemp ? O_NOFOLLOW : 0);
  int fd = OpenRegular(posix, flags, 0666, true);
  if (fd >= 0 && !append && inTemp) SpendFlushMark(fd);
  return fd;
}

bool WriteWhole(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

bool ReplaceWhole(const std::string& posix, const std::string& text) {
  std::string pattern = posix + ".XXXXXX";
  std::vector<char> beside(pattern.begin(), pattern.end());
  beside.push_back('\0');
  int fd = mkostemp(beside.data(), O_CLOEXEC);
  bool whole = fd >= 0 && WriteWhole(fd, text);
  if (fd >= 0 && close(fd) != 0) whole = false;
  if (whole && rename(beside.data(), posix.c_str()) == 0) return true;
  if (fd >= 0) unlink(beside.data());
  unlink(posix.c_str());
  return false;
}

bool PathTooLongToOpen(const std::string& path) {
  std::string posix;
  return ResolveForCreate(path, posix) && posix.size() >= PATH_MAX;
}

void RemoveLeftScratchFiles(const std::string& folder) {
  std::string posix;
  if (ResolveExisting(folder, posix)) RemoveDeadScratchFiles(posix);
}

bool ReplaceFile(const std::string& path, const std::string& text) {
  std::string posix;
  if (IsNulDevice(path) || !ResolveForCreate(path, posix)) return false;
  return ReplaceWhole(posix, text);
}

namespace {

TextFile* WrapText(int fd, const char* mode) {
  if (fd < 0) return nullptr;
  FILE* stream = fdopen(fd, mode);
  if (!stream) {
    close(fd);
    return nullptr;
  }
  TextFile* file = new TextFile;
  file->stream = stream;
  setvbuf(stream, file->buffer, _IOFBF, sizeof file->buffer);
  return file;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool SameVariable(const char* entry, const std::string& name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (entry[i] == '\0' || Lower(entry[i]) != Lower(name[i])) return false;
  }
  return entry[name.size()] == '=';
}

}  // namespace

bool UserVariable(const std::string& name, std::string& value) {
  for (char** entry = environ; entry && *entry; ++entry) {
    if (SameVariable(*entry, name)) {
      value = *entry + name.size() + 1;
      return true;
    }
  }
  return false;
}

bool FullSystemPath(const std::string& value) { return !value.empty() && value[0] == '/'; }

std::string ConfigFolderPosix() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return config;
  const char* home = std::getenv("HOME");
  return std::string(home && home[0] ? home : "") + "/.config";
}

TextFile* OpenTextRead(const std::string& path) {
  std::string posix;
  if (IsNulDevice(path) || !ResolveExisting(path, posix)) return nullptr;
  return WrapText(OpenRegular(posix, O_RDONLY, 0, false), "r");
}

TextFile* OpenTextWrite(const std::string& path) { return WrapText(OpenForWriting(path, false), "w"); }
TextFile* OpenTextAppend(const std::string& path) { return WrapText(OpenForWriting(path, true), "a"); }

bool ReadTextLine(TextFile* file, std::string& line) {
  line.clear();
  if (!file) return false;
  // One line store for every file: lines are read one at a time.
  static char* text = nullptr;
  static std::size_t capacity = 0;
  ssize_t length = getline(&text, &capacity, file->stream);
  if (length <= 0) return false;
  std::size_t kept = static_cast<std::size_t>(length);
  if (text[kept - 1] == '\n') {
    --kept;
    if (kept > 0 && text[kept - 1] == '\r') --kept;
  }
  line.assign(text, kept);
  return true;
}

void WriteTextLine(TextFile* file, const std::string& line) {
  if (!file) return;
  fwrite(line.data(), 1, line.size(), file->stream);
  fwrite("\r\n", 1, 2, file->stream);
}

bool CloseText(TextFile* file) {
  if (!file) return false;
  bool whole = !ferror(file->stream);
  whole = fclose(file->stream) == 0 && whole;
  delete file;
  return whole;
}

BinaryFile* OpenBinaryRead(const std::string& path) {
  std::string posix;
  if (IsNulDevice(path) || !ResolveExisting(path, posix)) return nullptr;
  // The type is known before anything is opened: opening a device can arm a
  // watchdog or toggle a serial line, and opening a FIFO releases a writer
  // waiting on it. After the open it must still be that same regular file.
  struct stat before, after;
  if (stat(posix.c_str(), &before) != 0 || !S_ISREG(before.st_mode)) return nullptr;
  int fd = open(posix.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  if (fstat(fd, &after) != 0 || !S_ISREG(after.st_mode) || after.st_dev != before.st_dev ||
      after.st_ino != before.st_ino) {
    close(fd);
    return nullptr;
  }
  // O_NONBLOCK stays: a file that only looks regular (/proc/kmsg) would
  // otherwise wait in a read for ever; a read that would wait ends the file.
  return new BinaryFile{fd, static_cast<std::int64_t>(after.st_size), after.st_mtim};
}

bool BinaryFileChanged(BinaryFile* file, const std::string& path) {
  if (!file) return false;
  struct stat open, named;
  if (fstat(file->fd, &open) != 0) return false;
  if (open.st_size != file->size || open.st_mtim.tv_sec != file->modified.tv_sec ||
      open.st_mtim.tv_nsec != file->modified.tv_nsec) {
    return true;
  }
  // A file written anew beside it and renamed over it, as editors save.
  std::string posix;
  return !IsNulDevice(path) && ResolveExisting(path, posix) && stat(posix.c_str(), &named) == 0 &&
         (named.st_dev != open.st_dev || named.st_ino != open.st_ino);
}

std::string ReadRefusal(const std::string& path) {
  std::string posix;
  if (IsNulDevice(path)) return FileNotFoundText();
  // A file gone since it was listed still reads as empty.
  if (!ResolveExisting(path, posix)) return "";
  struct stat entry, target;
  if (lstat(posix.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return "";
  return stat(posix.c_str(), &target) == 0 ? "" : ErrorText(errno);
}

std::int64_t BinaryFileSize(BinaryFile* file) { return file ? file->size : 0; }

std::size_t ReadBytesAt(BinaryFile* file, std::int64_t offset, void* buffer, std::size_t count) {
  if (!file || offset < 0) return 0;
  std::size_t done = 0;
  while (done < count) {
    ssize_t got = pread(file->fd, static_cast<char*>(buffer) + done, count - done, offset + done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // the end, an error, or EAGAIN on a read that would wait
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void CloseBinary(BinaryFile* file) {
  if (!file) return;
  close(file->fd);
  delete file;
}

bool WriteBytesAt(const std::string& path, std::int64_t offset, const std::string& bytes) {
  std::string posix;
  if (offset < 0 || IsNulDevice(path) || !ResolveExisting(path, posix)) return false;
  int fd = OpenRegular(posix, O_WRONLY | O_NOFOLLOW, 0, false);
  if (fd < 0) return false;
  struct stat st;
  bool fits = fstat(fd, &st) == 0 && offset + static_cast<std::int64_t>(bytes.size()) <= st.st_size;
  std::size_t done = 0;
  while (fits && done < bytes.size()) {
    ssize_t wrote = pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    done += static_cast<std::size_t>(wrote);
  }
  return close(fd) == 0 && fits && done == bytes.size();
}

bool FileExists(const std::string& path) {
  std::string posix;
  return ResolveExisting(path, posix);
}

bool RemoveFile(const std::string& path) {
  std::string posix;
  if (IsNulDevice(path) || !ResolveExact(path, posix)) return false;
  struct stat st;
  if (lstat(posix.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return unlink(posix.c_str()) == 0;
}

bool ReadFileIdentity(const std::string& path, FileIdentity& identity) {
  std::string posix;
  struct statx st;
  if (IsNulDevice(path) || !ResolveExact(path, posix) ||
      statx(AT_FDCWD, posix.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME | STATX_CTIME, &st) != 0) {
    return false;
  }
  identity.device = static_cast<std::uint64_t>(makedev(st.stx_dev_major, st.stx_dev_minor));
  identity.inode = static_cast<std::uint64_t>(st.stx_ino);
  identity.birth = IdentityTime(st, AT_FDCWD, posix.c_str());
  return true;
}

namespace {

// The files to remove at any end, in fixed storage that a signal handler
// reads without allocating; a place is filled before it is marked used.
struct EndFile {
  char posix[4096];
  std::uint64_t device;
  std::uint64_t inode;
  volatile sig_atomic_t used;
};
constexpr int END_FILES = 8;
EndFile endFiles[END_FILES];

}  // namespace

void RemoveAtAnyEnd(const std::string& path, const FileIdentity& identity) {
  std::string posix;
  if (!ResolveForCreate(path, posix) || posix.size() >= sizeof endFiles[0].posix) return;
  EndFile* place = nullptr;
  for (EndFile& file : endFiles) {
    if (file.used && posix == file.posix) place = &file;
  }
  for (EndFile& file : endFiles) {
    if (!place && !file.used) place = &file;
  }
  if (!place) return;
  place->used = 0;
  std::memcpy(place->posix, posix.c_str(), posix.size() + 1);
  place->device = identity.device;
  place->inode = identity.inode;
  place->used = 1;
}

void NoLongerRemoveAtEnd(const std::string& path) {
  std::string posix;
  if (!ResolveForCreate(path, posix)) return;
  for (EndFile& file : endFiles) {
    if (file.used && posix == file.posix) file.used = 0;
  }
}

void RemoveFilesAtEnd() {
  for (EndFile& file : endFiles) {
    if (!file.used) continue;
    struct stat st;
    bool same = lstat(file.posix, &st) == 0 && S_ISREG(st.st_mode) &&
                (file.inode == 0 || (static_cast<std::uint64_t>(st.st_dev) == file.device &&
                                     static_cast<std::uint64_t>(st.st_ino) == file.inode));
    if (same) unlink(file.posix);
    file.used = 0;
  }
}

bool RemoveFileIfSame(const std::string& path, const FileIdentity& identity) {
  std::string posix;
  struct stat st;
  if (IsNulDevice(path) || !ResolveExact(path, posix) || lstat(posix.c_str(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_dev) != identity.device ||
      static_cast<std::uint64_t>(st.st_ino) != identity.inode) {
    return false;
  }
  return unlink(posix.c_str()) == 0;
}

namespace {

// Whether newPath, which differs from oldPath only in the case of its last
// name, finds the entry at oldPath: the same file by identity, or, where a
// file system gives each name a node number of its own (FUSE), the folder
// holds no entry of exactly that name, so the file system matched the old
// one. Two names of one file (hard links) are two entries, and never count.
bool SameEntryUnderBothNames(const std::string& oldPath, const std::string& newPath) {
  struct stat old, found;
  if (lstat(oldPath.c_str(), &old) != 0 || lstat(newPath.c_str(), &found) != 0 || old.st_dev != found.st_dev) {
    return false;
  }
  std::string newName = BaseName(newPath);
  std::vector<FolderItem> items;
  Handle folder(open(ParentPath(newPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.fd < 0 || !ReadFolder(folder.fd, items)) return false;
  for (const FolderItem& item : items) {
    if (item.name == newName) return false;  // a real entry of that name
  }
  return old.st_ino == found.st_ino ||
         (old.st_size == found.st_size && old.st_mode == found.st_mode &&
          old.st_mtim.tv_sec == found.st_mtim.tv_sec && old.st_mtim.tv_nsec == found.st_mtim.tv_nsec);
}

}  // namespace

bool RenameFile(const std::string& from, const std::string& to) {
  ResolvedPath source, target;
  if (IsNulDevice(from) || IsNulDevice(to)) return false;
  if (!ResolvePath(from, false, source, true) || !ResolvePath(to, true, target)) return false;
  std::string folder, typedName;
  SplitLastName(to, folder, typedName);
  if (target.posix == source.posix) {
    // Only the case changes ("foo" to "Foo"): the typed name is the new one.
    // A name typed as it shows ("??.txt" for a name the code page lacks)
    // is the entry itself, and its real name stays.
    if (!NameAllowed(typedName)) return true;
    std::size_t slash = source.posix.find_last_of('/');
    target.posix = source.posix.substr(0, slash + 1) + Cp850ToUtf8(typedName);
    if (target.posix == source.posix) return true;
  } else if (!NameAllowed(typedName)) {
    return false;
  }
  // Never replaces an existing entry, as on Windows (a file system without
  // the no-replace flag, FUSE's often, is asked first).
  if (RenameEntry(source.posix, target.posix, true) == 0) return true;
  if (errno != EEXIST) return false;
  // A file system that ignores case (vfat) finds the entry itself under a
  // name that differs only in case; the rename then only changes the case.
  std::string oldFolder, oldName;
  SplitLastName(from, oldFolder, oldName);
  if (!SameNameCaseBlind(oldName, typedName) || !SameEntryUnderBothNames(source.posix, target.posix)) return false;
  return rename(source.posix.c_str(), target.posix.c_str()) == 0;
}

NewFileResult CreateEmptyFile(const std::string& path) {
  ResolvedPath target;
  if (IsNulDevice(path) || EndsInSeparator(path) || !ResolvePath(path, true, target)) return NEW_FILE_REFUSED;
  struct stat st;
  if (lstat(target.posix.c_str(), &st) == 0) return NEW_FILE_EXISTS;
  std::string folder, typedName;
  SplitLastName(path, folder, typedName);
  if (typedName.empty() || !NameAllowed(typedName)) return NEW_FILE_REFUSED;
  int fd = open(target.posix.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0 && (errno == ENOSPC || errno == EDQUOT)) return NEW_FILE_NO_ROOM;
  if (fd < 0) return errno == EEXIST ? NEW_FILE_EXISTS : NEW_FILE_REFUSED;
  close(fd);
  return NEW_FILE_MADE;
}

int FindEntryAttributes(const std::string& path) {
  std::string posix;
  if (IsNulDevice(path) || !ResolveExisting(path, posix)) return -1;
  return ReadAttributes(posix);
}

bool SettingsFolderPosix(std::string& folder) {
  std::string value;
  if (UserVariable("appdata", value) && !value.empty()) {
    if (value[0] == '/') {
      folder = value;
    } else if (!ResolveForCreate(Utf8ToCp850(value), folder)) {
      return false;
    }
  } else {
    folder = ConfigFolderPosix();
  }
  return true;
}

std::string PlatformSettingsFolder() {
  std::string base;
  if (!SettingsFolderPosix(base)) return "";
  return base + "/zavro-platform";
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(Utf8ToCp850(argv[i]));
  return arguments;
}
