// Damaged and hostile archives through the reader: every corrupt-header condition with its
// message and exit code, truncations at each place a read can stop, garbage after the
// marker and absurd sizes. None may crash, hang or read outside what was read.
#include <gtest/gtest.h>

#include "archive/archive_reader.h"
#include "archive_builder.h"
#include "test_session.h"

namespace {

using namespace testarc;

// Reads every header the way a walk does; returns the number of headers read.
int Walk(ArchiveReader& reader) {
  int headers = 0;
  for (int guard = 0; guard < 10000 && reader.ReadNextHeader() != 0; guard++) {
    headers++;
    reader.SkipToNextBlock();
  }
  return headers;
}

struct DamageCase {
  const char* what;
  Bytes archive;
  int headers;          // headers the walk reads
  const char* message;  // expected error line, or null for none
  int exit_code;
  bool broken;
};

Bytes Truncated(Bytes bytes, size_t drop) {
  bytes.resize(bytes.size() - drop);
  return bytes;
}

// A block whose type byte was hit, its CRC left as it was.
Bytes WithType(Bytes block, uint8_t type) {
  block[2] = type;
  return block;
}

std::vector<DamageCase> Cases() {
  Entry file;
  file.name = "f.txt";
  file.data = ToBytes("0123456789");
  Entry bad_crc = file;
  bad_crc.crc_override = 0x1234;
  Entry bad_sub = SubBlock("ACL", ToBytes("x"));
  bad_sub.crc_override = 0x4321;
  Entry huge = file;  // 64-bit packed size with the sign bit: clamped, runs into the end
  huge.flags = 0x8000 | 0x0100;
  huge.packed_high = 0xFFFFFFFF;
  BlockSpec tiny;  // header_size below 7
  tiny.type = 0x74;
  tiny.header_size_override = 5;
  BlockSpec unknown;  // a type the walk skips, intact
  unknown.type = 0x77;
  unknown.body = Bytes(6, 0x11);
  const Bytes entry = BuildEntry(file);
  const char* const corrupt = "The file \"???\" header is corrupt";
  const Bytes complete = Archive({BuildEntry(file)});
  return {
      {"complete", complete, 1, nullptr, 0, false},
      {"ends exactly after a block", Archive({BuildEntry(file), EndBlock()}), 2, nullptr, 0, false},
      {"data cut short", Truncated(complete, 4), 1, "Unexpected end of archive", 1, false},
      {"header cut short", Truncated(complete, 10 + 5), 0, "Unexpected end of archive", 1, true},
      {"prefix cut short", Truncated(Archive({EndBlock()}), 3), 0, "The file \"???\" header is corrupt", 3, true},
      {"header size below 7", Archive({BuildBlock(tiny)}), 0, "The file \"???\" header is corrupt", 3, true},
      {"file header crc", Archive({BuildEntry(bad_crc)}), 1, "The file \"f.txt\" header is corrupt", 1, true},
      {"sub-block crc", Archive({BuildEntry(bad_sub)}), 1, "The file \"ACL- ???\" header is corrupt", 1, true},
      {"sign-bit packed size", Archive({BuildEntry(huge)}), 1, "Unexpected end of archive", 1, false},
      {"garbage after the main header", Archive({Bytes(3, 0xEE)}), 0, "The file \"???\" header is corrupt", 3, true},
      {"unknown block type, intact", Archive({BuildBlock(unknown), entry}), 2, nullptr, 0, false},
      // One flipped bit in a file header's type: the entry is skipped, never silently.
      {"file type hit into an unknown one", Archive({WithType(entry, 0x34), entry}), 2, corrupt, 1, true},
      {"file type hit into authenticity", Archive({WithType(entry, 0x76), entry}), 2, corrupt, 1, true},
      {"file type hit into an old comment", Archive({WithType(entry, 0x75), entry}), 2, corrupt, 1, true},
  };
}

TEST(CorruptHeaders, EachConditionHasItsMessageAndExitCode) {
  for (const DamageCase& c : Cases()) {
    Session session;
    const std::string path = session.Write("damaged.qel", c.archive);
    ArchiveReader reader(nullptr);
    ASSERT_TRUE(reader.OpenArchive(path.c_str(), nullptr)) << c.what;
    session.host.errors.clear();  // the comment scan may already have met the damage
    ResetErrorState();
    reader.broken_header = false;
    EXPECT_EQ(Walk(reader), c.headers) << c.what;
    if (c.message != nullptr)
      EXPECT_TRUE(session.host.HasError(c.message)) << c.what << ": " << session.host.AllErrors();
    else
      EXPECT_TRUE(session.host.errors.empty()) << c.what << ": " << session.host.AllErrors();
    EXPECT_EQ(Session::ExitCode(), c.exit_code) << c.what;
    EXPECT_EQ(reader.broken_header, c.broken) << c.what;
  }
}

TEST(CorruptHeaders, MainHeaderCrcFailsOpenButNotATolerantLocate) {
  Session session;
  Bytes bytes = kMarkerBytes;
  Append(bytes, testarc::MainHeader(0, 0xBEEF));
  Append(bytes, BuildEntry(Entry{}));
  const std::string path = session.Write("badmain.qel", bytes);
  {
    ArchiveReader reader(nullptr);
    EXPECT_FALSE(reader.OpenArchive(path.c_str(), nullptr));
    EXPECT_TRUE(session.host.HasError("The archive header is corrupt"));
    EXPECT_TRUE(session.host.HasError("The archive is either in unknown format or damaged"));
    EXPECT_FALSE(reader.IsOpen());
  }
  ArchiveReader tolerant(nullptr);
  ASSERT_TRUE(tolerant.OpenExisting(path.c_str(), nullptr));
  EXPECT_TRUE(tolerant.LocateArchive(true));
  EXPECT_GT(tolerant.ReadNextHeader(), 0);
}

TEST(CorruptHeaders, EncryptVersionAbove36IsRejectedWithAWarning) {
  Session session;
  BlockSpec main;
  main.type = 0x73;
  main.flags = 0x0200;
  Put16(main.body, 0);
  Put32(main.body, 0);
  Put8(main.body, 37);
  Bytes bytes = kMarkerBytes;
  Append(bytes, BuildBlock(main));
  const std::string path = session.Write("future.qel", bytes);
  ArchiveReader reader(nullptr);
  ASSERT_TRUE(reader.OpenExisting(path.c_str(), nullptr));
  EXPECT_FALSE(reader.LocateArchive(true));
  EXPECT_EQ(Session::ExitCode(), 1);
}

TEST(CorruptHeaders, OldCommentMainHeaderReadsThirteenBytes) {
  Session session;
  // An old-comment main header declares a larger size; only 13 bytes are read and checked.
  BlockSpec main;
  main.type = 0x73;
  main.flags = 0x0002;
  Put16(main.body, 0);
  Put32(main.body, 0);
  main.header_size_override = 13 + 6;
  Bytes bytes = kMarkerBytes;
  Append(bytes, BuildBlock(main));
  Append(bytes, Bytes(6, 'c'));  // the old comment itself
  Append(bytes, BuildEntry(Entry{}));
  const std::string path = session.Write("oldcmt.qel", bytes);
  ArchiveReader reader(nullptr);
  ASSERT_TRUE(reader.OpenArchive(path.c_str(), nullptr)) << session.host.AllErrors();
  EXPECT_TRUE(reader.has_comment);
  EXPECT_EQ(reader.Position(), 7 + 19);
  ASSERT_GT(reader.ReadNextHeader(), 0);
  EXPECT_EQ(reader.current_type, 0x74u);
}

TEST(CorruptHeaders, ShortHeaderFieldsReadAsZero) {
  Session session;
  // A file header whose declared size ends inside its fixed part: the rest reads as 0.
  Entry entry;
  entry.header_size_override = 20;
  Bytes block = BuildEntry(entry);
  const std::string path = session.Write("short.qel", Archive({block}));
  ArchiveReader reader(nullptr);
  ASSERT_TRUE(reader.OpenArchive(path.c_str(), nullptr));
  ASSERT_GT(reader.ReadNextHeader(), 0);
  EXPECT_EQ(reader.file_header.name_size, 0);
  EXPECT_EQ(reader.file_header.name[0], 0);
  EXPECT_TRUE(reader.broken_header);  // the CRC was made over the full header
}

TEST(CorruptHeaders, RandomTailsNeverHangOrCrash) {
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, static_cast<uint8_t>(seed >> 16); };
  for (int round = 0; round < 200; round++) {
    Session session;
    Bytes bytes = Archive({BuildEntry(Entry{})});
    const size_t tail = 1 + next() % 80;
    for (size_t i = 0; i < tail; i++) bytes.push_back(next());
    // Flip a few bytes of the headers too.
    for (int flips = next() % 4; flips > 0; flips--) bytes[7 + next() % (bytes.size() - 7)] ^= next();
    const std::string path = session.Write("random.qel", bytes);
    ArchiveReader reader(nullptr);
    if (reader.OpenArchive(path.c_str(), nullptr)) Walk(reader);
  }
}

}  // namespace
