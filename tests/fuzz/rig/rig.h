// What the fuzz targets share: one throwaway folder tree for the whole run,
// mapped as drives C: and D:, with its own temp and appdata folders, the
// program state a routine expects after start-up, and the virtual console.
// External programs are a recorder script that only notes its arguments.
//
//     extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
//       FuzzRig& rig = Rig();             // made at the first call
//       rig.Write("c/f.txt", Bytes(data, size));
//       ...drive a routine...
//       rig.CheckOutsideUntouched();      // aborts when anything beyond the drives changed
//       return 0;
//     }
//
// Layout under rig.root: "c" (C:, the current folder), "d" (D:), "c/Temp"
// (temp), "c/AppData" (appdata), "bin" (the recorder, alone on PATH) and
// "outside", a folder no drive reaches whose files must never change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct FuzzRig {
  std::string root;  // POSIX path of the tree

  std::string Path(const std::string& relative) const { return root + "/" + relative; }
  void Write(const std::string& relative, const std::string& bytes) const;
  std::string Read(const std::string& relative) const;  // "" when missing
  // Empties C: (but its temp and appdata folders) and D:, and puts the small fixture
  // back: C:\Werk with a few files and a subfolder, D:\Doel.
  void ResetDrives() const;
  // A fresh 80 x 25 console with keys queued (virtual_console.h notation),
  // the current folder C:\.
  void FreshConsole(const std::string& keys) const;
  // Aborts (so the fuzzer keeps the input) when a file of "outside" or the
  // recorder changed, or an entry appeared beside the tree's folders.
  void CheckOutsideUntouched() const;
};

FuzzRig& Rig();

inline std::string Bytes(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Aborts with what failed (the fuzzer keeps the input) unless holds.
void Expect(bool holds, const char* what);
