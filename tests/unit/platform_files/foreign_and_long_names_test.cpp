// Files under names outside ASCII and under long names: created, overwritten, read back,
// found by the standard library under the name that was meant.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "platform/disk_file.h"
#include "platform/file_system.h"
#include "scratch_folder.h"

namespace {

class ForeignNames : public ScratchFolder {};

// Reads the whole file in binary. A file that cannot be opened yields an empty string.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(ForeignNames, WideNameOutsideTheAnsiPageIsUsedForTheSystemCall) {
  const std::u16string name = u"\u4e2d\u6587-\u00e9t\u00e9-\u0416.txt";
  std::u16string wide = Wide(name);
  DiskFile file;
  // Only the wide name is given; the narrow one is null.
  ASSERT_TRUE(file.CreateNew(nullptr, wide.c_str()));
  file.WriteBlock("hello", 5);
  ASSERT_TRUE(file.CloseFile());
  EXPECT_EQ(ReadAll(OnDisk(name)), "hello");
  // The narrow name made for reports stands in '?' for what ANSI lacks.
  EXPECT_NE(strstr(file.Name, "?"), nullptr);
  // é exists in code page 1252, so it stays as byte 0xE9 in the report name.
  EXPECT_NE(strstr(file.Name, "-\xE9t\xE9-"), nullptr);

  DiskFile reader;
  ASSERT_TRUE(reader.OpenExisting(nullptr, wide.c_str()));
  char buffer[8] = {};
  // ReadBlock returns the bytes actually read: 5 of the 8 asked for, then 0 at the end of the
  // file.
  EXPECT_EQ(reader.ReadBlock(buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "hello");
  EXPECT_EQ(reader.ReadBlock(buffer, sizeof buffer), 0);
}

TEST_F(ForeignNames, NarrowNameIsAnsiText) {
  // The bytes of a narrow name are read as code page 1252, so 0xE9 appears on disk as U+00E9.
  std::string narrow = Narrow("caf\xE9.txt");
  DiskFile file;
  ASSERT_TRUE(file.CreateNew(narrow.c_str(), nullptr));
  file.WriteBlock("x", 1);
  ASSERT_TRUE(file.CloseFile());
  EXPECT_EQ(ReadAll(OnDisk(u"caf\u00e9.txt")), "x");
  EXPECT_TRUE(PathExists(narrow.c_str(), nullptr));
  EXPECT_TRUE(RemoveFile(narrow.c_str(), nullptr));
  EXPECT_FALSE(PathExists(narrow.c_str(), nullptr));
}

TEST_F(ForeignNames, CreatingAgainTruncatesTheOldContents) {
  std::string name = Narrow("again.bin");
  {
    DiskFile file;
    ASSERT_TRUE(file.CreateNew(name.c_str(), nullptr));
    file.WriteBlock("0123456789", 10);
    file.CloseFile();
  }
  DiskFile file;
  // CreateNew on an existing name truncates it: the 10 old bytes give way to the 2 new ones.
  ASSERT_TRUE(file.CreateNew(name.c_str(), nullptr));
  file.WriteBlock("ab", 2);
  file.CloseFile();
  EXPECT_EQ(ReadAll(OnDisk(std::string("again.bin"))), "ab");
}

TEST_F(ForeignNames, LongNamesWork) {
  // A 200-character component (with a non-ASCII character in it) below the scratch folder.
  std::u16string component(199, u'n');
  component += u"\u00f1";
  std::u16string wide = Wide(component);
  DiskFile file;
  ASSERT_TRUE(file.CreateNew(nullptr, wide.c_str()));
  std::string data(100000, 'q');
  file.WriteBlock(data.data(), static_cast<uint32_t>(data.size()));
  // Length already reports the written size while the file is still open.
  EXPECT_EQ(file.Length(), 100000);
  ASSERT_TRUE(file.CloseFile());
  EXPECT_EQ(std::filesystem::file_size(OnDisk(component)), 100000u);
}

TEST_F(ForeignNames, OpeningAMissingFileLeavesTheObjectAlone) {
  DiskFile file;
  std::string missing = Narrow("missing.txt");
  EXPECT_FALSE(file.OpenExisting(missing.c_str(), nullptr));
  // A failed OpenExisting leaves Handle invalid and Name empty.
  EXPECT_EQ(file.Handle, kInvalidFileHandle);
  EXPECT_STREQ(file.Name, "");
  // OpenOrReport fails the same way on the missing file.
  EXPECT_FALSE(file.OpenOrReport(missing.c_str(), nullptr));
}

TEST_F(ForeignNames, AFolderIsNotAFile) {
  DiskFile file;
  // The scratch folder itself cannot be opened as a file.
  EXPECT_FALSE(file.OpenExisting(Narrow().c_str(), nullptr));
}

}  // namespace
