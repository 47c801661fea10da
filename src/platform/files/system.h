// Internal to src/platform/files: what the portable half of the file
// services (paths.cpp, files_common.cpp, session.cpp, tempfolder.cpp)
// asks of its system's half (the _posix.cpp and _win32.cpp files beside
// them).
//
// A system path is the path the system itself takes: a POSIX path on
// Linux, the UTF-8 form of a full Win32 path on Windows (paths.h calls it
// the POSIX path). The drive map holds each letter's root in that form;
// the portable half reads ZAVRO_DRIVES, walks a Windows path name by name
// and keeps each drive's current folder, the system's half looks the
// names up.
//
//     std::string folder = JoinSystem(drives.roots['D' - 'A'], {"Werk"});
//     // "/srv/d/Werk" on Linux, "D:\Werk" on Windows
#pragma once

#include <string>
#include <vector>

#include "platform/files/paths.h"

struct DriveMap {
  bool loaded = false;                         // read from the environment since the start
  std::string roots[26];                       // system path of each letter's root, "" unmapped
  std::vector<std::string> currentNames[26];   // system names below the root
  char currentDrive = 'C';                     // the drive a path without a letter is on
  bool english = false;                        // ZAVRO_LANG=en
};

// The one drive map of the process (paths.cpp).
extern DriveMap drives;

inline bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Appends the names of path from start on, split at any of separators,
// with "." taken away and ".." taking away the name before it.
void CollapseNames(const std::string& path, std::size_t start, const char* separators,
                   std::vector<std::string>& names);

// Case folding for code page 850 bytes: ASCII and the accented letters
// (UpperCp850, from the system); asciiUpper serves UTF-8 names, whose
// bytes past ASCII are parts of characters, not letters.
unsigned char UpperCp850(unsigned char byte);
struct FoldTables {
  unsigned char upper[256];
  unsigned char asciiUpper[256];
  FoldTables() {
    for (int b = 0; b < 256; ++b) {
      asciiUpper[b] = static_cast<unsigned char>(b >= 'a' && b <= 'z' ? b - 32 : b);
      upper[b] = b < 128 ? asciiUpper[b] : UpperCp850(static_cast<unsigned char>(b));
    }
  }
};
const FoldTables& Folds();

// Loads the drive map on first use (ReloadEnvironment).
void EnsureLoaded();
// The Windows form of a drive's names, each in its shown form ("D:\Werk").
std::string JoinWindows(char drive, const std::vector<std::string>& names);

// The path layer's system half.
// The letters the system has before ZAVRO_DRIVES is read, each with its root.
void SystemDrives(std::string roots[26]);
// An environment variable's value as the system keeps it; "" when unset.
std::string SystemVariable(const char* name);
// That value in the program's code page, for a message.
std::string VariableText(const std::string& value);
// The example of a sound ZAVRO_DRIVES a message about a wrong one gives.
extern const char* const DRIVE_MAP_EXAMPLE;
// The root a folder named in ZAVRO_DRIVES stands for; "" when it is no
// full path this system takes.
std::string MappedRoot(const std::string& folder);
// The drive whose root holds a full system path (the longest root wins)
// and the names below that root.
bool SplitUnderDrive(const std::string& system, char& drive, std::vector<std::string>& names);
// The process's current folder as a full system path; false when unknown.
bool SystemCurrentFolder(std::string& folder);
// Makes a folder the process's current one, as far as the system lets it.
void EnterSystemFolder(const std::string& folder);
std::string JoinSystem(const std::string& root, const std::vector<std::string>& names);

enum Lookup { FOUND, MISSING, AMBIGUOUS };
// Finds the entry of a folder meant by a name of the program's code page:
// exactly, then (unless exactOnly) case-blind, then by its shown form;
// several matches are AMBIGUOUS. reached tells whether the entry itself
// answered (not only the folder's list of names). With patternAllowed a
// name no shown name equals may be a pattern for one entry.
Lookup LookupName(const std::string& folder, const std::string& name, std::string& systemName, bool& reached,
                  bool exactOnly, bool patternAllowed);
// How the entries of a folder answer a name, entry by entry: by their
// shown form exactly, and case-blind unless exactOnly.
struct NameTally {
  int exact = 0, folded = 0;
  std::string exactName, foldedName;
};
void TallyEntry(NameTally& tally, const char* raw, const std::string& shown, const std::string& name, bool exactOnly);
// The one entry a tally found, an exact one first; AMBIGUOUS for several,
// MISSING for none.
Lookup TalliedEntry(const NameTally& tally, std::string& systemName);
// Makes a resolved folder the current one of its drive and the current
// drive.
void NoteCurrentFolder(const ResolvedPath& resolved);
// The rest of the file services and the session.
// True for a full system path ("/srv/x"; "C:\...", "\\server\share"):
// the system's own form of a folder, as the environment gives temp and
// appdata.
bool FullSystemPath(const std::string& value);
// The temp folder chosen when the user set none (tempfolder.cpp).
struct TempChoice {
  bool made = false;
  std::string inputs;  // what it was made from (on Linux the variables and the user): made again when they change
  std::string folder;  // the folder chosen, "" when none serves
  std::string tried;   // the candidates looked at, for the message
};
extern TempChoice tempChoice;
// Makes tempChoice, unless it is made already from what it would be made
// from now.
void ChooseTempFolder();

// The system path the temp variable leads to, "" when it leads nowhere;
// looked up again only when the variable or its drive's root changes, so
// that the checks each temp file takes find it without walking its path.
const std::string& TempFolderFound();
// On Linux: the settings folder's POSIX path, appdata's (a POSIX folder or
// a Windows path that resolves) or else ConfigFolderPosix; false when
// appdata names a Windows path that does not resolve.
bool SettingsFolderPosix(std::string& folder);
// The variable that chooses the temp folder when temp is unset, for the
// message when no candidate serves.
extern const char* const TEMP_VARIABLE;
// Empty when the settings folder lies on a drive; otherwise the message to
// print before ending (UnreachableFolderProblem).
std::string SettingsFolderProblem();
// A name a new entry may get on this system.
bool NewNameAllowed(const std::string& name);
// Whether an entry is there, a link not followed.
bool EntryExists(const std::string& system);
