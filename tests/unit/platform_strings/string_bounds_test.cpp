// String primitives at their limits: bounded copies with and without room for the
// terminator, comparisons without ordering, UTF-8 that is malformed or does not fit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/strings.h"

namespace {

// StrCopyN copies at most n units. With exactly 3 there is no room for a terminator, so dest[3]
// stays 'x'.
TEST(ByteStrings, BoundedCopyWritesNoTerminatorWhenFull) {
  char dest[8];
  memset(dest, 'x', sizeof dest);
  StrCopyN(dest, "abc", 3);
  EXPECT_EQ(dest[3], 'x');
  // With room to spare, the copy stops after the terminator; unlike strncpy, it does not pad.
  StrCopyN(dest, "ab", 5);
  EXPECT_STREQ(dest, "ab");
  EXPECT_EQ(dest[3], 'x');  // stops after the terminator
  // StrCopyBounded keeps size - 1 characters and returns false when it cuts. Seven characters in 8
  // bytes fit, so the next call returns true.
  EXPECT_FALSE(StrCopyBounded(dest, "0123456789", sizeof dest));
  EXPECT_STREQ(dest, "0123456");
  EXPECT_TRUE(StrCopyBounded(dest, "0123456", sizeof dest));
}

// Every inequality gives -1 in either order, so the result can't be used for sorting.
TEST(ByteStrings, ComparisonsOnlySayEqualOrNot) {
  EXPECT_EQ(StrCompare("a", "b"), -1);
  EXPECT_EQ(StrCompare("b", "a"), -1);
  EXPECT_EQ(StrCompare("same", "same"), 0);
  EXPECT_EQ(StrCompareN("abcX", "abcY", 3), 0);
  EXPECT_EQ(MemCompareBlock("ab", "ac", 2), -1);
  EXPECT_EQ(StrCompareNoCase("Setup.EXE", "setup.exe"), 0);
  EXPECT_EQ(StrCompareNoCaseN("ABCdef", "abcXYZ", 3), 0);
  EXPECT_NE(StrCompareNoCase("a", "b"), 0);
}

// Unlike strchr, searching for 0 finds nothing and returns nullptr.
TEST(ByteStrings, FindingNeverFindsTheTerminator) {
  const char* s = "a/b/c";
  EXPECT_EQ(StrFindByte(s, '/'), s + 1);
  EXPECT_EQ(StrFindLastByte(s, '/'), s + 3);
  EXPECT_EQ(StrFindByte(s, 0), nullptr);
  EXPECT_EQ(StrFindLastByte(s, 0), nullptr);
  // StrFindAny returns the first position holding any listed byte: the 'b' at offset 2.
  EXPECT_EQ(StrFindAny(s, "cb"), s + 2);
  char16_t w[] = u"x;y;z";
  EXPECT_EQ(WStrFind(w, u';'), w + 1);
  EXPECT_EQ(WStrFindLast(w, u';'), w + 3);
  EXPECT_EQ(WStrFind(w, 0), nullptr);
}

TEST(ByteStrings, NumbersAndFormatting) {
  // Leading digits are read up to the first non-digit. A leading '-' yields 0.
  EXPECT_EQ(StrToNumber("0042x"), 42u);
  EXPECT_EQ(StrToNumber("-1"), 0u);
  EXPECT_EQ(WStrToNumber(u"17;"), 17u);
  char out[kFormatLimit];
  // FormatText returns the count written. Output longer than kFormatLimit - 1 is cut there and
  // terminated.
  EXPECT_EQ(FormatText(out, "%s=%d", "n", 5), 3);
  EXPECT_STREQ(out, "n=5");
  std::string longText(3000, 'a');
  EXPECT_EQ(FormatText(out, "%s", longText.c_str()), static_cast<int>(kFormatLimit - 1));
  EXPECT_EQ(strlen(out), kFormatLimit - 1);
}

TEST(ByteStrings, OverlappingMoveGoesBackwards) {
  char buffer[] = "abcdef";
  // Source and destination overlap with the destination higher, so copying from the back lands
  // "abcd" intact.
  MemMoveBlock(buffer + 2, buffer, 4);
  EXPECT_STREQ(buffer, "ababcd");
}

TEST(WideBytes, LittleEndianPairsStopAfterTheTerminator) {
  uint8_t bytes[8];
  memset(bytes, 0xEE, sizeof bytes);
  // Each unit becomes a low byte then a high byte. Writing stops after the terminator, 6 of the 8
  // bytes, so the last two stay 0xEE.
  WideToBytes(u"ab", bytes, 4);
  const uint8_t expected[] = {0x61, 0x00, 0x62, 0x00, 0x00, 0x00, 0xEE, 0xEE};
  EXPECT_EQ(memcmp(bytes, expected, sizeof expected), 0);
  char16_t back[4] = {1, 1, 1, 1};
  // Reading also stops after the terminator, leaving back[3] at 1.
  BytesToWide(bytes, back, 4);
  EXPECT_EQ(std::u16string(back), u"ab");
  EXPECT_EQ(back[3], 1);
}

TEST(Utf8, HandEncodedSequences) {
  char16_t wide[16];
  ASSERT_TRUE(Utf8ToWide("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", wide, 16));
  // The four-byte sequence turns into a surrogate pair.
  EXPECT_EQ(std::u16string(wide), std::u16string(u"a\u00e9\u20ac\xD83D\xDE00"));
  char narrow[16];
  ASSERT_TRUE(WideToUtf8(wide, narrow, sizeof narrow));
  EXPECT_STREQ(narrow, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

// Each byte of an invalid or cut-short sequence becomes its own U+FFFD, so a 3-byte encoded
// surrogate gives three of them.
TEST(Utf8, MalformedInputBecomesReplacementCharacters) {
  struct {
    const char* input;
    std::u16string expected;
  } cases[] = {
      {"\xC0\xAF", u"\uFFFD\uFFFD"},        // overlong slash
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xE2\x82", u"\uFFFD\uFFFD"},        // cut short by the terminator
      {"\xFFok", u"\uFFFDok"},
  };
  for (const auto& c : cases) {
    char16_t wide[16];
    Utf8ToWide(c.input, wide, 16);
    EXPECT_EQ(std::u16string(wide), c.expected);
  }
  char narrow[8];
  const char16_t lone[] = {0xD800, u'x', 0};
  // A lone high surrogate is written as the UTF-8 form of U+FFFD.
  WideToUtf8(lone, narrow, sizeof narrow);
  EXPECT_STREQ(narrow, "\xEF\xBF\xBDx");
}

TEST(Utf8, DestinationsAreAlwaysTerminated) {
  char16_t wide[3];
  // Three units hold two characters plus the terminator.
  EXPECT_FALSE(Utf8ToWide("abcdef", wide, 3));
  EXPECT_EQ(std::u16string(wide), u"ab");
  // A surrogate pair needs two units, but only one is left beside the terminator, so nothing is
  // written.
  EXPECT_FALSE(Utf8ToWide("\xF0\x9F\x98\x80", wide, 2));  // a pair does not fit in one unit
  EXPECT_EQ(wide[0], 0);
  char narrow[3];
  // The second é would need 2 more bytes, so the output stops after the first whole character.
  EXPECT_FALSE(WideToUtf8(u"\u00e9\u00e9", narrow, sizeof narrow));
  EXPECT_STREQ(narrow, "\xC3\xA9");
}

}  // namespace
