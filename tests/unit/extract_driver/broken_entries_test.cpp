// Entries whose data does not match their header: a wrong CRC, a size that differs, damaged
// compressed data, an unknown method. The output of each must be removed (never left
// half-written or larger than what was written) with the message and exit code of the
// failure, and the next entries must still come out right.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>

#include "archive_builder.h"
#include "test_session.h"

namespace {

using namespace testarc;

Entry Stored(const std::string& name, const std::string& content) {
  Entry entry;
  entry.name = name;
  entry.data = ToBytes(content);
  return entry;
}

TEST(BrokenEntries, GoodStoredFileComesOutWithItsTime) {
  Session session;
  Entry entry = Stored("docs\\readme.txt", "hello world");
  entry.dos_time = 0x3A210000u + (12u << 11) + (30u << 5) + 5;  // 2009-01-01 12:30:10
  ExtractionRun run(session, Archive({BuildEntry(entry)}));
  EXPECT_EQ(ReadFile(run.Path("docs/readme.txt")), "hello world");
  EXPECT_EQ(run.exit_code, 0) << session.host.AllErrors();
  EXPECT_EQ(run.handled, 1);
  struct stat info {};
  ASSERT_EQ(stat(run.Path("docs/readme.txt").c_str(), &info), 0);
  std::tm local{};
  local.tm_year = 109;
  local.tm_mon = 0;
  local.tm_mday = 1;
  local.tm_hour = 12;
  local.tm_min = 30;
  local.tm_sec = 10;
  local.tm_isdst = -1;
  EXPECT_EQ(info.st_mtime, mktime(&local));
  EXPECT_EQ(session.host.lines.at(0), "Extracting docs\\readme.txt");
}

struct BrokenCase {
  const char* what;
  Entry entry;
  const char* message;
};

std::vector<BrokenCase> BrokenCases() {
  Entry wrong_crc = Stored("f.txt", "some data");
  wrong_crc.crc_of_data = false;
  wrong_crc.data_crc = 0xDEADBEEF;
  Entry longer_claim = Stored("f.txt", "short");  // right CRC, header claims more bytes
  longer_claim.unpacked_size = 5000;
  Entry shorter_claim = Stored("f.txt", "0123456789");  // the copy stops at the claimed size
  shorter_claim.unpacked_size = 4;
  Entry garbage_lz = Stored("f.txt", std::string(64, '\x5A'));
  garbage_lz.method = 0x33;
  garbage_lz.unpacked_size = 1000;
  Entry missing_data = Stored("f.txt", "");  // header promises data the file lacks
  missing_data.packed_size = 100;
  missing_data.unpacked_size = 100;
  missing_data.crc_of_data = false;
  missing_data.data_crc = 0x12345678;
  return {
      {"wrong crc", wrong_crc, "CRC failed in f.txt"},
      {"size claimed larger", longer_claim, "CRC failed in f.txt"},
      {"size claimed smaller", shorter_claim, "CRC failed in f.txt"},
      {"damaged compressed data", garbage_lz, "CRC failed in f.txt"},
      {"data beyond the end", missing_data, "CRC failed in f.txt"},
  };
}

TEST(BrokenEntries, OutputIsRemovedAndTheNextEntryStillComesOut) {
  for (const BrokenCase& c : BrokenCases()) {
    Session session;
    const bool last = c.entry.packed_size == 100;  // its data runs to the end of the archive
    const Bytes archive = last ? Archive({BuildEntry(Stored("good.txt", "fine")), BuildEntry(c.entry)})
                               : Archive({BuildEntry(c.entry), BuildEntry(Stored("good.txt", "fine"))});
    ExtractionRun run(session, archive);
    EXPECT_EQ(run.Files(), std::vector<std::string>{"good.txt"}) << c.what;
    EXPECT_EQ(ReadFile(run.Path("good.txt")), "fine") << c.what;
    EXPECT_TRUE(session.host.HasError(c.message)) << c.what << ": " << session.host.AllErrors();
    EXPECT_EQ(run.exit_code, 3) << c.what;
  }
}

TEST(BrokenEntries, KeptBrokenFileHoldsOnlyWhatWasWritten) {
  Session session;
  Entry longer_claim = Stored("kept.txt", "short");  // preallocated to 5000, 5 bytes written
  longer_claim.unpacked_size = 5000;
  const std::string path = session.Write("k.qel", Archive({BuildEntry(longer_claim)}));
  std::filesystem::create_directory(session.folder + "/out");
  ExtractOptions options;
  options.FileMasks.AddString("*", nullptr);
  options.AddArchiveName(path.c_str(), nullptr);
  StrCopyBounded(options.ExtractPath, (session.folder + "/out/").c_str(), sizeof options.ExtractPath);
  options.KeepBroken = true;
  RunExtractionWith(options);
  EXPECT_EQ(ReadFile(session.folder + "/out/kept.txt"), "short");
  EXPECT_EQ(ErrorState.ExitCode, 3);
}

// A file header whose type byte was hit reads as a block of another type; an authenticity
// block ends the archive only when its header is intact, so damage loses nothing more.
TEST(BrokenEntries, FileHeaderWithADamagedTypeLosesOnlyItself) {
  struct TypeCase {
    uint8_t type;
    bool damaged;  // false: a real authenticity block with a matching CRC
    std::vector<std::string> files;
    int exit_code;
  };
  const TypeCase cases[] = {
      {0x76, true, {"a.txt", "c.txt"}, 1},
      {0x79, true, {"a.txt", "c.txt"}, 1},
      {0x34, true, {"a.txt", "c.txt"}, 1},
      {0x76, false, {"a.txt"}, 0},
  };
  for (const TypeCase& c : cases) {
    Session session;
    Entry middle = Stored("b.txt", "b");
    if (!c.damaged) middle.type = c.type;  // built with this type: its CRC matches
    Bytes block = BuildEntry(middle);
    block[2] = c.type;  // for a damaged one: the type hit after the CRC was made
    ExtractionRun run(session, Archive({BuildEntry(Stored("a.txt", "a")), block, BuildEntry(Stored("c.txt", "c"))}));
    EXPECT_EQ(run.Files(), c.files) << int{c.type} << " damaged " << c.damaged;
    EXPECT_EQ(run.exit_code, c.exit_code) << int{c.type} << ": " << session.host.AllErrors();
    EXPECT_EQ(session.host.HasError("The file \"???\" header is corrupt"), c.damaged) << int{c.type};
  }
}

TEST(BrokenEntries, TestModeReportsTheSameFailuresAndWritesNothing) {
  for (const BrokenCase& c : BrokenCases()) {
    if (c.entry.packed_size == 100) continue;
    Session session;
    ExtractionRun run(session, Archive({BuildEntry(c.entry), BuildEntry(Stored("good.txt", "fine"))}), true);
    EXPECT_TRUE(run.Files().empty()) << c.what;
    EXPECT_TRUE(session.host.HasError(c.message)) << c.what;
    EXPECT_EQ(run.exit_code, 3) << c.what;
    EXPECT_EQ(run.handled, 2) << c.what;
  }
}

TEST(BrokenEntries, TinyCompressedDataClaimingHugeSizeEndsQuickly) {
  for (uint8_t fill : {0x00, 0xFF, 0x5A}) {
    Session session;
    Entry bomb = Stored("bomb.bin", std::string(32, static_cast<char>(fill)));
    bomb.method = 0x35;
    bomb.unpacked_size = 0xFFFFFFFF;  // unknown size: nothing but the data ends it
    ExtractionRun run(session, Archive({BuildEntry(bomb), BuildEntry(Stored("good.txt", "fine"))}));
    EXPECT_EQ(ReadFile(run.Path("good.txt")), "fine");
    EXPECT_EQ(run.exit_code, 3);
  }
}

TEST(BrokenEntries, UnknownSizeStoredEntryIsNotPreallocated) {
  Session session;
  Entry entry = Stored("stream.bin", std::string(3000, 'q'));
  entry.unpacked_size = 0xFFFFFFFF;  // unknown: the data decides
  ExtractionRun run(session, Archive({BuildEntry(entry)}));
  EXPECT_EQ(ReadFile(run.Path("stream.bin")), std::string(3000, 'q'));
  EXPECT_EQ(run.exit_code, 0) << session.host.AllErrors();
}

TEST(BrokenEntries, UnknownMethodIsReportedAndPassedOver) {
  Session session;
  Entry old_method = Stored("old.bin", "zzzz");
  old_method.method = 0x33;
  old_method.unpack_version = 20;
  ExtractionRun run(session, Archive({BuildEntry(old_method), BuildEntry(Stored("good.txt", "fine"))}));
  EXPECT_EQ(run.Files(), std::vector<std::string>{"good.txt"});
  EXPECT_TRUE(session.host.HasError("Unknown method in old.bin")) << session.host.AllErrors();
  EXPECT_EQ(run.exit_code, 1);
}

TEST(BrokenEntries, EncryptedEntryWithoutAPasswordStopsTheArchive) {
  Session session;
  Entry secret = Stored("secret.txt", std::string(16, 'x'));
  secret.flags = 0x8000 | 0x0004;
  ExtractionRun run(session, Archive({BuildEntry(secret), BuildEntry(Stored("after.txt", "a"))}));
  EXPECT_TRUE(run.Files().empty());
  EXPECT_TRUE(session.host.HasError("Wrong password for secret.txt")) << session.host.AllErrors();
  EXPECT_EQ(run.exit_code, 1);  // nothing was extracted
}

TEST(BrokenEntries, NotAnArchive) {
  Session session;
  ExtractionRun plain(session, Bytes(100, 'x'), false, "plain.exe");
  EXPECT_EQ(plain.exit_code, 1);  // nothing extracted
  EXPECT_TRUE(session.host.errors.empty());
}

}  // namespace
