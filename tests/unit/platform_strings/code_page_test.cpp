// ANSI (1252) and OEM (437) conversions: characters outside ASCII, characters a page
// lacks, and destinations too small for the text.
#include <gtest/gtest.h>

#include <string>

#include "platform/strings.h"

namespace {

TEST(CodePages, AnsiAndWideAgreeOutsideAscii) {
  char16_t wide[8];
  ASSERT_TRUE(AnsiToWide("\x80\xE9\x9F", wide, 8));  // euro, e acute, Y diaeresis
  EXPECT_EQ(std::u16string(wide), u"\u20ac\u00e9\u0178");
  char narrow[8];
  ASSERT_TRUE(WideToAnsi(u"\u20ac\u00e9", narrow, sizeof narrow));
  EXPECT_STREQ(narrow, "\x80\xE9");
}

TEST(CodePages, MissingCharactersBecomeQuestionMarks) {
  char narrow[8];
  WideToAnsi(u"a\u4e2db", narrow, sizeof narrow);
  EXPECT_STREQ(narrow, "a?b");
}

TEST(CodePages, TooSmallDestinationsAreCutAndTerminated) {
  char16_t wide[4];
  EXPECT_FALSE(AnsiToWide("abcdefgh", wide, 4));
  EXPECT_EQ(std::u16string(wide), u"abc");
  char narrow[4];
  EXPECT_FALSE(WideToAnsi(u"abcdefgh", narrow, sizeof narrow));
  EXPECT_STREQ(narrow, "abc");
}

TEST(CodePages, OemAndAnsiRoundTrip) {
  char ansi[8];
  OemToAnsi("\x82\x81", ansi);  // e acute, u diaeresis in code page 437
  EXPECT_STREQ(ansi, "\xE9\xFC");
  char oem[8];
  AnsiToOem(ansi, oem);
  EXPECT_STREQ(oem, "\x82\x81");
  char inPlace[] = "\x8E";  // A diaeresis
  OemToAnsi(inPlace, inPlace);
  EXPECT_STREQ(inPlace, "\xC4");
  EXPECT_STREQ(OemToAnsiShared("\x84"), "\xE4");
}

TEST(CodePages, UpperOemChar) {
  EXPECT_EQ(UpperOemChar('a'), 'A');
  EXPECT_EQ(UpperOemChar(0x84), 0x8E);  // a diaeresis -> A diaeresis, both in code page 437
  EXPECT_EQ(UpperOemChar('1'), '1');
}

}  // namespace
