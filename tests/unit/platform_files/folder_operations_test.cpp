// Folder operations and the directory scan: parent paths, folder times on read-only
// folders, attributes, and the names a scan reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "platform/disk_file.h"
#include "platform/file_system.h"
#include "scratch_folder.h"

namespace {

class FolderOperations : public ScratchFolder {
 protected:
  // ASSERT_TRUE inside a void helper only returns from Touch, so a failed create is recorded but
  // the calling test keeps running.
  void Touch(const std::string& narrow) {
    DiskFile file;
    ASSERT_TRUE(file.CreateNew(narrow.c_str(), nullptr));
    file.CloseFile();
  }
};

// The third argument of CreateParentPath decides the last component. With true it is taken as a
// file name and left alone. With false it too becomes a folder.
TEST_F(FolderOperations, CreateParentPathMakesEveryFolderButTheFileName) {
  std::string file = Narrow("a\\b\\c.txt");
  CreateParentPath(file.c_str(), nullptr, true);
  EXPECT_TRUE(IsDirectoryAttr(GetAttributes(Narrow("a\\b").c_str(), nullptr)));
  EXPECT_FALSE(PathExists(file.c_str(), nullptr));
  CreateParentPath(file.c_str(), nullptr, false);
  EXPECT_TRUE(IsDirectoryAttr(GetAttributes(file.c_str(), nullptr)));
  // A trailing backslash leaves an empty last component, so with false the call still makes both x
  // and y.
  std::string trailing = Narrow("x\\y\\");
  CreateParentPath(trailing.c_str(), nullptr, false);
  EXPECT_TRUE(IsDirectoryAttr(GetAttributes(Narrow("x\\y").c_str(), nullptr)));
}

TEST_F(FolderOperations, ForwardSlashesDoNotSplitTheWalk) {
  // Only backslashes separate here, so "p/q" is one step whose parent "p" never gets made.
  CreateParentPath(Narrow("p/q\\f.txt").c_str(), nullptr, true);
  EXPECT_FALSE(PathExists(Narrow("p").c_str(), nullptr));
}

// When a wide name is passed, the walk follows it. The narrow argument "ignored?" would be refused
// as a name, yet nothing fails.
TEST_F(FolderOperations, CreateParentPathWalksTheWideName) {
  std::u16string wide = Wide(u"\u0444\u0430\u0439\u043b\\\u4e2d\\f.txt");
  CreateParentPath("ignored?", wide.c_str(), true);
  // std::filesystem is checked with '/' between the components.
  EXPECT_TRUE(std::filesystem::is_directory(OnDisk(u"\u0444\u0430\u0439\u043b/\u4e2d")));
  EXPECT_FALSE(std::filesystem::exists(OnDisk(u"\u0444\u0430\u0439\u043b/\u4e2d/f.txt")));
}

// UseMask takes the full path plus "*".
TEST_F(FolderOperations, ScanSkipsDotEntriesAndEmptiesWideNamesOfAsciiPaths) {
  Touch(Narrow("plain.txt"));
  Touch(Narrow("caf\xE9.txt"));
  MakeDirectory(Narrow("sub").c_str(), nullptr, 0);
  DirScan scan;
  std::string mask = Narrow("*");
  scan.UseMask(mask.c_str());
  FoundEntry entry;
  std::set<std::string> names;
  // NextEntry returns false once the folder is exhausted. The set compared at the end holds
  // exactly three names, so "." and ".." are never reported.
  while (scan.NextEntry(entry)) {
    std::string name = entry.Name;
    // Each reported Name is a full path. rfind with position 0 succeeds only when the scratch
    // folder and a backslash are its prefix.
    ASSERT_EQ(name.rfind(Narrow() + "\\", 0), 0u) << name;
    std::string part = NamePart(entry.Name);
    names.insert(part);
    if (part == "plain.txt") {
      // For an all-ASCII name, NameW stays empty: its first unit is zero.
      EXPECT_EQ(entry.NameW[0], 0);
      EXPECT_FALSE(entry.IsDirectory);
      EXPECT_EQ(entry.Size, 0u);
    }
    if (part == "caf\xE9.txt") {
      // The ANSI byte 0xE9 comes back in the wide name as U+00E9.
      EXPECT_EQ(std::u16string(NamePartW(entry.NameW)), u"caf\u00e9.txt");
    }
    if (part == "sub") {
      EXPECT_TRUE(entry.IsDirectory);
    }
  }
  EXPECT_EQ(names, (std::set<std::string>{"plain.txt", "caf\xE9.txt", "sub"}));
  // Once exhausted, the scan keeps returning false.
  EXPECT_FALSE(scan.NextEntry(entry));
}

TEST_F(FolderOperations, MasksMatchWithoutRegardToCase) {
  Touch(Narrow("One.TXT"));
  Touch(Narrow("two.bin"));
  DirScan scan;
  // "*.txt" matches "One.TXT" despite the case and filters out "two.bin".
  scan.UseMask(Narrow("*.txt").c_str());
  FoundEntry entry;
  ASSERT_TRUE(scan.NextEntry(entry));
  EXPECT_STREQ(NamePart(entry.Name), "One.TXT");
  EXPECT_FALSE(scan.NextEntry(entry));
}

TEST_F(FolderOperations, FindSingleRefusesWildcardsAndFindsExactNames) {
  Touch(Narrow("exact.txt"));
  FoundEntry entry;
  // A wildcard pattern is refused outright, even though "exact.txt" would match it.
  EXPECT_FALSE(FindSingle(Narrow("ex*").c_str(), nullptr, entry));
  EXPECT_FALSE(FindSingle(Narrow("missing").c_str(), nullptr, entry));
  ASSERT_TRUE(FindSingle(Narrow("exact.txt").c_str(), nullptr, entry));
  EXPECT_STREQ(entry.Name, Narrow("exact.txt").c_str());
  DirScan empty;
  // A DirScan that never got UseMask yields nothing.
  EXPECT_FALSE(empty.NextEntry(entry));  // no mask
}

TEST_F(FolderOperations, FolderTimesAreSetOnReadOnlyFolders) {
  std::string folder = Narrow("times");
  ASSERT_TRUE(MakeDirectory(folder.c_str(), nullptr, 0));
  SetAttributes(folder.c_str(), nullptr, kAttrReadOnly | kAttrDirectory);
  uint32_t before = GetAttributes(folder.c_str(), nullptr);
  TimeRecord modified;
  // FromDosTime fills the record from a packed DOS date-time value.
  FromDosTime(modified, 0x3A210000);
  SetDirectoryTimes(folder.c_str(), &modified, nullptr, nullptr);
  // SetDirectoryTimes leaves the read-only flag as it found it.
  EXPECT_EQ(GetAttributes(folder.c_str(), nullptr), before);
  FoundEntry entry;
  ASSERT_TRUE(FindSingle(folder.c_str(), nullptr, entry));
  EXPECT_TRUE(SameTime(entry.ModTime, modified));
  TimeRecord unset;
  SetDirectoryTimes(folder.c_str(), &unset, nullptr, &unset);  // nothing to set, nothing changes
  ASSERT_TRUE(FindSingle(folder.c_str(), nullptr, entry));
  EXPECT_TRUE(SameTime(entry.ModTime, modified));
  // Drops the read-only flag again before TearDown removes the folder.
  SetAttributes(folder.c_str(), nullptr, kAttrDirectory);
}

TEST_F(FolderOperations, ReadOnlyFilesAndInvalidAttributes) {
  std::string name = Narrow("ro.txt");
  Touch(name);
  ASSERT_TRUE(SetAttributes(name.c_str(), nullptr, kAttrReadOnly));
  EXPECT_TRUE(GetAttributes(name.c_str(), nullptr) & kAttrReadOnly);
  ASSERT_TRUE(ClearAttributes(name.c_str(), nullptr));
  EXPECT_FALSE(GetAttributes(name.c_str(), nullptr) & kAttrReadOnly);
  // A missing path yields kInvalidAttributes, and IsDirectoryAttr does not take that value for a
  // folder.
  EXPECT_EQ(GetAttributes(Narrow("none").c_str(), nullptr), kInvalidAttributes);
  EXPECT_FALSE(IsDirectoryAttr(kInvalidAttributes));
  EXPECT_FALSE(RemoveFile(Narrow("none").c_str(), nullptr));
}

TEST_F(FolderOperations, FullPathNameResolvesRelativeNames) {
  // The working directory is restored before any expectation runs, so later tests do not start
  // inside this scratch folder.
  std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(root_);
  char full[MAX_NAME_UNITS];
  // The name is resolved against the current directory, and "sub\.." folds away.
  FullPathName("sub\\..\\file.txt", full);
  std::filesystem::current_path(saved);
  EXPECT_STREQ(full, Narrow("file.txt").c_str());
  char same[MAX_NAME_UNITS] = "";
  strcpy(same, Narrow("a").c_str());
  // Source and destination may be the same buffer.
  FullPathName(same, same);
  EXPECT_STREQ(same, Narrow("a").c_str());
}

}  // namespace
