// The open-file table: registration while open, the 257th file, destruction of created
// files, and CloseAllFiles with files that may and may not be deleted.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/disk_file.h"
#include "platform/file_system.h"
#include "scratch_folder.h"
#include "shell/error_state.h"

namespace {

class OpenFileTable : public ScratchFolder {
 protected:
  // Counts the non-null slots of the global OpenFilesTable.
  int RegisteredCount() {
    int count = 0;
    for (DiskFile* slot : OpenFilesTable) count += slot != nullptr;
    return count;
  }
  // Registration is by address, so the object's identity is what is looked for.
  bool IsRegistered(const DiskFile& file) {
    for (DiskFile* slot : OpenFilesTable)
      if (slot == &file) return true;
    return false;
  }
};

TEST_F(OpenFileTable, OpenFilesAreRegisteredAndClosedOnesAreNot) {
  std::string name = Narrow("a.txt");
  DiskFile file;
  ASSERT_TRUE(file.CreateNew(name.c_str(), nullptr));
  EXPECT_TRUE(IsRegistered(file));
  file.CloseFile();
  // CloseFile removes the object from the table, and OpenExisting adds it back.
  EXPECT_FALSE(IsRegistered(file));
  ASSERT_TRUE(file.OpenExisting(name.c_str(), nullptr));
  EXPECT_TRUE(IsRegistered(file));
}

TEST_F(OpenFileTable, The257thFileOpensButStaysUnregistered) {
  std::string name = Narrow("shared.txt");
  { DiskFile maker; ASSERT_TRUE(maker.CreateNew(name.c_str(), nullptr)); maker.CloseFile(); }
  // Slots may already be taken outside this test, so only the remainder is filled.
  int before = RegisteredCount();
  std::vector<std::unique_ptr<DiskFile>> files;
  for (int i = 0; i < kOpenFilesSlots - before; i++) {
    // unique_ptr keeps each DiskFile at a fixed address as the vector grows. The table holds raw
    // pointers, so moved objects would leave stale slots.
    files.push_back(std::make_unique<DiskFile>());
    ASSERT_TRUE(files.back()->OpenExisting(name.c_str(), nullptr));
  }
  EXPECT_EQ(RegisteredCount(), kOpenFilesSlots);
  DiskFile extra;
  // With every slot taken, the open still succeeds; the file just gets no slot.
  ASSERT_TRUE(extra.OpenExisting(name.c_str(), nullptr));
  EXPECT_FALSE(IsRegistered(extra));
  // Destroying the files frees their slots.
  files.clear();
  EXPECT_EQ(RegisteredCount(), before);
}

TEST_F(OpenFileTable, DestroyingAnUnfinishedOutputRemovesIt) {
  std::string abandoned = Narrow("abandoned.txt");
  std::string finished = Narrow("finished.txt");
  {
    DiskFile a;
    ASSERT_TRUE(a.CreateNew(abandoned.c_str(), nullptr));
    a.WriteBlock("x", 1);
    DiskFile b;
    ASSERT_TRUE(b.CreateNew(finished.c_str(), nullptr));
    b.CloseFile();
  }
  EXPECT_FALSE(PathExists(abandoned.c_str(), nullptr));
  EXPECT_TRUE(PathExists(finished.c_str(), nullptr));
}

TEST_F(OpenFileTable, CloseAllRemovesOutputsKeepsInputsAndHonoursAllowDelete) {
  std::string input = Narrow("input.txt");
  std::string output = Narrow("output.txt");
  std::string kept = Narrow("kept.txt");
  { DiskFile maker; ASSERT_TRUE(maker.CreateNew(input.c_str(), nullptr)); maker.CloseFile(); }
  DiskFile in, out, keep;
  ASSERT_TRUE(in.OpenExisting(input.c_str(), nullptr));
  ASSERT_TRUE(out.CreateNew(output.c_str(), nullptr));
  ASSERT_TRUE(keep.CreateNew(kept.c_str(), nullptr));
  // With AllowDelete false, CloseAllFiles may not remove this output, so it leaves it open and
  // registered.
  keep.AllowDelete = false;
  EXPECT_FALSE(DiskFile::CloseAllFiles());  // the undeletable output stays open
  EXPECT_EQ(in.Handle, kInvalidFileHandle);
  EXPECT_EQ(out.Handle, kInvalidFileHandle);
  EXPECT_NE(keep.Handle, kInvalidFileHandle);
  EXPECT_TRUE(IsRegistered(keep));
  // Closing the input also clears its ReportErrors flag.
  EXPECT_FALSE(in.ReportErrors);
  EXPECT_TRUE(PathExists(input.c_str(), nullptr));
  EXPECT_FALSE(PathExists(output.c_str(), nullptr));
  EXPECT_TRUE(PathExists(kept.c_str(), nullptr));
  // Closes the kept file so that no handle outlives the test.
  keep.CloseFile();
}

TEST_F(OpenFileTable, CreateOrReportSetsTheCreateFailedCode) {
  // The error state is reset before and after, so the exit code neither comes from nor leaks into
  // other tests.
  ResetErrorState();
  DiskFile file;
  std::string impossible = Narrow("no-such-folder\\x.txt");
  EXPECT_FALSE(file.CreateOrReport(impossible.c_str(), nullptr));
  EXPECT_EQ(ErrorState.ExitCode, 9);
  // Name is filled even when the create fails.
  EXPECT_STREQ(file.Name, impossible.c_str());
  ResetErrorState();
}

}  // namespace
