// Wide names as archives hand them: UTF-16 units with their surrogate pairs joined into characters (a
// lone one replaced and reported), and the raw UTF-8 that names files on disk, which codes a pair as
// its one character and anything else as it stands.
#include <gtest/gtest.h>

#include <string>

#include "QvLib/QvRawUtf8.h"

namespace {

TEST(RawUtf8, PairsAreJoinedAndALoneSurrogateIsReplacedAndReported) {
  const struct {
    std::wstring units;
    std::wstring characters;
    bool lone;
  } cases[] = {
      {L"plain.txt", L"plain.txt", false},
      {{wchar_t(0xD83D), wchar_t(0xDE00), L'!'}, {wchar_t(0x1F600), L'!'}, false},
      {{wchar_t(0xD840), wchar_t(0xDC0B)}, {wchar_t(0x2000B)}, false},
      {{L'a', wchar_t(0xD800), L'b'}, {L'a', wchar_t(0xFFFD), L'b'}, true},
      {{L'a', wchar_t(0xDC00)}, {L'a', wchar_t(0xFFFD)}, true},
      {{wchar_t(0xDE00), wchar_t(0xD83D)}, {wchar_t(0xFFFD), wchar_t(0xFFFD)}, true},  // the wrong order
      {{wchar_t(0xD83D)}, {wchar_t(0xFFFD)}, true},                                    // cut at the end
  };
  for (const auto& c : cases) {
    bool lone = !c.lone;
    EXPECT_EQ(QvLib::QvJoinSurrogates(c.units, &lone), c.characters);
    EXPECT_EQ(lone, c.lone);
  }
}

TEST(RawUtf8, APairIsCodedAsItsCharacterAndTheRestAsItStands) {
  EXPECT_EQ(QvLib::QvRawUtf8({wchar_t(0xD83D), wchar_t(0xDE00)}), "\xF0\x9F\x98\x80");
  EXPECT_EQ(QvLib::QvRawUtf8({wchar_t(0x1F600)}), "\xF0\x9F\x98\x80");
  EXPECT_EQ(QvLib::QvRawUtf8(L"e\u0301"), "e\xCC\x81");
  EXPECT_EQ(QvLib::QvRawUtf8({wchar_t(0xD800), L'x'}), "\xED\xA0\x80x");  // a lone one as it stands
}

}  // namespace
