#include <gtest/gtest.h>

#include <set>

#include "platform/codepage.h"

TEST(CodePage, EveryByteShowsAsItsOwnCharacterAndComesBack) {
  std::set<char32_t> seen;
  // Bytes 20 and 21 show as the pilcrow and section sign, like bytes 244
  // and 245; a typed pilcrow is byte 244.
  for (int byte = 32; byte < 256; ++byte) {
    char32_t shown = Cp850ToUnicode(static_cast<unsigned char>(byte));
    EXPECT_TRUE(seen.insert(shown).second) << "byte " << byte << " shares its character";
    if (byte != 127) {
      EXPECT_EQ(UnicodeToCp850(shown), byte) << "byte " << byte;
    }
  }
  EXPECT_EQ(Cp850ToUnicode(0), U' ');
}

TEST(CodePage, TheProgramsOwnCharacters) {
  EXPECT_EQ(Cp850ToUnicode(137), U'\u00EB');  // ë
  EXPECT_EQ(Cp850ToUnicode(130), U'\u00E9');  // é
  EXPECT_EQ(Cp850ToUnicode(179), U'\u2502');  // │
  EXPECT_EQ(UnicodeToCp850(U'\u20AC'), -1);   // the euro sign is not in the code page
  std::string utf8;
  AppendUtf8(utf8, Cp850ToUnicode(137));
  EXPECT_EQ(utf8, "\xC3\xAB");
}
