#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "platform/console/codepage.h"
#include "platform/console/textcolumns.h"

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

namespace {

// Sets ZAVRO_CODEPAGE and LC_ALL (nullptr: unset) and chooses again.
void ChooseWith(const char* codePage, const char* locale) {
  for (auto [name, value] : {std::pair{"ZAVRO_CODEPAGE", codePage}, std::pair{"LC_ALL", locale}}) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ChooseConsoleCodePage();
}

}  // namespace

// On Windows the console's own code page stands where the locale stands
// here (tests/windows/console_wine_test.sh tries it after chcp).
TEST(CodePage, ChosenFromTheLocaleUnlessTheVariableSaysOtherwise) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows takes the console's code page, not the locale's";
#endif
  const char* savedLocale = std::getenv("LC_ALL");
  std::string saved = savedLocale ? savedLocale : "";
  struct Case {
    const char* codePage;
    const char* locale;
    int chosen;
  };
  const Case cases[] = {
      {nullptr, "C.UTF-8", 65001}, {nullptr, "C", 850},      {"850", "C.UTF-8", 850},
      {"65001", "C", 65001},       {"437", "C.UTF-8", 65001}, {"", "C", 850},
  };
  for (const Case& c : cases) {
    ChooseWith(c.codePage, c.locale);
    EXPECT_EQ(ConsoleCodePage(), c.chosen) << (c.codePage ? c.codePage : "-") << " " << c.locale;
  }
  ChooseWith("850", savedLocale ? saved.c_str() : nullptr);
}

// Columns of names in code page 65001: wide characters take two, marks
// none, an undecodable byte one; a cut never splits a character and keeps
// a mark with its letter. In 850 a byte is a column.
TEST(CodePage, TextIsMeasuredAndCutByColumns) {
  const std::string han = "\xe6\xbc\xa2";                 // 漢
  const std::string ecole = "e\xcc\x81" "cole";         // école with a combining mark
  struct Case {
    std::string text;
    int columns;
    int cutAt;
    std::string cut, last;  // CutToColumns and LastColumns at cutAt
  };
  const Case cases[] = {
      {"abc", 3, 2, "ab", "bc"},
      {han + han + "x", 5, 3, han, han + "x"},
      {"x" + han + han, 5, 2, "x", han},
      {ecole, 5, 1, "e\xcc\x81", "e"},
      {"a\xff" "b", 3, 2, "a\xff", "\xff" "b"},
      {"\xf0\x9f\x8e\x89!", 3, 1, "", "!"},  // an emoji is wide
      {"", 0, 4, "", ""},
  };
  ChooseWith("65001", nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextColumns(c.text), c.columns);
    EXPECT_EQ(CutToColumns(c.text, c.cutAt), c.cut);
    EXPECT_EQ(LastColumns(c.text, c.cutAt), c.last);
    EXPECT_EQ(TextColumns(FitToColumns(c.text, c.cutAt)), c.cutAt);
  }
  EXPECT_EQ(NextCharacter(ecole, 0), 3u);
  EXPECT_EQ(PreviousCharacter(ecole, 3), 0u);
  EXPECT_EQ(PreviousCharacter(han + han, 6), 3u);
  EXPECT_EQ(ColumnsAt(han, 0), 2);

  ChooseWith("850", nullptr);
  EXPECT_EQ(TextColumns(han), 3);
  EXPECT_EQ(CutToColumns(han + "x", 2), "\xe6\xbc");
  EXPECT_EQ(LastColumns("abc", 2), "bc");
  EXPECT_EQ(PreviousCharacter(han, 3), 2u);
}

// Upper-case forms for matching typed text: every letter with a case in
// 65001, the code page's own accented letters in 850.
TEST(CodePage, FoldedCharactersMatchEitherCase) {
  auto folded = [](const std::string& text) {
    std::u32string result;
    for (std::size_t at = 0; at < text.size();) result += FoldedCharacter(text, at);
    return result;
  };
  ChooseWith("65001", nullptr);
  EXPECT_EQ(folded("\xce\xb5\xce\xbb"), folded("\xce\x95\xce\x9b"));   // ελ, ΕΛ
  EXPECT_EQ(folded("\xd0\xbc\xd0\xbe"), folded("\xd0\x9c\xd0\x9e"));   // мо, МО
  EXPECT_EQ(folded("\xc3\xbc" "a"), folded("\xc3\x9c" "A"));           // üa, ÜA
  EXPECT_NE(folded("\xce\xbe"), folded("\xcf\x88"));                   // ξ, ψ
  ChooseWith("850", nullptr);
  EXPECT_EQ(folded("\x81" "a"), folded("\x9a" "A"));                   // üa, ÜA in code page 850
  EXPECT_EQ(folded("\x82"), folded("\x90"));                           // é, É
}
