// Catches command-line paths that would be stored with parts reaching outside the
// extraction folder, or with the wrong separator.
#include <gtest/gtest.h>

#include "pack/input_scan.h"

namespace pack {
namespace {

TEST(StoredNamesFromPaths, PrefixTable) {
  struct Case {
    std::string arg;
    std::string prefix;
    bool noted;
  } const cases[] = {
      {"dir/file.txt", "dir\\file.txt", false},
      {"./dir//sub/", "dir\\sub", false},
      {".", "", false},
      {"/abs/path", "abs\\path", false},
      {"../up/x", "up\\x", true},
      {"a/../../b", "a\\b", true},
      {"C:/data/x", "data\\x", false},
      {"..", "", true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> notes;
    EXPECT_EQ(EntryPrefixOf(c.arg, notes), c.prefix) << c.arg;
    EXPECT_EQ(!notes.empty(), c.noted) << c.arg;
  }
}

}  // namespace
}  // namespace pack
