// Multi-volume sets: the next-volume name rules (old and new numbering, carries, a name
// without digits), a file split across two volumes, and a set continued by an end block.
#include <gtest/gtest.h>

#include <cstring>

#include "archive/volume_names.h"
#include "archive_builder.h"
#include "extract/archive_listing.h"
#include "test_session.h"

namespace {

using namespace testarc;

// One row of the NextNames table: the starting name, the numbering rule to apply, and the name
// NextVolumeName must leave in the buffer.
struct NameCase {
  const char* name;
  bool old_numbering;
  const char* next;
};

// Old numbering turns any extension into .q00 and then counts up, carrying into the letter (q99 to
// r00). New numbering counts the part digits and may widen them (part99 to part100), and the 01 of
// part01of10 is what counts, not the 10. A name with no digits gets its first letter bumped in the
// same case (setup to tetup, SETUP to TETUP) and always ends in .qel.
TEST(VolumeSets, NextNames) {
  const std::vector<NameCase> cases = {
      {"setup.exe", true, "setup.q00"},
      {"setup.q00", true, "setup.q01"},
      {"setup.q09", true, "setup.q10"},
      {"setup.q99", true, "setup.r00"},
      {"dir.v1\\setup", true, "dir.v1\\setup.q00"},  // no extension: ".qel" first
      {"setup.", true, "setup.q00"},
      {"setup.part1.exe", false, "setup.part2.qel"},
      {"setup.part9.qel", false, "setup.part10.qel"},
      {"setup.part99.qel", false, "setup.part100.qel"},
      {"name.part01of10.qel", false, "name.part02of10.qel"},
      {"setup.exe", false, "tetup.qel"},
      {"SETUP.SFX", false, "TETUP.qel"},
  };
  for (const auto& c : cases) {
    // The 64 bytes leave room for every expected name, and strcpy relies on the source fitting.
    char name[64];
    strcpy(name, c.name);
    NextVolumeName(name, sizeof name, c.old_numbering);
    EXPECT_STREQ(name, c.next) << c.name;
  }
}

TEST(VolumeSets, NameWithoutRoomIsLeftAlone) {
  // Ten characters plus the terminator take 11 of the 12 bytes, so no next name can fit, and the
  // test expects the buffer to stay untouched.
  char name[12] = "abcdefghij";
  NextVolumeName(name, sizeof name, true);
  EXPECT_STREQ(name, "abcdefghij");
}

// Volume files of a set split in the middle of "big.txt".
struct SplitSet {
  // With second_present false, only set.qel is written, so the split file has no second half to
  // find.
  SplitSet(Session& session, bool second_present) {
    const std::string content = "first half|second half";
    Entry part1;
    part1.name = "big.txt";
    part1.flags = 0x8000 | 0x0002;  // split_after
    // The first volume holds only "first half|" (11 bytes), while unpacked_size is the full 22, so
    // the entry is short until the next volume supplies the rest.
    part1.data = ToBytes(content.substr(0, 11));
    part1.unpacked_size = static_cast<uint32_t>(content.size());
    part1.crc_of_data = false;
    part1.data_crc = BitwiseCrc32(part1.data);  // a split part carries its packed CRC
    Entry part2 = part1;
    part2.flags = 0x8000 | 0x0001;  // split_before
    part2.data = ToBytes(content.substr(11));
    // The second part carries the CRC of the whole 22-byte content, so the check after joining
    // covers both halves.
    part2.data_crc = BitwiseCrc32(content);
    Entry after;
    after.name = "after.txt";
    after.data = ToBytes("tail");
    // set.q00 is the name NextVolumeName gives after set.qel under old numbering, and that is how
    // extraction finds it.
    first = session.Write("set.qel", Archive({BuildEntry(part1)}, 0x0001));
    if (second_present) session.Write("set.q00", Archive({BuildEntry(part2), BuildEntry(after)}, 0x0001));
  }
  std::string first;
};

TEST(VolumeSets, SplitFileIsJoinedAcrossVolumes) {
  Session session;
  SplitSet set(session, true);
  ExtractOptions options;
  options.FileMasks.AddString("*", nullptr);
  options.AddArchiveName(set.first.c_str(), nullptr);
  std::filesystem::create_directory(session.folder + "/out");
  StrCopyBounded(options.ExtractPath, (session.folder + "/out/").c_str(), sizeof options.ExtractPath);
  RunExtractionWith(options);
  EXPECT_EQ(ReadFile(session.folder + "/out/big.txt"), "first half|second half");
  EXPECT_EQ(ReadFile(session.folder + "/out/after.txt"), "tail");
  EXPECT_EQ(ErrorState.ExitCode, 0) << session.host.AllErrors();
  // The second host line must report the switch to set.q00; at() throws if the host printed fewer
  // lines.
  EXPECT_EQ(session.host.lines.at(1), "Extracting from set.q00");
}

TEST(VolumeSets, MissingVolumeRemovesThePartialFile) {
  Session session;
  SplitSet set(session, false);
  ExtractOptions options;
  options.FileMasks.AddString("*", nullptr);
  options.AddArchiveName(set.first.c_str(), nullptr);
  std::filesystem::create_directory(session.folder + "/out");
  StrCopyBounded(options.ExtractPath, (session.folder + "/out/").c_str(), sizeof options.ExtractPath);
  RunExtractionWith(options);
  // An empty output folder means the partial big.txt was removed and after.txt, which lives only
  // in the absent volume, was never written.
  EXPECT_TRUE(FilesBelow(session.folder + "/out").empty());
  EXPECT_TRUE(session.host.HasError("The required volume is absent")) << session.host.AllErrors();
  EXPECT_TRUE(session.host.HasError("CRC failed in big.txt"));
  EXPECT_EQ(ErrorState.ExitCode, 3);
}

// Records each listed entry's UTF-8 name and full unpacked size in listing order, so the test can
// check both volumes' entries.
class Collect final : public EntryListener {
 public:
  void OnEntry(const FileHeader& header, const char* utf8_name) override {
    names.push_back(utf8_name);
    sizes.push_back(header.full_unpacked_size);
  }
  std::vector<std::string> names;
  std::vector<int64_t> sizes;
};

TEST(VolumeSets, EndBlockContinuesTheListing) {
  Session session;
  Entry one;
  one.name = "one";
  one.data = ToBytes("1");
  Entry two;
  two.flags = 0x8000 | 0x0200;
  // The name bytes are d, a slash and the UTF-8 form of e-acute, and the listing is expected to
  // report the slash as a backslash and keep the UTF-8 bytes.
  two.name_bytes = {'d', '/', 0xC3, 0xA9};
  two.data = ToBytes("22");
  // The first volume's end block carries 0x0001 and the listing goes on into multi.q00; the
  // second's carries 0, and the listing stops there with two entries.
  const std::string first = session.Write("multi.qel", Archive({BuildEntry(one), EndBlock(0x0001)}, 0x0001));
  session.Write("multi.q00", Archive({BuildEntry(two), EndBlock(0)}, 0x0001));
  Collect collect;
  ArchiveSummary summary;
  ASSERT_TRUE(ListArchiveEntries(first.c_str(), nullptr, collect, &summary));
  EXPECT_EQ(collect.names, (std::vector<std::string>{"one", "d\\\xC3\xA9"}));
  EXPECT_EQ(collect.sizes, (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(summary.entries, 2);
  EXPECT_FALSE(summary.damaged);
}

}  // namespace
