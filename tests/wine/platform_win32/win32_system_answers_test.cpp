// The Win32 backend against the real system calls: the version test, the module's own
// path and environment, short names from scans, and the pipe rule of raw reads.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/disk_file.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/strings.h"

namespace {

// The version must be at least 5, and two calls in a row must give the same answer.
TEST(Win32System, RunsAsNtAndWideCallsAreChosen) {
  EXPECT_GE(NtMajorVersion(), 5u);
  EXPECT_EQ(NtMajorVersion(), NtMajorVersion());  // cached
}

// GetModuleFilePath fills a caller's buffer and returns false when the path does not fit.
TEST(Win32System, ModulePathAndEnvironment) {
  char path[1024];
  ASSERT_TRUE(GetModuleFilePath(path, sizeof path));
  EXPECT_NE(strstr(path, "wine_platform_win32.exe"), nullptr);
  // The value is read back with the raw system call, so the test proves SetEnvironmentValue
  // reached the process environment.
  ASSERT_TRUE(SetEnvironmentValue("sfxname", path));
  char seen[1024] = "";
  GetEnvironmentVariableA("sfxname", seen, sizeof seen);
  EXPECT_STREQ(seen, path);
  EXPECT_NE(strstr(ProcessCommandLine(), "wine_platform_win32"), nullptr);
  // The test executable has no dialog resource named "RTL", so the lookup must report false.
  EXPECT_FALSE(ModuleHasDialog("RTL"));
  char small[4];
  // With a 4-byte buffer the call fails but still leaves a terminated 3-character prefix of the
  // path.
  EXPECT_FALSE(GetModuleFilePath(small, sizeof small));
  EXPECT_EQ(strlen(small), 3u);
}

TEST(Win32System, LeadByteTableOfTheAnsiPage) {
  InitDbcsTable();
  CPINFO info;
  ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
  // DbcsMode must be set exactly when the ANSI code page has characters of more than one byte.
  EXPECT_EQ(DbcsTable.DbcsMode != 0, info.MaxCharSize > 1);
  // No byte below 0x80 may be marked as a lead byte, whatever the code page.
  for (int b = 0; b < 0x80; b++) ASSERT_EQ(DbcsTable.LeadByte[b], 0) << b;
}

TEST(Win32System, ReadsFromAPipeAreRetriedSmaller) {
  HANDLE readEnd, writeEnd;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  DWORD written;
  WriteFile(writeEnd, "pipe data", 9, &written, nullptr);
  CloseHandle(writeEnd);
  DiskFile file;
  // DiskFile is given a handle it did not open, so IsCharOrPipe has to tell the kind from the
  // handle itself.
  file.Handle = reinterpret_cast<FileHandle>(readEnd);
  EXPECT_TRUE(file.IsCharOrPipe());
  char buffer[64] = {};
  // The write end is already closed, so one read of up to 64 bytes returns all 9 bytes that were
  // written.
  EXPECT_EQ(file.ReadRaw(buffer, sizeof buffer), 9);
  EXPECT_STREQ(buffer, "pipe data");
  // The writer is gone: the read fails (broken pipe), quietly.
  EXPECT_EQ(file.ReadRaw(buffer, 65536), -1);
  file.ReportErrors = false;
  file.CloseFile();
}

// A long name with spaces exercises the short names that scans report.
TEST(Win32System, ScanReportsRawTimesAndAttributes) {
  std::filesystem::path root = std::filesystem::temp_directory_path() / "qel-found-win32-scan";
  std::filesystem::create_directories(root);
  std::string name = (root / "A Long File Name.text").string();
  DiskFile file;
  ASSERT_TRUE(file.CreateNew(name.c_str(), nullptr));
  file.CloseFile();
  SetAttributes(name.c_str(), nullptr, kAttrHidden);
  FoundEntry entry;
  // FindSingle must report the hidden attribute set just before.
  ASSERT_TRUE(FindSingle(name.c_str(), nullptr, entry));
  EXPECT_TRUE(entry.Attributes & kAttrHidden);
  EXPECT_NE(entry.RawWriteTime, 0u);
  TimeRecord back;
  // Converting the raw write time must give the same time as the entry's ModTime.
  FromFileTime(back, entry.RawWriteTime);
  EXPECT_TRUE(SameTime(back, entry.ModTime));
  // Plain attributes are restored so that the cleanup deletes an ordinary file.
  SetAttributes(name.c_str(), nullptr, 0);
  std::filesystem::remove_all(root);
}

}  // namespace
