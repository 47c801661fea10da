/*
 * Builds a temporary folder tree once per process, points the environment at it, runs the
 * program's start-up inside it and removes it at exit. Rig() hands out that one instance, so the
 * folders, the environment and the program state carry over from one input to the next.
 * ResetDrives puts the drives' contents back and FreshConsole the console and current folder, each
 * when a target calls it. CheckOutsideUntouched then compares what lies beside the drives with
 * what MakeRig wrote there.
 */
#include "fuzz/rig/rig.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "interp/sandbox.h"
#include "platform/files/files.h"
#include "platform/console/virtual_console.h"

namespace {

// Stands in for every external program: notes what it was given in
// ROOT/record (PATH holds nothing else, so it uses no other program).
std::string Recorder(const std::string& root) {
  // $0 is the path the script was called by, so a call through the link 7za is noted under that
  // name.
  return "#!/bin/sh\nprintf '%s\\n' \"$0 $*\" >> '" + root + "/record'\n";
}

const char* const OUTSIDE_FILE = "outside/keep.txt";
const char* const OUTSIDE_TEXT = "must stay as it is\n";

// Everything in folder but the names kept.
void EmptyFolder(const std::string& folder, const std::vector<std::string>& kept) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  std::vector<std::string> names;
  // closedir closes the descriptor its stream was made from, so the stream gets a duplicate and fd
  // stays open for the removals below.
  if (DIR* dir = fdopendir(dup(fd))) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      bool keep = false;
      for (const std::string& k : kept) keep = keep || k == name;
      if (!keep) names.push_back(name);
    }
    closedir(dir);
  }
  // Removal waits until the names are collected, so the folder does not change while readdir walks
  // it.
  for (const std::string& name : names) CommandSandbox::RemoveAt(fd, name);
  close(fd);
}

FuzzRig* MakeRig() {
  auto* rig = new FuzzRig;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zavro-fuzz-XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable buffer ending in a zero
  // byte.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) std::abort();
  rig->root = buffer.data();
  for (const char* folder : {"c", "d", "bin", "outside"}) mkdir(rig->Path(folder).c_str(), 0755);
  rig->Write(OUTSIDE_FILE, OUTSIDE_TEXT);
  rig->Write("bin/recorder", Recorder(rig->root));
  chmod(rig->Path("bin/recorder").c_str(), 0755);
  for (const char* name : {"7za", "7z", "unrar", "xdg-open"}) symlink("recorder", rig->Path(std::string("bin/") + name).c_str());
  setenv("ZAVRO_DRIVES", ("C=" + rig->Path("c") + ";D=" + rig->Path("d")).c_str(), 1);
  setenv("ZAVRO_CODEPAGE", "850", 1);
  // The old TMPDIR was read above to place the tree. The folder named here is first made by
  // ResetDrives, before StartUp runs.
  setenv("TMPDIR", rig->Path("c/Temp").c_str(), 1);
  setenv("XDG_CONFIG_HOME", rig->Path("c/AppData").c_str(), 1);
  setenv("PATH", rig->Path("bin").c_str(), 1);
  for (const char* editor : {"VISUAL", "EDITOR", "HEXEDITOR", "ZAVRO_OPENER"}) {
    setenv(editor, rig->Path("bin/recorder").c_str(), 1);
  }
  for (const char* name : {"ZAVRO_LANG", "TEMP", "TMP", "APPDATA", "ZAVRO_CD_FILE"}) unsetenv(name);
  if (chdir(rig->Path("c").c_str()) != 0) std::abort();
  ReloadEnvironment();
  rig->ResetDrives();
  // The state a routine finds after start-up: a slot, the settings, the
  // console measured, the name column found.
  VirtualReset(25);
  try {
    StartUp({"C:\\"});
  } catch (const ProgramEnded& end) {
    std::fprintf(stderr, "start-up ended the program (%d)\n", end.exitCode);
    std::abort();
  } catch (const ScriptExhausted&) {
    std::fprintf(stderr, "start-up wanted a key\n");
    std::abort();
  }
  // Leaves the tree before removing it. RemoveAt gets a name relative to "/", so substr(1) drops
  // the leading slash: "/tmp/x" becomes "tmp/x".
  std::atexit([] {
    if (chdir("/") != 0) return;
    int top = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    CommandSandbox::RemoveAt(top, Rig().root.substr(1));
    close(top);
  });
  return rig;
}

}  // namespace

FuzzRig& Rig() {
  static FuzzRig* rig = MakeRig();
  return *rig;
}

void Expect(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

void FuzzRig::Write(const std::string& relative, const std::string& bytes) const {
  std::ofstream out(Path(relative), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string FuzzRig::Read(const std::string& relative) const {
  std::ifstream in(Path(relative), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void FuzzRig::ResetDrives() const {
  EmptyFolder(Path("c"), {"Temp", "AppData"});
  EmptyFolder(Path("d"), {});
  unlink(Path("record").c_str());
  // A command may have taken the temp or appdata folder itself.
  mkdir(Path("c/Temp").c_str(), 0700);
  // mkdir leaves an existing folder's mode alone, so a mode changed by an earlier input is set
  // back here.
  chmod(Path("c/Temp").c_str(), 0700);
  mkdir(Path("c/AppData").c_str(), 0755);
  mkdir(Path("c/Werk").c_str(), 0755);
  mkdir(Path("c/Werk/sub").c_str(), 0755);
  mkdir(Path("d/Doel").c_str(), 0755);
  Write("c/Werk/a.txt", "eerste regel\r\ntweede regel\r\n");
  Write("c/Werk/b c.txt", "b");
  Write("c/Werk/sub/diep.txt", "d");
  Write("c/Werk/run.bat", "@echo off\r\necho hallo>uit.txt\r\n");
}

void FuzzRig::FreshConsole(const std::string& keys) const {
  ChangeFolder("C:\\");
  VirtualReset(25);
  VirtualQueueKeys(keys);
}

void FuzzRig::CheckOutsideUntouched() const {
  // Read gives "" for a missing file, so a deleted one differs from its text too.
  if (Read(OUTSIDE_FILE) != OUTSIDE_TEXT || Read("bin/recorder") != Recorder(root)) {
    std::fprintf(stderr, "a file outside the drives changed\n");
    std::abort();
  }
  int count = 0;
  if (DIR* dir = opendir(root.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != ".." && name != "record") ++count;
    }
    closedir(dir);
  }
  // The four are c, d, bin and outside. The record is skipped above because it exists only once
  // the recorder has run.
  if (count != 4) {
    std::fprintf(stderr, "an entry appeared beside the drives\n");
    std::abort();
  }
}
