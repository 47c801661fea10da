// Internal to the file built-ins: a walk through a tree, one open folder
// per level, each folder opened from the one holding it and never through
// a link, a junction or another reparse point, so that a walk stays inside
// the tree it was given and no depth is too deep. Paths are system paths
// (the POSIX path on Linux, the full Win32 path on Windows).
//
//     WalkFolder top;
//     if (OpenWalkFolder(nullptr, "/data/Foto", top)) {
//       std::vector<WalkItem> items;
//       ReadWalkFolder(top, items);
//       for (const WalkItem& item : items) {
//         WalkFacts facts;
//         if (ExamineWalkItem(top, item, facts) && facts.kind == WALK_FOLDER) ...OpenWalkFolder(&top, item.name, ...)
//       }
//       CloseWalkFolder(top);
//     }
//
// A failing call leaves errno set (ENOENT: the entry has gone since).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/files.h"

// What an entry is: a real folder, a regular file, anything else (a link,
// a reparse point, a FIFO, a device), or not known before it is examined.
enum WalkKind : unsigned char { WALK_UNKNOWN, WALK_FOLDER, WALK_FILE, WALK_OTHER };

// One open folder of a walk; its identity tells a folder met again (a
// mount leading back) from a new one.
struct WalkFolder {
  int fd = -1;              // POSIX: the folder's descriptor
  void* handle = nullptr;   // Win32: the folder's handle, held open as the descriptor is
  std::string path;         // Win32: its system path, for the searches inside it
  FileIdentity identity;
};

// An entry as the folder's listing gives it; some systems give its facts
// with it (examined), others only the kind, or not even that.
struct WalkItem {
  std::string name;
  WalkKind kind = WALK_UNKNOWN;
  bool examined = false;
  std::uint64_t size = 0;
  std::uint32_t attributes = 0;  // Win32: its attribute bits, as the listing gave them
};

struct WalkFacts {
  WalkKind kind = WALK_UNKNOWN;
  std::uint64_t size = 0;
  std::uint64_t device = 0;  // a folder whose device is not its parent's is another mount's root
};

// The facts of the entry at path itself (a link is not followed).
bool ExamineWalkPath(const std::string& path, WalkFacts& facts);
// Opens the folder name inside parent, or the folder at the path name when
// parent is nullptr; a link or reparse point is refused (errno ENOTDIR or
// ELOOP).
bool OpenWalkFolder(const WalkFolder* parent, const std::string& name, WalkFolder& folder);
// The entries of an open folder, "." and ".." left out; false when the
// folder could not be read to its end.
bool ReadWalkFolder(WalkFolder& folder, std::vector<WalkItem>& items);
// The facts of an entry of an open folder: those the listing gave, else
// examined now (a link is not followed).
bool ExamineWalkItem(const WalkFolder& folder, const WalkItem& item, WalkFacts& facts);
void CloseWalkFolder(WalkFolder& folder);
