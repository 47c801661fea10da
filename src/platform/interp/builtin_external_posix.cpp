// start and external programs on POSIX: posix_spawn from an argument array,
// pipes polled for a captured run. The program names the helpers by their
// Windows names (7za.exe, UnRAR.exe, Notepad.exe, its hex editor); those map
// to what this system has.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/interp/builtin_support.h"
#include "platform/interp/external.h"
#include "platform/console/console.h"
#include "platform/files/files.h"
#include "platform/interp/interp.h"
#include "platform/files/paths.h"

extern char** environ;

namespace {

// The environment a started program gets: the program's own, without
// ZAVRO_CD_FILE, which names the file of the shell that started this copy:
// a second copy started from Ctrl+O's shell or an editor must not write the
// outer shell's cd.
std::vector<char*> ChildEnvironment() {
  std::vector<char*> entries;
  for (char** entry = environ; entry && *entry; ++entry) {
    if (std::strncmp(*entry, "ZAVRO_CD_FILE=", 14) != 0) entries.push_back(*entry);
  }
  entries.push_back(nullptr);
  return entries;
}

// A program by its POSIX name: a path as it stands, else the first match on
// PATH, exactly or case-blind. Only absolute PATH entries count: an empty or
// relative one would stand for the folder being browsed, where a planted
// file must never run.
std::string FindProgram(const std::string& name, bool caseBlind) {
  if (name.empty()) return "";
  if (name.find('/') != std::string::npos) return IsRunnableFile(name) ? name : "";
  const char* path = std::getenv("PATH");
  for (const std::string& folder : SplitWords(path ? path : "/usr/local/bin:/usr/bin:/bin", ':')) {
    if (folder.empty() || folder[0] != '/') continue;
    if (!caseBlind) {
      std::string candidate = JoinPath(folder, name);
      if (IsRunnableFile(candidate)) return candidate;
      continue;
    }
    DIR* listing = opendir(folder.c_str());
    if (!listing) continue;
    std::string found;
    while (dirent* entry = readdir(listing)) {
      if (strcasecmp(entry->d_name, name.c_str()) == 0 && IsRunnableFile(JoinPath(folder, entry->d_name))) {
        found = JoinPath(folder, entry->d_name);
        break;
      }
    }
    closedir(listing);
    if (!found.empty()) return found;
  }
  return "";
}

// A command kept in an environment variable, such as EDITOR="emacs -nw":
// its words, the first one found as a program.
std::vector<std::string> CommandFromVariable(const char* variable) {
  const char* value = std::getenv(variable);
  std::vector<std::string> words = SplitWords(value ? value : "", ' ');
  if (words.empty()) return {};
  words[0] = FindProgram(words[0], false);
  if (words[0].empty()) return {};
  return words;
}

std::vector<std::string> FirstInstalled(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    std::string found = FindProgram(name, false);
    if (!found.empty()) return {found};
  }
  return {};
}

// The program asks an archive lister for its listing with the command "l".
bool AsksForListing(const std::vector<Word>& args) {
  return !args.empty() && !args[0].quoted && LowerAscii(args[0].text) == "l";
}

// Debian's unrar-free, also installed as "unrar", takes the listing command
// as "-t" where the other unrar takes "l".
bool IsUnrarFree(const std::string& program) {
  char* real = realpath(program.c_str(), nullptr);
  bool unrarFree = real && BaseName(real) == "unrar-free";
  std::free(real);
  return unrarFree;
}

// Where the lister named is not installed, bsdtar lists ZIP and RAR archives
// alike ("bsdtar -tvf ARCHIVE"); it stands in for the listing command only.
std::vector<std::string> ListerFallback(std::vector<Word>& args) {
  if (!AsksForListing(args)) return {};
  std::vector<std::string> command = FirstInstalled({"bsdtar"});
  if (command.empty()) return {};
  command.push_back("-tvf");
  args.erase(args.begin());
  return command;
}

// A name with a folder part is that file only; a bare name is looked up as
// written, then as the counterpart of a well-known Windows helper, then
// case-blind without ".exe".
std::vector<std::string> CommandFor(const std::string& written, std::vector<Word>& args) {
  if (HasFolderPart(written)) {
    std::string found = ProgramAtPath(written);
    if (found.empty()) return {};
    return {found};
  }
  std::string name = Cp850ToUtf8(written);
  std::string found = FindProgram(name, false);
  if (!found.empty()) return {found};

  std::string stem = name;
  std::string lower = LowerAscii(name);
  if (lower.size() > 4 && (lower.ends_with(".exe") || lower.ends_with(".com"))) {
    stem.resize(stem.size() - 4);
    lower.resize(lower.size() - 4);
  }
  std::vector<std::string> command;
  if (lower == "notepad" || lower == "notepad++" || lower == "wordpad" || lower == "write") {
    command = CommandFromVariable("VISUAL");
    if (command.empty()) command = CommandFromVariable("EDITOR");
    if (command.empty()) command = FirstInstalled({"nano", "vi"});
  } else if (lower == "mob" || lower == "hxd" || lower == "frhed" || lower == "xvi32") {
    command = CommandFromVariable("HEXEDITOR");
    if (command.empty()) command = FirstInstalled({"hexedit", "bvi", "dhex", "hexer"});
  } else if (lower == "7za" || lower == "7z" || lower == "7zg") {
    command = FirstInstalled({"7za", "7z", "7zz"});
    if (command.empty()) command = ListerFallback(args);
  } else if (lower == "unrar" || lower == "rar" || lower == "winrar") {
    command = FirstInstalled({"unrar", "unrar-free", "rar"});
    if (command.empty()) command = ListerFallback(args);
  }
  if (!command.empty()) return command;
  found = FindProgram(stem, true);
  if (!found.empty()) return {found};
  return {};
}

}  // namespace

std::vector<std::string> ProgramCandidates(const std::string& written) {
  std::string lower = LowerAscii(written);
  if (lower.ends_with(".exe") || lower.ends_with(".com")) return {written, written.substr(0, written.size() - 4)};
  return {written, written + ".exe"};
}

bool IsRunnableFile(const std::string& path) {
  struct stat entry;
  return stat(path.c_str(), &entry) == 0 && S_ISREG(entry.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::vector<std::string> ProgramCommand(const std::string& written, std::vector<Word>& args) {
  std::vector<std::string> command = CommandFor(written, args);
  if (!command.empty() && AsksForListing(args) && IsUnrarFree(command[0])) args[0].text = "-t";
  return command;
}

std::string ProgramPathForm(const std::string& systemPath) { return systemPath; }

namespace {

std::vector<char*> ArgumentPointers(std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Feeds the input, collects the output and hands error lines to the console
// until the program has closed both.
void Pump(int inFd, const std::string& input, int outFd, int errFd, std::string& output) {
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);  // a program that stops reading must not end this one
  std::size_t written = 0;
  std::string errors;
  char buffer[65536];
  while (inFd >= 0 || outFd >= 0 || errFd >= 0) {
    pollfd fds[3];
    int count = 0;
    if (inFd >= 0) fds[count++] = {inFd, POLLOUT, 0};
    if (outFd >= 0) fds[count++] = {outFd, POLLIN, 0};
    if (errFd >= 0) fds[count++] = {errFd, POLLIN, 0};
    if (poll(fds, static_cast<nfds_t>(count), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < count; ++i) {
      if (!fds[i].revents) continue;
      int fd = fds[i].fd;
      if (fd == inFd) {
        ssize_t sent = write(fd, input.data() + written, std::min<std::size_t>(input.size() - written, 65536));
        if (sent > 0) written += static_cast<std::size_t>(sent);
        if ((sent < 0 && errno != EINTR && errno != EAGAIN) || written == input.size()) {
          close(inFd);
          inFd = -1;
        }
        continue;
      }
      ssize_t got = read(fd, buffer, sizeof buffer);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got <= 0) {
        close(fd);
        (fd == outFd ? outFd : errFd) = -1;
        continue;
      }
      (fd == outFd ? output : errors).append(buffer, static_cast<std::size_t>(got));
      for (std::size_t end; fd == errFd && (end = errors.find('\n')) != std::string::npos;) {
        std::string line = errors.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        InterpError(Utf8ToCp850(line));
        errors.erase(0, end + 1);
      }
    }
  }
  if (!errors.empty()) InterpError(Utf8ToCp850(errors));
  sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace

int RunProgram(const std::vector<std::string>& command, const std::string& input, std::string* captured,
               const std::string& shownName) {
  std::vector<std::string> argv = command;
  std::string folder;
  bool haveFolder = ResolveExisting(CurrentFolder(), folder);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int inPipe[2] = {-1, -1};
  int outPipe[2] = {-1, -1};
  int errPipe[2] = {-1, -1};
  if (!input.empty() && pipe2(inPipe, O_CLOEXEC) == 0) {
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
  } else if (captured) {
    // A collected run must not read the terminal the screen is drawn on.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (captured && pipe2(outPipe, O_CLOEXEC) == 0 && pipe2(errPipe, O_CLOEXEC) == 0) {
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  }
  if (haveFolder) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigfillset(&signals);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> pointers = ArgumentPointers(argv);
  // While a program has the terminal, Ctrl+C and Ctrl+\ are its keys: this
  // one waits through them, as a shell does for its foreground command.
  struct sigaction ignore = {}, previousInterrupt = {}, previousQuit = {};
  ignore.sa_handler = SIG_IGN;
  if (!captured) {
    BeginExternalProgram();
    sigaction(SIGINT, &ignore, &previousInterrupt);
    sigaction(SIGQUIT, &ignore, &previousQuit);
  }
  pid_t child = 0;
  std::vector<char*> environment = ChildEnvironment();
  int failure = posix_spawn(&child, pointers[0], &actions, &attributes, pointers.data(), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  for (int fd : {inPipe[0], outPipe[1], errPipe[1]})
    if (fd >= 0) close(fd);
  std::string output;
  if (failure == 0) {
    Pump(inPipe[1], input, outPipe[0], errPipe[0], output);
  } else {
    for (int fd : {inPipe[1], outPipe[0], errPipe[0]})
      if (fd >= 0) close(fd);
  }
  int status = 0;
  while (failure == 0) {
    // A program with the terminal that stops takes this one with it.
    pid_t ended = waitpid(child, &status, captured ? 0 : WUNTRACED);
    if (ended < 0 && errno == EINTR) continue;
    if (ended == child && WIFSTOPPED(status)) {
      StopWithExternalProgram(child, getpgid(child));
      continue;
    }
    break;
  }
  if (!captured) {
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGQUIT, &previousQuit, nullptr);
    EndExternalProgram();
  }
  if (failure != 0) {
    NotRecognised(shownName);
    return NOT_FOUND_STATUS;
  }
  if (captured) *captured += Utf8ToCp850(output);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

namespace {

// Starts argv on its own, as start without /wait does: it neither waits for
// nor reads the terminal, and leaves no process behind to be collected.
int RunDetached(std::vector<std::string> argv) {
  std::string folder;
  bool haveFolder = ResolveExisting(CurrentFolder(), folder);
  std::vector<char*> pointers = ArgumentPointers(argv);
  std::vector<char*> environment = ChildEnvironment();
  pid_t child = fork();
  if (child < 0) {
    InterpError(ErrorText(errno));
    return 1;
  }
  if (child == 0) {
    setsid();
    if (fork() != 0) _exit(0);
    int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &standard, nullptr);
    if (haveFolder && chdir(folder.c_str()) != 0) _exit(126);
    execve(pointers[0], pointers.data(), environment.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return 0;
}

}  // namespace

void RunInteractiveShell() {
  const char* shell = std::getenv("SHELL");
  std::string program = shell && shell[0] == '/' && IsRunnableFile(shell) ? shell : "/bin/sh";
  RunProgram({program}, "", nullptr, Utf8ToCp850(program));
}

int OpenEntry(const std::string& posixPath, bool wait) {
  std::vector<std::string> opener = CommandFromVariable("ZAVRO_OPENER");
  if (opener.empty()) opener = FirstInstalled({"xdg-open"});
  if (opener.empty()) {
    const char* chosen = std::getenv("ZAVRO_OPENER");
    NotRecognised(chosen && *chosen ? chosen : "xdg-open");
    return NOT_FOUND_STATUS;
  }
  opener.push_back(posixPath);
  if (wait) return RunProgram(opener, "", nullptr, opener[0]);
  return RunDetached(opener);
}
