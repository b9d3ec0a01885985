// Mask and name comparison: the wildcard forms ("*", "?", "*.", "*.ext"), folder masks,
// case, and the reserved "__qel_" prefix; plus the name list the masks live in.
#include <gtest/gtest.h>

#include <cstring>

#include "extract/extract_options.h"
#include "extract/name_matching.h"

namespace {

struct MatchCase {
  const char* mask;
  const char* name;
  bool matches;
};

TEST(WildcardRules, MatchName) {
  const std::vector<MatchCase> cases = {
      {"*", "file.txt", true},
      {"*", "dir\\sub\\file.txt", true},
      {"*", "dir", true},
      {"*", "__qel_setup", false},
      {"*", "__QEL_Setup", false},
      {"*", "dir\\__Qel_x", false},
      {"*", "__qel_dir\\file", true},  // only the name part is reserved
      {"*", "x__qel_", true},
      {"*", "__qel", true},            // shorter than the prefix
      {"*.txt", "a.TXT", true},
      {"*.txt", "dir\\a.txt", true},   // no folder part: every folder
      {"*.txt", "a.txt.bak", false},
      {"dir", "dir\\inner\\file", true},  // a mask naming a folder takes all inside
      {"DIR\\*", "dir\\file", true},
      {"dir\\*", "other\\file", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"*.", "noext", true},
      {"*.", "name.", true},
      {"*.", "name.x", false},
      {"*.*", "anything", true},
      {"name.", "name", true},         // a trailing dot matches the ended text
      {"*x*", "abxcd", true},
      {"*x*", "abcd", false},
      {"d*\\*.c", "dir\\main.c", true},  // wildcards in the folder part: whole-text match
      {"d*\\*.c", "dir\\main.h", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchName(c.mask, c.name), c.matches) << c.mask << " vs " << c.name;
}

TEST(WildcardRules, StarDotExtJumpsToTheFirstDot) {
  EXPECT_TRUE(WildcardMatch("*.tar.gz", "x.tar.gz"));
  EXPECT_TRUE(WildcardMatch("*.gz", "x.gz"));
  EXPECT_FALSE(WildcardMatch("*.gz", "x.tar"));
  EXPECT_TRUE(WildcardMatch("*.g?", "x.gz"));
  EXPECT_FALSE(WildcardMatch("?", ""));
  EXPECT_TRUE(WildcardMatch("", ""));
}

TEST(WildcardRules, MasksAreNumberedFromOne) {
  ExtractOptions options;
  options.FileMasks.AddString("*.c", nullptr);
  options.FileMasks.AddString("*", nullptr);
  FileHeader entry;
  strcpy(entry.name, "main.c");
  bool exact = true;
  EXPECT_EQ(options.MatchFileMasks(entry, &exact), 1);
  EXPECT_FALSE(exact);
  strcpy(entry.name, "readme");
  EXPECT_EQ(options.MatchFileMasks(entry, &exact), 2);
  strcpy(entry.name, "__qel_x");
  EXPECT_EQ(options.MatchFileMasks(entry, &exact), 0);
}

TEST(NameList, CompanionsFollowTheirStrings) {
  StringList list;
  list.AddString("one", nullptr);
  list.AddString("two", u"zwei");
  list.AddString("three", u"");  // an empty wide text is no companion
  for (int pass = 0; pass < 2; pass++) {
    const char* narrow = nullptr;
    const char16_t* wide = u"?";
    ASSERT_TRUE(list.GetString(&narrow, &wide));
    EXPECT_STREQ(narrow, "one");
    EXPECT_EQ(wide, nullptr);
    ASSERT_TRUE(list.GetString(&narrow, &wide));
    EXPECT_STREQ(narrow, "two");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::u16string(wide), u"zwei");
    ASSERT_TRUE(list.GetString(&narrow, &wide));
    EXPECT_STREQ(narrow, "three");
    EXPECT_EQ(wide, nullptr);
    EXPECT_FALSE(list.GetString(&narrow, &wide));
    EXPECT_EQ(narrow, nullptr);
    list.Rewind();
  }
  EXPECT_EQ(list.Count, 3);
}

TEST(NameList, BoundedCopyLeavesNoTerminatorWhenFull) {
  StringList list;
  list.AddString("abcd", nullptr);
  char narrow[8];
  memset(narrow, '#', sizeof narrow);
  char16_t wide[8];
  ASSERT_TRUE(list.GetStringCopy(narrow, wide, 4));
  EXPECT_EQ(std::string(narrow, 5), "abcd#");
  EXPECT_EQ(wide[0], 0);  // no companion: an empty wide string
  EXPECT_FALSE(list.GetStringCopy(narrow, wide, 4));
  EXPECT_FALSE(list.GetStringCopy(nullptr, nullptr, 4));
}

}  // namespace
