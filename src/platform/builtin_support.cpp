// What the file built-ins share: questions on standard input, the
// interpreter's messages, and copying and removing trees without ever
// following a link or opening anything but a regular file.
#include "platform/builtin_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/interp.h"
#include "platform/paths.h"

// The single set of simulated failures. A spaceLeft of zero or more is a budget of bytes that
// WriteAll spends, a negative one sets no limit, and renameCrossDevice makes RenameEntry fail with
// EXDEV, so that a move takes its copying path without a second file system.
BuiltinFaults builtinFaults;

namespace {

// The error comes in by value, so whatever ShownPath does to errno cannot change which text is
// said.
void ReportFailure(const std::string& posixPath, int error) {
  InterpError(ShownPath(posixPath) + " - " + ErrorText(error));
}

// Reads the whole list before the caller touches an entry, so that removing or making entries does
// not disturb a readdir in progress. The caller keeps the DIR and closes it.
std::vector<std::string> FolderNames(DIR* folder) {
  std::vector<std::string> names;
  while (dirent* entry = readdir(folder)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  return names;
}

// Writes everything, counting against the simulated free space.
bool WriteAll(int fd, const char* data, std::size_t size, int& error) {
  // write may take less than it was offered, hence the loop. With spaceLeft 10 and 25 bytes to
  // write, the first round writes at most 10; once the budget is 0 the next round gives ENOSPC,
  // with the first bytes already in the file, as on a disk that fills up.
  while (size > 0) {
    std::size_t chunk = size;
    if (builtinFaults.spaceLeft >= 0) {
      if (builtinFaults.spaceLeft == 0) {
        error = ENOSPC;
        return false;
      }
      chunk = std::min<std::size_t>(chunk, static_cast<std::size_t>(builtinFaults.spaceLeft));
    }
    ssize_t written = write(fd, data, chunk);
    if (written < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    if (builtinFaults.spaceLeft >= 0) builtinFaults.spaceLeft -= written;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// A name beside the target that nobody else uses: the copy is built there and
// renamed over the target only when it is complete. It is no dot name, so
// that a hidden flag stored on it is kept as a flag.
std::string ScratchName(const std::string& folder) {
  // The process id keeps two running programs apart, the counter two names within one program. The
  // folder must not be empty because of back(); ParentPath gives at least "." or "/".
  static unsigned counter = 0;
  return folder + (folder.back() == '/' ? "" : "/") + "zv~" + std::to_string(getpid()) + "-" +
         std::to_string(++counter);
}

// Returns an open descriptor that the caller must close, or -1 with errno set. O_EXCL makes a
// taken name fail with EEXIST, and the next attempt gets a new counter value. Mode 0600 keeps the
// half-built copy private until the real mode is set.
int CreateScratch(const std::string& folder, std::string& scratchPath) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    scratchPath = ScratchName(folder);
    int fd = open(scratchPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Decides whether an existing target may be replaced; false with job.failed
// or job.declined set when it may not.
bool MayReplace(TreeCopy& job, const struct stat& source, const std::string& dstPath,
                const struct stat& target) {
  // Compares device and inode rather than names, so a hard link or another path to the same file
  // is caught too.
  if (target.st_dev == source.st_dev && target.st_ino == source.st_ino) {
    InterpError(Say("Het bestand kan niet op zichzelf worden gekopieerd.",
                    "The file cannot be copied onto itself."));
    job.failed = true;
    return false;
  }
  if (S_ISDIR(target.st_mode)) {
    ReportFailure(dstPath, EISDIR);
    job.failed = true;
    return false;
  }
  // Without both answers and an output no question is asked and the target counts as agreed to.
  // overwriteAll goes in by reference: one "a" silences the question for the rest of the job.
  if (job.askOverwrite && !job.overwriteAll && job.answers && job.out &&
      !AskOverwrite(*job.answers, *job.out, ShownPath(dstPath), job.overwriteAll)) {
    job.declined = true;
    return false;
  }
  // A link is itself replaced, so a read-only flag on what it points at does not count.
  bool readOnly = !S_ISLNK(target.st_mode) && (ReadAttributes(dstPath) & ATTR_READ_ONLY);
  if (readOnly && !job.overwriteReadOnly) {
    ReportFailure(dstPath, EACCES);
    job.failed = true;
    return false;
  }
  return true;
}

// The attributes the copy carries beyond what its mode says; its mode is set
// afterwards, so it stays writable here.
void CarryAttributes(const TreeCopy& job, const std::string& srcPath, const std::string& dstPath) {
  int attributes = ReadAttributes(srcPath);
  if (attributes < 0) return;
  bool special = (attributes & (ATTR_HIDDEN | ATTR_SYSTEM)) != 0;
  // A whole-or-nothing job keeps the archive flag as the source has it, while another copy gets it
  // set. A hidden source without the flag becomes hidden plus archive in a plain copy and just
  // hidden in a move; an ordinary file in a plain copy needs nothing written.
  bool archiveOff = job.wholeOrNothing && !(attributes & ATTR_ARCHIVE);
  if (!special && !archiveOff) return;
  int wanted = attributes & (ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE);
  if (!job.wholeOrNothing) wanted |= ATTR_ARCHIVE;
  WriteAttributes(dstPath, wanted);
}

// The relative part is empty for the entry the user named, which is then shown as shownSource
// alone. With "C:\a" and "b\c.txt" the line is "C:\a\b\c.txt".
void ListCopied(TreeCopy& job, const std::string& shownRelative) {
  if (!job.listNames || !job.out) return;
  std::string shown = job.shownSource;
  if (!shownRelative.empty()) {
    if (!shown.empty() && !EndsInSeparator(shown)) shown += '\\';
    shown += shownRelative;
  }
  *job.out += shown + "\r\n";
}

// The result says whether the job may go on. A whole-or-nothing job must fail here, because its
// source is removed after a successful copy and the entry left out would be lost.
bool SkipSpecial(TreeCopy& job, const std::string& srcPath) {
  if (job.wholeOrNothing) {
    InterpError(ShownPath(srcPath) + " - " +
                Say("geen gewoon bestand, niet verplaatst.", "not a regular file, not moved."));
    job.failed = true;
    return false;
  }
  InterpError(ShownPath(srcPath) + " - " +
              Say("geen gewoon bestand, overgeslagen.", "not a regular file, skipped."));
  return true;
}

bool CopyLink(TreeCopy& job, const std::string& srcPath, const struct stat& source,
              const std::string& dstPath, const std::string& shownRelative) {
  // readlink does not say that it cut the text off, so one spare byte makes that visible: for a
  // size of 300 the buffer holds 301, a length of 300 is accepted and 301 is refused as possibly
  // cut.
  std::vector<char> buffer(static_cast<std::size_t>(std::max<off_t>(source.st_size, 255)) + 1);
  ssize_t length = readlink(srcPath.c_str(), buffer.data(), buffer.size());
  if (length < 0 || static_cast<std::size_t>(length) >= buffer.size()) {
    ReportFailure(srcPath, length < 0 ? errno : ENAMETOOLONG);
    job.failed = true;
    return false;
  }
  std::string target(buffer.data(), static_cast<std::size_t>(length));
  struct stat existing;
  bool replace = lstat(dstPath.c_str(), &existing) == 0;
  // A "no" to the question is not a failure: the link is left out, true is returned and the rest
  // of the tree is still copied.
  if (replace && !MayReplace(job, source, dstPath, existing)) return !job.failed;
  // A replaced link is swapped in whole, as a copied file is.
  std::string made = replace ? ScratchName(ParentPath(dstPath)) : dstPath;
  // The link's text is copied as it is, so a relative target is looked up from the new place.
  // symlink does not overwrite, which is why a replacement is first made under a scratch name.
  int status = symlink(target.c_str(), made.c_str());
  for (int attempt = 0; replace && status != 0 && errno == EEXIST && attempt < 100; ++attempt) {
    made = ScratchName(ParentPath(dstPath));
    status = symlink(target.c_str(), made.c_str());
  }
  if (status != 0 || (replace && rename(made.c_str(), dstPath.c_str()) != 0)) {
    // Saved before unlink, which may set errno itself.
    int error = errno;
    if (status == 0) unlink(made.c_str());
    ReportFailure(dstPath, error);
    job.failed = true;
    return false;
  }
  ++job.filesCopied;
  ListCopied(job, shownRelative);
  return true;
}

bool CopyFolder(TreeCopy& job, const std::string& srcPath, const std::string& dstPath,
                const std::string& shownRelative, bool topLevel) {
  // Below the top a folder exchanged for a link since CopyEntry looked at it makes open fail,
  // instead of leading the copy out of the tree.
  int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (topLevel ? 0 : O_NOFOLLOW);
  int fd = open(srcPath.c_str(), flags);
  if (fd < 0) {
    ReportFailure(srcPath, errno);
    job.failed = true;
    return false;
  }
  struct stat source;
  fstat(fd, &source);
  DIR* folder = fdopendir(fd);
  if (!folder) {
    close(fd);
    ReportFailure(srcPath, errno);
    job.failed = true;
    return false;
  }
  std::vector<std::string> names = FolderNames(folder);
  // This closes fd as well. Closing before the descent means a deep tree does not hold one
  // descriptor per level.
  closedir(folder);
  std::sort(names.begin(), names.end());

  // Only the folder the user named may be reached through a link; inside the
  // tree a link where a folder should be would lead the copy elsewhere.
  struct stat target;
  // Remembers whether the target folder is ours: one that was already there keeps its own mode and
  // attributes and is not removed when nothing lands in it.
  bool made = false;
  if ((topLevel ? stat(dstPath.c_str(), &target) : lstat(dstPath.c_str(), &target)) == 0) {
    if (!S_ISDIR(target.st_mode)) {
      ReportFailure(dstPath, EEXIST);
      job.failed = true;
      return false;
    }
  } else if (mkdir(dstPath.c_str(), 0700) == 0) {
    // The new folder starts as 0700, so that its children can be written even when the source
    // folder is read-only; its final mode follows after them.
    made = true;
  } else {
    ReportFailure(dstPath, errno);
    job.failed = true;
    return false;
  }

  // Compared with the count afterwards to tell whether anything in this subtree, links included,
  // was copied.
  int before = job.filesCopied;
  for (const std::string& name : names) {
    std::string childSource = JoinPath(srcPath, name);
    std::string childShown = shownRelative.empty() ? ShownName(name) : shownRelative + "\\" + ShownName(name);
    struct stat child;
    if (lstat(childSource.c_str(), &child) != 0) continue;  // gone meanwhile
    if (!job.hidden && (ReadAttributes(childSource) & (ATTR_HIDDEN | ATTR_SYSTEM))) continue;
    if (S_ISDIR(child.st_mode) && !job.recurse) continue;
    // childShown is not empty, and that is how CopyEntry knows this is not the entry the user
    // named: links from here down are copied as links.
    CopyEntry(job, childSource, JoinPath(dstPath, name), childShown);
    // job.failed is shared by the whole recursion, so one failure ends the loops of the outer
    // folders too.
    if (job.failed) break;
  }

  if (made) {
    // A folder whose files were all skipped, for instance because they are hidden, is taken away
    // again unless empty folders are wanted. rmdir refuses a folder that still holds something.
    if (!job.emptyFolders && job.filesCopied == before && !job.failed) {
      rmdir(dstPath.c_str());
      return true;
    }
    mode_t mode = source.st_mode & 07777;
    if (!job.keepReadOnly) mode |= S_IWUSR;
    // Attributes before the mode, since the mode may take away the write permission that storing
    // them needs.
    CarryAttributes(job, srcPath, dstPath);
    chmod(dstPath.c_str(), mode);
  }
  return !job.failed;
}

}  // namespace

std::string ShownPath(const std::string& posixPath) {
  std::string winPath;
  if (ToWindowsPath(posixPath, winPath)) return winPath;
  return ShownName(posixPath);
}

// Takes one line and moves past its line end. From "j\r\nn" it gives "j" and leaves position 3,
// then "n" and position 5, past the size of 4. A blank line and used-up input both give "", so a
// caller that must tell them apart asks InputLeft first.
std::string NextAnswer(Answers& answers) {
  const std::string& text = answers.text;
  if (answers.position >= text.size()) return "";
  std::size_t end = text.find('\n', answers.position);
  if (end == std::string::npos) end = text.size();
  std::string line = text.substr(answers.position, end - answers.position);
  answers.position = end + 1;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

bool InputLeft(const Answers& answers) { return answers.position < answers.text.size(); }

namespace {

// Gives 0 for an answer that is empty or blank.
char FirstLetter(const std::string& answer) {
  std::size_t at = answer.find_first_not_of(" \t");
  if (at == std::string::npos) return 0;
  char c = answer[at];
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// Repeats the question after an unknown letter while input is left: "x" and then the yes letter
// asks twice and agrees. A blank answer counts as no, and so does the end of the input, which also
// keeps the loop finite.
bool AskOverwrite(Answers& answers, std::string& out, const std::string& shownTarget, bool& all) {
  char yes = EnglishOutput() ? 'y' : 'j';
  for (;;) {
    out += Say("Overschrijven ", "Overwrite ") + shownTarget + Say("? (Ja/Nee/Alle): ", "? (Yes/No/All): ");
    // Must come before NextAnswer, which uses up the line: an unknown letter on the last line
    // still has input left here, and the following round ends the loop.
    bool more = InputLeft(answers);
    char answer = FirstLetter(NextAnswer(answers));
    out += "\r\n";
    if (answer == yes) return true;
    if (answer == 'a') {
      all = true;
      return true;
    }
    if (answer == 'n' || !more || answer == 0) return false;
  }
}

// Differs from AskOverwrite on a blank answer: the question is repeated as long as input is left,
// instead of counting as no.
bool AskYesNo(Answers& answers, std::string& out, const std::string& question) {
  char yes = EnglishOutput() ? 'y' : 'j';
  for (;;) {
    out += question;
    bool more = InputLeft(answers);
    char answer = FirstLetter(NextAnswer(answers));
    out += "\r\n";
    if (answer == yes) return true;
    if (answer == 'n' || !more) return false;
  }
}

// Stops at the first unknown switch, so one message is said. The comparison is exact, case
// included.
bool KnownSwitches(const Switches& parsed, std::initializer_list<const char*> known,
                   const char* dutchMessage, const char* englishMessage) {
  for (const std::string& given : parsed.switches) {
    bool found = false;
    for (const char* name : known) found = found || given == name;
    if (!found) {
      InterpError(Say(dutchMessage, englishMessage) + given);
      return false;
    }
  }
  return true;
}

// The count is set right in nine columns: 1 becomes eight blanks, "1" and a blank before the
// words.
std::string CountLine(int count, const char* dutchWords, const char* englishWords) {
  char number[32];
  std::snprintf(number, sizeof number, "%9d ", count);
  return number + std::string(Say(dutchWords, englishWords)) + "\r\n";
}

const char* FileNotFoundText() {
  return Say("Het systeem kan het opgegeven bestand niet vinden.", "The system cannot find the file specified.");
}

const char* PathNotFoundText() {
  return Say("Het systeem kan het opgegeven pad niet vinden.", "The system cannot find the path specified.");
}

const char* SyntaxErrorText() {
  return Say("De syntaxis van de opdracht is onjuist.", "The syntax of the command is incorrect.");
}

// Several errno values share one text. ELOOP is also what opening a link with O_NOFOLLOW gives,
// and it reads as a path not found; values without a text of their own show the C library's
// description between brackets.
std::string ErrorText(int error) {
  switch (error) {
    case ENOENT:
      return FileNotFoundText();
    case ENOTDIR:
    case ELOOP:
      return PathNotFoundText();
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBUSY:
      return Say("Toegang geweigerd.", "Access is denied.");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return Say("Er is niet genoeg ruimte op de schijf.", "There is not enough space on the disk.");
    case ENOTEMPTY:
      return Say("De map is niet leeg.", "The directory is not empty.");
    case EEXIST:
      return Say("Kan geen bestand maken dat al bestaat.", "Cannot create a file when that file already exists.");
    case ENAMETOOLONG:
      return Say("De bestandsnaam of extensie is te lang.", "The filename or extension is too long.");
    case EROFS:
      return Say("Het medium is tegen schrijven beveiligd.", "The media is write protected.");
    case EIO:
      return Say("De aanvraag kan niet worden uitgevoerd vanwege een I/O-apparaatfout.",
                 "The request could not be performed because of an I/O device error.");
    default:
      return Say("De bewerking is mislukt (", "The operation failed (") + std::string(std::strerror(error)) + ").";
  }
}

// Trailing slashes do not count: "/a/b/" gives "b". For "/" the result is empty.
std::string BaseName(const std::string& posixPath) {
  std::string path = posixPath;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The counterpart of BaseName: "/a/b/" gives "/a", "/a" gives "/" and a bare "b" gives ".".
// Repeated calls therefore end at "/" or ".", on which IsInsideOrSame relies.
std::string ParentPath(const std::string& posixPath) {
  std::string path = posixPath;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Works out where the entry will stand: inside the destination when that is a folder, under the
// source's last name, else at the destination itself, existing or new. A trailing separator
// demands an existing folder. On failure the message has been said here and the caller just
// returns.
bool LandingPath(const std::string& destination, const std::string& srcPath, std::string& landing) {
  std::string destPath;
  if (ResolveExisting(destination, destPath)) {
    if (IsFolder(destPath)) {
      landing = JoinPath(destPath, BaseName(srcPath));
      return true;
    }
    if (!EndsInSeparator(destination)) {
      landing = destPath;
      return true;
    }
  } else if (!EndsInSeparator(destination) && ResolveForCreate(destination, destPath)) {
    landing = destPath;
    return true;
  }
  InterpError(PathNotFoundText());
  return false;
}

bool EndsInSeparator(const std::string& winPath) {
  return !winPath.empty() && (winPath.back() == '\\' || winPath.back() == '/');
}

bool IsInsideOrSame(const std::string& inner, const std::string& outer) {
  char* outerReal = realpath(outer.c_str(), nullptr);
  if (!outerReal) return false;
  // The inner path may not exist yet: resolve its deepest existing folder.
  std::string probe = inner;
  char* innerReal = nullptr;
  std::string rest;
  while (!(innerReal = realpath(probe.c_str(), nullptr))) {
    if (probe == "/" || probe == ".") break;
    // Collects the missing tail from back to front. For "/d/a/x/y" with x missing, the probe
    // climbs to "/d/a" while rest grows to "/y" and then "/x/y".
    rest.insert(0, BaseName(probe));
    rest.insert(0, 1, '/');
    probe = ParentPath(probe);
  }
  bool inside = false;
  if (innerReal) {
    std::string full = std::string(innerReal) + rest;
    std::string base = outerReal;
    // The character after the common start must be a slash, or "/d/ab" would count as inside
    // "/d/a".
    inside = full == base || (full.size() > base.size() && full.compare(0, base.size(), base) == 0 &&
                              (base == "/" || full[base.size()] == '/'));
  }
  std::free(innerReal);
  std::free(outerReal);
  return inside;
}

// Compares resolved paths, so a link to a drive's folder is recognised as that root. The file
// system's own root counts even without a drive letter; a path that cannot be resolved does not.
bool IsDriveRoot(const std::string& posixPath) {
  char* real = realpath(posixPath.c_str(), nullptr);
  if (!real) return false;
  bool root = std::string(real) == "/";
  for (char drive = 'A'; drive <= 'Z' && !root; ++drive) {
    std::string driveRoot = DriveRoot(drive);
    if (driveRoot.empty()) continue;
    char* rootReal = realpath(driveRoot.c_str(), nullptr);
    root = rootReal && std::string(rootReal) == real;
    std::free(rootReal);
  }
  std::free(real);
  return root;
}

// Returns 0 or -1 with errno set, as rename does. BuiltinMove looks for EXDEV in it to decide on
// copying, so errno must reach the caller untouched.
int RenameEntry(const std::string& from, const std::string& to, bool noReplace) {
  if (builtinFaults.renameCrossDevice) {
    errno = EXDEV;
    return -1;
  }
  if (!noReplace) return rename(from.c_str(), to.c_str());
  // The kernel tests and renames in one step, so an entry that appears at the target just before
  // is not overwritten.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // These two values lead to the fallback; other errors, EEXIST among them, are the final answer.
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without the no-replace flag: test first.
  struct stat existing;
  if (lstat(to.c_str(), &existing) == 0) {
    errno = EEXIST;
    return -1;
  }
  return rename(from.c_str(), to.c_str());
}

bool CopyFileTo(TreeCopy& job, const std::string& srcPath, const std::string& dstPath) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
  int in = open(srcPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (in < 0) {
    ReportFailure(srcPath, errno);
    job.failed = true;
    return false;
  }
  struct stat source;
  // Looks at the opened descriptor, not at the name again, so the file that is tested is the file
  // that is read.
  if (fstat(in, &source) != 0 || !S_ISREG(source.st_mode)) {
    close(in);
    return SkipSpecial(job, srcPath);
  }
  fcntl(in, F_SETFL, fcntl(in, F_GETFL) & ~O_NONBLOCK);

  struct stat target;
  // lstat sees a link at the target as the link itself; the rename at the end then replaces that
  // link and leaves what it points at alone.
  if (lstat(dstPath.c_str(), &target) == 0 && !MayReplace(job, source, dstPath, target)) {
    close(in);
    return !job.failed;
  }

  std::string scratch;
  // The scratch file is made in the target's own folder, so that the final rename stays within one
  // file system.
  int out = CreateScratch(ParentPath(dstPath), scratch);
  if (out < 0) {
    int error = errno;
    close(in);
    ReportFailure(dstPath, error);
    job.failed = true;
    return false;
  }
  int error = 0;
  // Being static, it is shared by all calls: two copies must not run at the same time in different
  // threads.
  static std::vector<char> buffer(1 << 18);  // one for every copy, not 256 KiB zeroed per file
  for (;;) {
    ssize_t got = read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = errno;
      break;
    }
    // Ends the loop both at the end of the file and on a failed write; error, still 0 in the first
    // case, tells them apart.
    if (got == 0 || !WriteAll(out, buffer.data(), static_cast<std::size_t>(got), error)) break;
  }
  close(in);
  mode_t mode = source.st_mode & 0777;
  // Unless read-only is to be kept, the owner can write to the copy: a source of 0444 becomes
  // 0644.
  if (!job.keepReadOnly) mode |= S_IWUSR;
  if (error == 0) {
    // The flags go on while the copy is still writable: a read-only file
    // takes no extended attribute from its owner.
    CarryAttributes(job, srcPath, scratch);
    fchmod(out, mode);
    // Set after the last write, which would otherwise change the modification time again.
    struct timespec times[2] = {source.st_atim, source.st_mtim};
    futimens(out, times);
    // A move across file systems removes its source after this, so the data must have reached the
    // disk first.
    if (job.syncData && fsync(out) != 0) error = errno;
  }
  // close can bring a late write error. An earlier error is kept, since it is the cause.
  if (close(out) != 0 && error == 0) error = errno;
  // The target changes from old to complete new file in one step; until here a failure leaves it
  // as it was.
  if (error == 0 && rename(scratch.c_str(), dstPath.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(scratch.c_str());
    ReportFailure(dstPath, error);
    job.failed = true;
    return false;
  }
  ++job.filesCopied;
  return true;
}

// Sends an entry to the function for its kind. True means the job may go on, not that something
// was copied: a declined or skipped entry gives true as well.
bool CopyEntry(TreeCopy& job, const std::string& srcPath, const std::string& dstPath,
               const std::string& shownRelative) {
  struct stat source;
  if (lstat(srcPath.c_str(), &source) != 0) {
    ReportFailure(srcPath, errno);
    job.failed = true;
    return false;
  }
  bool topLevel = shownRelative.empty();
  if (S_ISLNK(source.st_mode) && topLevel && job.followNamedLink) {
    // The entry the user named may be a link: what it points at is meant.
    if (IsFolder(srcPath)) return CopyFolder(job, srcPath, dstPath, shownRelative, true);
    // Resolved first because CopyFileTo opens with O_NOFOLLOW and would refuse the link. A link
    // that leads nowhere gives null here and is copied as a link below.
    char* target = realpath(srcPath.c_str(), nullptr);
    if (target) {
      std::string targetPath = target;
      std::free(target);
      return CopyEntry(job, targetPath, dstPath, shownRelative);
    }
  }
  if (S_ISLNK(source.st_mode)) return CopyLink(job, srcPath, source, dstPath, shownRelative);
  if (S_ISDIR(source.st_mode)) return CopyFolder(job, srcPath, dstPath, shownRelative, topLevel);
  if (!S_ISREG(source.st_mode)) return SkipSpecial(job, srcPath);
  // The count is compared, not the result, so that declined and skipped files are not listed as
  // copied.
  int before = job.filesCopied;
  bool copied = CopyFileTo(job, srcPath, dstPath);
  if (job.filesCopied > before) ListCopied(job, shownRelative);
  return copied;
}

namespace {

// Works from the parent's open descriptor and a single name, so a folder higher up that is
// exchanged meanwhile cannot turn the removal elsewhere; path serves the messages. An entry that
// is already gone counts as removed.
bool RemoveAt(int parentFd, const std::string& name, const std::string& path) {
  struct stat entry;
  if (fstatat(parentFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return true;
    ReportFailure(path, errno);
    return false;
  }
  // A link to a folder lands here too, as the lookup did not follow it: the link goes and its
  // target stays.
  if (!S_ISDIR(entry.st_mode)) {
    if (unlinkat(parentFd, name.c_str(), 0) == 0 || errno == ENOENT) return true;
    ReportFailure(path, errno);
    return false;
  }
  int open_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = openat(parentFd, name.c_str(), open_flags);
  if (fd < 0 && errno == EACCES) {
    // A folder without read or search permission is still the user's own.
    fchmodat(parentFd, name.c_str(), (entry.st_mode & 07777) | S_IRWXU, 0);
    fd = openat(parentFd, name.c_str(), open_flags);
  }
  if (fd < 0) {
    ReportFailure(path, errno);
    return false;
  }
  struct stat opened;
  if (fstat(fd, &opened) == 0 && (opened.st_mode & S_IRWXU) != S_IRWXU)
    fchmod(fd, (opened.st_mode & 07777) | S_IRWXU);  // a read-only folder keeps its files otherwise
  // From here the DIR owns fd and closedir closes it; if this call fails, fd must still be closed
  // by hand.
  DIR* folder = fdopendir(fd);
  if (!folder) {
    close(fd);
    ReportFailure(path, errno);
    return false;
  }
  std::vector<std::string> names = FolderNames(folder);
  bool whole = true;
  // RemoveAt stands left of the &&, so the remaining children are still removed after one has
  // failed.
  for (const std::string& child : names) whole = RemoveAt(dirfd(folder), child, JoinPath(path, child)) && whole;
  closedir(folder);
  // The child that stayed has already been reported; trying the folder too would add a second
  // message about it not being empty.
  if (!whole) return false;
  if (unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0) return true;
  ReportFailure(path, errno);
  return false;
}

}  // namespace

// Opens the parent once and leaves the rest to RemoveAt. What cannot be removed is reported and
// stays, and the result is then false.
bool RemoveTree(const std::string& posixPath) {
  std::string parent = ParentPath(posixPath);
  int parentFd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parentFd < 0) {
    ReportFailure(posixPath, errno);
    return false;
  }
  bool removed = RemoveAt(parentFd, BaseName(posixPath), posixPath);
  close(parentFd);
  return removed;
}

// Makes the missing folders of a path one after the other from the front. existed tells whether
// the last one was already there. When a later folder fails, those made before it stay.
bool MakeFolders(const std::string& winPath, std::string& posixPath, bool& existed) {
  existed = false;
  std::string path = winPath;
  std::size_t headLength = 0;
  if (path.size() >= 2 && path[1] == ':') headLength = 2;
  if (path.size() > headLength && (path[headLength] == '\\' || path[headLength] == '/')) ++headLength;
  while (path.size() > headLength && EndsInSeparator(path)) path.pop_back();
  std::vector<std::size_t> ends;  // where each prefix of the path ends
  for (std::size_t at = headLength; at < path.size(); ++at) {
    bool separator = path[at] == '\\' || path[at] == '/';
    // Marks an end at the first of several separators. "C:\a\\b" has a head of 3 and gets the ends
    // 4 and 7, so the prefixes are "C:\a" and "C:\a\\b".
    if (separator && at > headLength && path[at - 1] != '\\' && path[at - 1] != '/') ends.push_back(at);
  }
  ends.push_back(path.size());
  if (path.size() == headLength) {
    // A drive or a root: it exists or it is not there at all.
    if (!ResolveExisting(path, posixPath)) {
      InterpError(PathNotFoundText());
      return false;
    }
    existed = true;
    return true;
  }
  for (std::size_t i = 0; i < ends.size(); ++i) {
    std::string prefix = path.substr(0, ends[i]);
    bool last = i + 1 == ends.size();
    if (ResolveExisting(prefix, posixPath)) {
      if (IsFolder(posixPath)) {
        if (last) existed = true;
        continue;
      }
      // Something other than a folder in the last place also gives true with existed set; the
      // caller has to look at posixPath to tell. Earlier in the path it is an error, since nothing
      // can be made below it.
      if (last) {
        existed = true;
        return true;
      }
      InterpError(PathNotFoundText());
      return false;
    }
    if (!ResolveForCreate(prefix, posixPath)) {
      InterpError(PathNotFoundText());
      return false;
    }
    // EEXIST is accepted because another program may have made the folder since the lookup above.
    if (mkdir(posixPath.c_str(), 0777) != 0 && errno != EEXIST) {
      InterpError(ErrorText(errno));
      return false;
    }
  }
  return true;
}
