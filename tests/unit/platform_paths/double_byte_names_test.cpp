// Double-byte code pages: a trail byte of 0x5C is not a separator, and a lead byte just
// before the terminator never makes a walker step over the end.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/paths.h"
#include "platform/strings.h"

namespace {

// A lead-byte range like that of the common Japanese code page.
class DoubleByteCodePage : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = DbcsTable;
    memset(DbcsTable.LeadByte, 0, sizeof DbcsTable.LeadByte);
    for (int b = 0x81; b <= 0x9F; b++) DbcsTable.LeadByte[b] = 1;
    DbcsTable.DbcsMode = 1;
  }
  void TearDown() override { DbcsTable = saved_; }

 private:
  DbcsTableRecord saved_;
};

TEST_F(DoubleByteCodePage, TrailBackslashDoesNotSplitNames) {
  const char path[] = "dir\\\x95\x5C" "x";
  EXPECT_EQ(NamePart(path), path + 4);
  char stripped[16];
  strcpy(stripped, path);
  StripNamePart(stripped);
  EXPECT_STREQ(stripped, "dir");
  EXPECT_EQ(ExtensionPtr("a.b\\\x95\x5C"), nullptr);
  char bad[] = "\x95?x";  // the '?' is a trail byte here, not a wildcard
  ReplaceBadChars(bad, false);
  EXPECT_STREQ(bad, "\x95?x");
}

TEST_F(DoubleByteCodePage, NeutralisingKeepsDoubleByteCharacters) {
  char name[MAX_NAME_UNITS] = "\x95\x5C" "CON";
  EXPECT_TRUE(MakeSafeEntryName(name, sizeof name));
  EXPECT_STREQ(name, "\x95\x5C" "CON");
}

TEST_F(DoubleByteCodePage, LeadByteBeforeTheEndStepsOneByte) {
  const char malformed[] = "a\x95";
  EXPECT_EQ(NextCharPtr(malformed + 1), malformed + 2);
  const char pair[] = "\x95\x41z";
  EXPECT_EQ(NextCharPtr(pair), pair + 2);
  EXPECT_EQ(LastCharPtr(malformed), malformed + 1);
  const char trail[] = "\x95\\\\";  // lead + backslash trail, then a real backslash
  EXPECT_EQ(FindLastCharDbcs(trail, '\\'), trail + 2);
  EXPECT_EQ(FindCharDbcs(trail, '\\'), trail + 2);
}

}  // namespace
