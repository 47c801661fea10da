#include "extras/extras_rig.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "panel/panel_screen.h"

std::string KeysTo(const Sandbox& box, const std::string& folder, const std::string& name) {
  // A run without keys draws the folder, so the files must exist before this call and the listing
  // must stay the same until the keys are used. The walk starts on row 2: a name on row 5 takes
  // three Downs.
  box.Run({folder}, "");
  int row = RowOfName(name);
  return row > 2 ? Repeat("{Down}", row - 2) : "";
}

namespace {

// Paired by index with NAMES; the constructor's loop counts on three of each.
const char* const VARIABLES[] = {"VISUAL", "HEXEDITOR", "ZAVRO_OPENER"};
const char* const NAMES[] = {"editor", "hexeditor", "opener"};

}  // namespace

StandIns::StandIns(const Sandbox& sandbox) : box(sandbox) {
  box.Folder("bin");
  for (int i = 0; i < 3; ++i) {
    // Logs one line per start, each argument in brackets, so a path with a blank still shows as
    // one argument.
    std::string script = std::string("#!/bin/sh\n{ printf %s ") + NAMES[i] +
                         "; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; echo; } >> '" + box.Path("log") + "'\n";
    // Changes the file it is given, which lets a test tell a started copy from the user's
    // original.
    if (std::string(NAMES[i]) == "opener") script += "printf ' (geopend)' >> \"$1\"\n";
    box.File(std::string("bin/") + NAMES[i], script);
    chmod(box.Path(std::string("bin/") + NAMES[i]).c_str(), 0755);
    setenv(VARIABLES[i], box.Path(std::string("bin/") + NAMES[i]).c_str(), 1);
  }
}

StandIns::~StandIns() {
  for (const char* variable : VARIABLES) unsetenv(variable);
}

std::string StandIns::Log() const { return box.Read("log"); }

bool StandIns::WaitForLog(const std::string& text) const {
  // Polls for about five seconds. The whole log must equal text, so lines from earlier starts
  // count too.
  for (int tries = 0; tries < 500; ++tries) {
    if (Log() == text) return true;
    usleep(10000);
  }
  return false;
}

namespace {

std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    // The subtraction gives all ones when the low bit is set and zero otherwise, so the polynomial
    // is applied only for a set bit.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Low byte first whatever the host's byte order: 0x8000 becomes 00 80.
void Put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// A block: its header CRC (the low half of the CRC-32 of the header from
// the type on), type, flags, size, then the type's own fields.
std::string Block(int type, std::uint32_t flags, const std::string& fields) {
  std::string rest;
  rest += static_cast<char>(type);
  Put16(rest, flags);
  // Seven bytes are CRC, type, flags and this size itself; six bytes of fields give 13. File data
  // after the block is not counted.
  Put16(rest, static_cast<std::uint32_t>(7 + fields.size()));
  rest += fields;
  std::string block;
  Put16(block, Crc32(rest) & 0xFFFF);
  return block + rest;
}

}  // namespace

std::string StoredRar(const std::vector<std::pair<std::string, std::string>>& files) {
  // The length is given because the marker ends in a zero byte, which would otherwise be lost.
  std::string archive("Rar!\x1a\x07\x00", 7);
  archive += Block(0x73, 0, std::string(6, '\0'));  // archive header
  const std::uint32_t LONG_BLOCK = 0x8000;
  // 3 January 2011, 10:00, as a DOS date and time.
  const std::uint32_t dosTime = (2011u - 1980u) << 25 | 1u << 21 | 3u << 16 | 10u << 11;
  for (const auto& [name, data] : files) {
    std::string fields;
    Put32(fields, static_cast<std::uint32_t>(data.size()));  // packed size
    Put32(fields, static_cast<std::uint32_t>(data.size()));  // unpacked size
    fields += static_cast<char>(2);                          // made on Windows
    Put32(fields, Crc32(data));
    Put32(fields, dosTime);
    fields += static_cast<char>(20);    // version needed: 2.0
    fields += static_cast<char>(0x30);  // method: stored
    Put16(fields, static_cast<std::uint32_t>(name.size()));
    Put32(fields, 0x20);  // the archive attribute
    fields += name;
    archive += Block(0x74, LONG_BLOCK, fields) + data;
  }
  return archive + Block(0x7B, 0x4000, "");  // end of archive
}

bool Installed(const std::string& program) {
  // The name goes into the shell command unquoted, so it must be a plain word.
  return !ShellOutput("command -v " + program + " 2>/dev/null").empty();
}
