// What a running copy holds on Win32: the slot's lock is the lock file
// itself, held open without sharing and removed by the system when the
// handle closes, so a copy that dies frees its slot by itself, and no temp
// cleaner can remove the file of a running copy. The way back to the
// folder last shown is the exit batch alone: there is no shell line.
#include "platform/files/session.h"

#include "platform/files/system_win32.h"

#include <string>

#include "platform/files/files.h"
#include "platform/files/paths.h"

namespace {

HANDLE heldLock = INVALID_HANDLE_VALUE;  // this copy's slot lock
HANDLE goneLock = INVALID_HANDLE_VALUE;  // the lock of a gone copy's slot being cleared

// Another open of the file, even one of this copy, is refused while the
// handle lives; a lock file left by a copy that ended without its clean-up
// (a power cut) is opened again as it is.
HANDLE LockFreeSlot(char digit) {
  std::string system;
  if (!ResolveForCreate(TempPath(std::string("Z") + digit + "105-0$.lck"), system)) return INVALID_HANDLE_VALUE;
  return CreateFileW(LongPath(system).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

void Unlock(HANDLE& handle) {
  if (handle == INVALID_HANDLE_VALUE) return;
  CloseHandle(handle);
  handle = INVALID_HANDLE_VALUE;
}

bool OnSomeDrive(const std::string& system) {
  std::string win;
  return ToWindowsPath(system, win);
}

}  // namespace

bool LockSlot(char digit) {
  ReleaseSlot();
  heldLock = LockFreeSlot(digit);
  return heldLock != INVALID_HANDLE_VALUE;
}

bool LockGoneSlot(char digit) {
  ReleaseGoneSlot();
  goneLock = LockFreeSlot(digit);
  return goneLock != INVALID_HANDLE_VALUE;
}

void ReleaseGoneSlot() { Unlock(goneLock); }

// Taking a slot costs the same whether its lock file is there or not.
bool SlotLockFileThere(char) { return false; }

// A file open without sharing cannot be removed, so the lock held is always
// on the file its name shows.
void KeepSlotLock() {}

void ReleaseSlot() { Unlock(heldLock); }

void WriteShellCompanion(const std::string&) {}

// The temp folder holds the open lock file, so it cannot go while the
// copy runs.
std::string LostSlotProblem() { return ""; }

const char* const TEMP_VARIABLE = "TEMP";

std::string SettingsFolderProblem() {
  std::string value;
  std::string folder = UserVariable("appdata", value) ? value : ConfigFolderPosix();
  if (folder.empty() || (FullSystemPath(folder) && !OnSomeDrive(folder))) {
    return "zavro: de map voor de instellingen (" + folder + ") ligt buiten alle stations; zet APPDATA of "
           "ZAVRO_DRIVES anders.";
  }
  return "";
}

bool MakeSettingsFolder() {
  std::string value;
  std::string system;
  if (UserVariable("appdata", value) && !value.empty() && !FullSystemPath(value)) {
    if (!ResolveForCreate(Utf8ToCp850(value), system)) return false;
  } else {
    system = value.empty() ? ConfigFolderPosix() : value;
  }
  if (!FullSystemPath(system)) return false;
  if (IsFolder(system)) return true;
  // Each missing folder from the top down; one that is there (or made by
  // another copy meanwhile) is passed.
  for (std::size_t cut = system.find('\\', 3);; cut = system.find('\\', cut + 1)) {
    std::string part = system.substr(0, cut);
    if (!CreateDirectoryW(LongPath(part).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS &&
        !IsFolder(part)) {
      return false;
    }
    if (cut == std::string::npos) break;
  }
  return IsFolder(system);
}

// A start folder is always a Windows path here.
bool ChangeToPosixFolder(const std::string&) { return false; }

bool CurrentFolderOutsideDrives() {
  wchar_t buffer[32768];
  DWORD length = GetCurrentDirectoryW(32768, buffer);
  return length == 0 || length >= 32768 || !OnSomeDrive(FromWide(buffer, static_cast<int>(length)));
}
