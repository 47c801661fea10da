// The sandbox's folders on Win32: a fresh folder below the user's temp
// folder, named through "\\?\" paths so that the exact names a test makes
// ("x.", "a ") are the ones on disk.
#include "support/harness.h"

#include <algorithm>
#include <ctime>

#include "support/fixture_win32.h"
#include "support/harness_system.h"

const char* const SANDBOX_TEMP_VARIABLE = "TEMP";
const char* const SANDBOX_CONFIG_VARIABLE = "APPDATA";

std::string NewSandboxRoot() { return MakeFreshFolder("zavro-test-"); }

// A folder made below the user's own temp folder is the user's already.
void MakeFolderPrivate(const std::string&) {}

bool EnterSandboxFolder(const std::string& path) { return EnterFolder(path); }

// Windows keeps a process's current folder from being removed.
void RemoveSandbox(const std::string& root) {
  EnterFolder(root.substr(0, root.find_last_of('\\')));
  RemoveWholeTree(root);
}

std::string Sandbox::Path(const std::string& relative) const {
  std::string native = relative;
  std::replace(native.begin(), native.end(), '/', '\\');
  return native.empty() ? root : root + "\\" + native;
}

void Sandbox::Folder(const std::string& relative) const { MakeFolders(Path(relative)); }

void Sandbox::File(const std::string& relative, const std::string& content) const {
  WriteWhole(Path(relative), content);
}

void SetEntryTime(const std::string& path, std::time_t when) { SetModified(path, when); }

std::string Sandbox::Read(const std::string& relative) const { return ReadWhole(Path(relative)); }

bool Sandbox::Exists(const std::string& relative) const { return EntryThere(Path(relative)); }

std::vector<std::string> Sandbox::List(const std::string& relative) const { return NamesIn(Path(relative)); }
