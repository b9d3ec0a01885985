// File positions: seeking from the end with negative offsets, closed objects, the scoped
// restore that must not act after the file was closed, truncation and preallocation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/disk_file.h"
#include "platform/file_system.h"
#include "scratch_folder.h"

namespace {

class FilePositions : public ScratchFolder {
 protected:
  // Leaves pos.bin open for writing with the position just past the data.
  void MakeFile(DiskFile& file, const char* data) {
    name_ = Narrow("pos.bin");
    ASSERT_TRUE(file.CreateNew(name_.c_str(), nullptr));
    file.WriteBlock(data, static_cast<uint32_t>(strlen(data)));
  }
  std::string name_;
};

TEST_F(FilePositions, NegativeOffsetsFromTheEndAndFromHere) {
  DiskFile file;
  MakeFile(file, "0123456789");
  // Ten bytes, -3 from the end gives 7.
  ASSERT_TRUE(file.SeekTo(-3, FromEnd));
  EXPECT_EQ(file.Position(), 7);
  EXPECT_EQ(file.ReadOneByte(), '7');
  // Reading '7' moved the position to 8, so -5 from here gives 3.
  ASSERT_TRUE(file.SeekTo(-5, FromCurrent));
  EXPECT_EQ(file.Position(), 3);
  // 3 + 2 = 5, so the next byte read is '5' and the position becomes 6.
  ASSERT_TRUE(file.SeekTo(2, FromCurrent));
  EXPECT_EQ(file.ReadOneByte(), '5');
  EXPECT_EQ(file.Length(), 10);
  EXPECT_EQ(file.Position(), 6);  // Length puts the position back
  file.SeekTo(0, FromEnd);
  EXPECT_EQ(file.ReadOneByte(), 0);  // nothing read at the end
}

TEST_F(FilePositions, ClosedObjectsSeekQuietlyAndCountCloses) {
  DiskFile file;
  // A DiskFile that was never opened still seeks quietly and closes successfully, and CloseCount
  // grows on every close, even when nothing was open.
  EXPECT_TRUE(file.SeekQuiet(123, FromStart));
  EXPECT_TRUE(file.CloseFile());
  EXPECT_EQ(file.CloseCount, 1u);
  EXPECT_TRUE(file.CloseFile());
  EXPECT_EQ(file.CloseCount, 2u);
}

TEST_F(FilePositions, SavedPositionComesBackUnlessTheFileWasClosed) {
  DiskFile file;
  MakeFile(file, "abcdef");
  file.SeekTo(2, FromStart);
  {
    SavedFilePos saved(file);
    file.SeekTo(5, FromStart);
  }
  // The saved position is restored when the scope ends.
  EXPECT_EQ(file.Position(), 2);
  {
    SavedFilePos saved(file);
    file.CloseFile();
    ASSERT_TRUE(file.OpenExisting(name_.c_str(), nullptr));
    file.SeekTo(4, FromStart);
  }
  // Closing and reopening inside the scope stops the restore, so the position set after reopening
  // (4) stays.
  EXPECT_EQ(file.Position(), 4);
}

TEST_F(FilePositions, ZeroByteWriteChangesNothing) {
  DiskFile file;
  MakeFile(file, "abc");
  file.WriteBlock(nullptr, 0);
  EXPECT_EQ(file.Position(), 3);
  EXPECT_EQ(file.Length(), 3);
}

TEST_F(FilePositions, TruncateAndPreallocate) {
  DiskFile file;
  MakeFile(file, "0123456789");
  file.SeekTo(4, FromStart);
  EXPECT_TRUE(file.TruncateHere());
  EXPECT_EQ(file.Length(), 4);
  file.Preallocate(4096);
  EXPECT_EQ(file.Length(), 4096);
  // Preallocating grows the file to 4096 bytes, puts the position at 0, and keeps the first four
  // bytes left by the truncation.
  EXPECT_EQ(file.Position(), 0);
  char head[4];
  EXPECT_EQ(file.ReadBlock(head, 4), 4);
  EXPECT_EQ(std::string(head, 4), "0123");
}

TEST_F(FilePositions, OverwriteInPlaceThroughUpdateMode) {
  DiskFile file;
  MakeFile(file, "aaaaaa");
  file.CloseFile();
  DiskFile update;
  // The third argument opens the existing file for update, so writes overwrite in place and
  // CreatedHere stays false.
  ASSERT_TRUE(update.OpenExisting(name_.c_str(), nullptr, true));
  update.SeekTo(2, FromStart);
  update.WriteBlock("ZZ", 2);
  update.SeekTo(0, FromStart);
  // Seven zeroed bytes leave a terminator after the six read, which EXPECT_STREQ needs.
  char all[7] = {};
  EXPECT_EQ(update.ReadBlock(all, 6), 6);
  EXPECT_STREQ(all, "aaZZaa");
  EXPECT_FALSE(update.CreatedHere);
}

TEST_F(FilePositions, TimesSetOnAnOpenFileAreSeenByAScan) {
  DiskFile file;
  MakeFile(file, "t");
  TimeRecord modified;
  FromDosTime(modified, 0x3A210000);  // 2009-01-01 00:00:00 local
  modified.Remainder = 1234500;
  TimeRecord unset;
  // Sets the modification time with its sub-second remainder, passing a default TimeRecord and a
  // null pointer for the other two times.
  file.SetTimes(&modified, &unset, nullptr);
  file.CloseFile();
  FoundEntry entry;
  // A directory scan of the closed file must report the time set through the open handle.
  ASSERT_TRUE(FindSingle(name_.c_str(), nullptr, entry));
  EXPECT_TRUE(SameTime(entry.ModTime, modified));
  EXPECT_EQ(entry.Size, 1u);
}

}  // namespace
