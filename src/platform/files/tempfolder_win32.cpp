// The folder temp stands for on Win32 when the user set none, and the check
// that a folder is private to the user: owned by the user (or by the
// administrators' group that an elevated user's files get), and writable
// through its access list by nobody but the user, the system and the
// administrators. Where the system keeps no access list for the folder
// (some file systems, some of Wine) only what it does keep is checked.
#include "platform/files/system_win32.h"

#include <aclapi.h>

#include <string>

#include "platform/files/paths.h"

namespace {

// The SIDs that may own a private folder or write in it besides the user.
bool TrustedSid(PSID sid) {
  WELL_KNOWN_SID_TYPE trusted[] = {WinLocalSystemSid, WinBuiltinAdministratorsSid, WinCreatorOwnerSid};
  for (WELL_KNOWN_SID_TYPE type : trusted) {
    if (IsWellKnownSid(sid, type)) return true;
  }
  return false;
}

bool UserSid(std::string& sid) {
  HANDLE token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  DWORD length = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &length);
  sid.assign(length, '\0');
  bool known = length > 0 && GetTokenInformation(token, TokenUser, sid.data(), length, &length);
  CloseHandle(token);
  return known;
}

// "" when the folder's owner and access list make it the user's alone;
// else the words for the message.
std::string OwnerProblem(const std::string& folder) {
  std::string user;
  PSID owner = nullptr;
  PACL access = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  std::wstring wide = ToWide(folder);
  if (!UserSid(user) || GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT,
                                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                                              nullptr, &access, nullptr, &descriptor) != ERROR_SUCCESS) {
    return "";
  }
  PSID self = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
  std::string problem;
  if (owner && !EqualSid(owner, self) && !TrustedSid(owner)) problem = "is niet van u";
  const ACCESS_MASK WRITING = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_WRITE_DATA | FILE_DELETE_CHILD |
                              WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
  for (DWORD i = 0; problem.empty() && access && i < access->AceCount; ++i) {
    ACE_HEADER* ace = nullptr;
    if (!GetAce(access, i, reinterpret_cast<void**>(&ace)) || ace->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    auto* allowed = reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace);
    PSID who = &allowed->SidStart;
    if ((allowed->Mask & WRITING) && !EqualSid(who, self) && !TrustedSid(who)) {
      problem = "is ook voor anderen beschrijfbaar";
    }
  }
  LocalFree(descriptor);
  return problem;
}

}  // namespace

void ChooseTempFolder() {
  if (tempChoice.made) return;
  tempChoice = TempChoice{};
  tempChoice.made = true;
  wchar_t buffer[MAX_PATH + 2];
  DWORD length = GetTempPathW(MAX_PATH + 2, buffer);
  std::string candidates[2];
  if (length > 0 && length <= MAX_PATH + 1) candidates[0] = FromWide(buffer, static_cast<int>(length));
  std::string local;
  if (UserVariable("LOCALAPPDATA", local) && FullSystemPath(local)) candidates[1] = local + "\\zavro";
  for (std::string& folder : candidates) {
    if (folder.empty()) continue;
    while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    tempChoice.tried += (tempChoice.tried.empty() ? "" : ", ") + folder;
    CreateDirectoryW(LongPath(folder).c_str(), nullptr);
    if (PrivateFolderProblem(folder).empty()) {
      tempChoice.folder = folder;
      return;
    }
  }
}

std::string PrivateFolderProblem(const std::string& folder) {
  if (!IsFolder(folder)) return "bestaat niet of is geen map";
  std::string win;
  if (!ToWindowsPath(folder, win)) return "ligt buiten alle stations";
  return OwnerProblem(folder);
}
