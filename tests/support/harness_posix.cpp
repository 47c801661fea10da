// The sandbox's folders on POSIX: a mkdtemp folder below TMPDIR as it was
// before the first sandbox pointed TMPDIR into itself.
#include "support/harness.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/harness_system.h"

namespace fs = std::filesystem;

namespace {

// The folder sandboxes are made in, taken before the first sandbox points
// TMPDIR into itself.
const std::string& SandboxParent() {
  static const std::string parent = [] {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp");
  }();
  return parent;
}

}  // namespace

const char* const SANDBOX_TEMP_VARIABLE = "TMPDIR";
const char* const SANDBOX_CONFIG_VARIABLE = "XDG_CONFIG_HOME";

std::string NewSandboxRoot() {
  std::string pattern = SandboxParent() + "/zavro-test-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
  return buffer.data();
}

// The program takes TMPDIR itself only when nobody else can write in it,
// whatever the umask.
void MakeFolderPrivate(const std::string& path) { chmod(path.c_str(), 0700); }

bool EnterSandboxFolder(const std::string& path) { return chdir(path.c_str()) == 0; }

void RemoveSandbox(const std::string& root) {
  if (chdir(SandboxParent().c_str()) != 0) return;
  std::error_code error;
  chmod(root.c_str(), 0700);
  // Folders a test made unreadable are opened again so that they can go.
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_directory(error) && !it->is_symlink(error)) chmod(it->path().c_str(), 0700);
  }
  fs::remove_all(root, error);
}

std::string Sandbox::Path(const std::string& relative) const {
  return relative.empty() ? root : root + "/" + relative;
}

void Sandbox::Folder(const std::string& relative) const { fs::create_directories(Path(relative)); }

void Sandbox::File(const std::string& relative, const std::string& content) const {
  fs::create_directories(fs::path(Path(relative)).parent_path());
  std::ofstream out(Path(relative), std::ios::binary | std::ios::trunc);
  out << content;
}

void SetEntryTime(const std::string& path, std::time_t when) {
  struct timeval times[2];
  times[0].tv_sec = times[1].tv_sec = when;
  times[0].tv_usec = times[1].tv_usec = 0;
  lutimes(path.c_str(), times);
}

std::string Sandbox::Read(const std::string& relative) const {
  std::ifstream in(Path(relative), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Sandbox::Exists(const std::string& relative) const {
  struct stat info;
  return lstat(Path(relative).c_str(), &info) == 0;
}

std::vector<std::string> Sandbox::List(const std::string& relative) const {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(Path(relative), error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}
