// The key decoder on any bytes, cut into reads at any points: the keys must
// not depend on where the reads were cut (a terminal hands over its bytes in
// whatever pieces it likes), every key is a valid key string (a paste's
// text without control characters), and the bytes held back for an
// unfinished sequence stay few.
//
// Input: a byte of cut points' seed, then the bytes typed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/rig/rig.h"
#include "platform/console/keydecode.h"

namespace {

// seed 0: the bytes in one read.
std::vector<DecodedKey> DecodeInPieces(const std::string& bytes, unsigned seed) {
  KeyDecoder decoder;
  std::vector<DecodedKey> keys;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t piece = bytes.size();
    if (seed != 0) {
      seed = seed * 1103515245u + 12345u;
      piece = 1 + (seed >> 16) % 7;
    }
    DecodeKeyBytes(decoder, bytes.substr(at, piece), keys);
    if (decoder.held.size() > 64) {
      std::fprintf(stderr, "the decoder holds %zu bytes\n", decoder.held.size());
      std::abort();
    }
    at += piece;
  }
  DecodeKeyPause(decoder, KeyDecoderPatience(decoder), keys);
  if (KeyDecoderWaiting(decoder)) std::abort();
  return keys;
}

bool ValidKey(const DecodedKey& decoded) {
  const KeyCode& key = decoded.key;
  if (key.size() == 1) return true;
  if (key.size() == 2 && key[0] == '\xff') return true;
  // A paste: its text, with no control character left in it.
  if (IsPasteKey(key)) {
    for (std::size_t i = KEY_PASTE.size(); i < key.size(); ++i) {
      auto byte = static_cast<unsigned char>(key[i]);
      if (byte < 32 || byte == 127) return false;
    }
    return true;
  }
  // A character the code page lacks: a zero byte, then its UTF-8 form.
  return key.size() >= 3 && key.size() <= 5 && key[0] == '\0';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string bytes = Bytes(data + 1, size - 1);
  std::vector<DecodedKey> whole = DecodeInPieces(bytes, 0);
  std::vector<DecodedKey> pieces = DecodeInPieces(bytes, data[0] + 1u);
  for (const DecodedKey& key : whole) {
    if (!ValidKey(key)) std::abort();
  }
  if (whole.size() != pieces.size()) {
    std::fprintf(stderr, "%zu keys in one read, %zu in pieces\n", whole.size(), pieces.size());
    std::abort();
  }
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (whole[i].key != pieces[i].key || whole[i].shift != pieces[i].shift) {
      std::fprintf(stderr, "key %zu differs with the reads cut otherwise\n", i);
      std::abort();
    }
  }
  return 0;
}
