// Catches layout misreadings in the writer: every expected byte sequence here was
// worked out by hand from the block layouts (offsets, flag bits, CRC rule), with the
// CRC values taken from an independent CRC-32 implementation.
#include <gtest/gtest.h>

#include <sstream>

#include "pack/archive_blocks.h"
#include "pack/archive_writer.h"
#include "tests/unit/pack_headers/pack_failure.h"

namespace pack {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies the characters of a C string without its terminating zero, so a name like "a.txt" becomes
// exactly five bytes.
Bytes Ascii(const char* text) { return Bytes(text, text + strlen(text)); }

// 2009-01-01 00:00:00, DOS time 0x3A210000.
LocalTime NewYear2009() { return LocalTime{2009, 1, 1, 0, 0, 0, 0}; }

// Fills only what every test needs: equal packed and unpacked sizes, the 2009 modification time,
// and the archive attribute. All other fields keep their defaults, so each test changes just the
// field it checks.
FileHeaderFields StoredFile(const char* name, uint64_t size) {
  FileHeaderFields fields;
  fields.packed_size = fields.unpacked_size = size;
  fields.times.modification = NewYear2009();
  fields.attributes = qel_format::kAttrArchive;
  fields.name.bytes = Ascii(name);
  return fields;
}

Bytes Header(const FileHeaderFields& fields) { return BuildFileHeader(fields); }

// Reads little-endian values: the low byte comes first, so bytes 0x0D, 0x00 give 13. U32At puts
// the low word first, so bytes 00 00 21 3A give 0x3A210000.
uint16_t U16At(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t U32At(const Bytes& b, size_t at) { return U16At(b, at) | static_cast<uint32_t>(U16At(b, at + 2)) << 16; }

// Compares the whole archive byte for byte: a 7-byte marker, a 13-byte main header, a 37-byte file
// header, the two data bytes, and a 7-byte end block, 66 bytes in all.
TEST(HandBuiltHeaders, TinyArchiveWithOneStoredFile) {
  std::stringstream out;
  ArchiveWriter writer(out, "test.qel");
  std::istringstream data("hi");
  writer.BeginArchive({});
  writer.AddStoredEntry(StoredFile("a.txt", 2), data, "a.txt", 2, nullptr);
  writer.FinishArchive();

  // File header size 0x25 = 37 is the 32 fixed bytes plus the five name bytes. The flags bytes
  // 0x00, 0x80 read as 0x8000.
  const Bytes expected = {
      // marker
      0x51, 0x65, 0x6C, 0x21, 0x1A, 0x07, 0x00,
      // main header: crc, type 0x73, flags 0, size 13, reserved word and dword
      0xCF, 0x90, 0x73, 0x00, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      // file header: crc, type 0x74, flags has_data, size 37
      0x67, 0xBA, 0x74, 0x00, 0x80, 0x25, 0x00,
      0x02, 0x00, 0x00, 0x00,  // packed_size
      0x02, 0x00, 0x00, 0x00,  // unpacked_size
      0x02,                    // host_os Win32
      0xAC, 0x2A, 0x93, 0xD8,  // data_crc of "hi"
      0x00, 0x00, 0x21, 0x3A,  // dos_time
      0x1D, 0x30,              // unpack_version 29, stored
      0x05, 0x00,              // name_size
      0x20, 0x00, 0x00, 0x00,  // attributes: archive
      'a', '.', 't', 'x', 't',
      'h', 'i',
      // end of archive
      0x04, 0xB0, 0x7B, 0x00, 0x00, 0x07, 0x00,
  };
  // Checks the full stream, so an extra, missing or reordered byte anywhere fails the test.
  const std::string s = out.str();
  EXPECT_EQ(Bytes(s.begin(), s.end()), expected);
}

// The flags word sits at offset 3, after the two CRC bytes and the type byte. An encrypt version
// adds one byte at offset 13, sets flag 0x0200 and raises the size field at offset 5 from 13 to
// 14.
TEST(HandBuiltHeaders, MainHeaderFlagsAndEncryptVersion) {
  const Bytes solid = BuildMainHeader({qel_format::kMainSolid, std::nullopt});
  EXPECT_EQ(solid.size(), 13u);
  EXPECT_EQ(U16At(solid, 3), 0x0008);

  const Bytes versioned = BuildMainHeader({0, 36});
  ASSERT_EQ(versioned.size(), 14u);
  EXPECT_EQ(U16At(versioned, 3), 0x0200);
  EXPECT_EQ(U16At(versioned, 5), 14);
  EXPECT_EQ(versioned[13], 36);

  // The old in-header comment form is never announced: readers would then stop
  // looking for the "CMT" sub-block.
  EXPECT_EQ(U16At(BuildMainHeader({0x0002, std::nullopt}), 3), 0);
}

// ext_time is compared from offset 33, which is the 32 fixed bytes plus the one-byte name "a".
struct ExtTimeCase {
  const char* what;
  LocalTime modification;
  Bytes ext_time;  // expected field; empty when no field is written
};

// The expected bytes are a little-endian flags word whose top nibble is 0x8 (present), plus 0x4
// for an odd second, plus the count of remainder bytes. The remainder keeps its high bytes,
// written low first. For example, 0x123400 with second 3 gives 0x8|0x4|2 = 0xE, then 0x34, 0x12.
TEST(HandBuiltHeaders, ExtendedTimeFieldForModificationTime) {
  const ExtTimeCase cases[] = {
      {"even second, no remainder: no field", {2009, 1, 1, 0, 0, 0, 0}, {}},
      {"odd second: flags 0xC000", {2009, 1, 1, 0, 0, 1, 0}, {0x00, 0xC0}},
      {"remainder 5000000 = 0x4C4B40: three bytes", {2009, 1, 1, 0, 0, 0, 5000000}, {0x00, 0xB0, 0x40, 0x4B, 0x4C}},
      {"remainder 0x120000: one byte", {2009, 1, 1, 0, 0, 0, 0x120000}, {0x00, 0x90, 0x12}},
      {"remainder 0x123400 and odd second: two bytes", {2009, 1, 1, 0, 0, 3, 0x123400}, {0x00, 0xE0, 0x34, 0x12}},
  };
  for (const ExtTimeCase& c : cases) {
    FileHeaderFields fields = StoredFile("a", 0);
    fields.times.modification = c.modification;
    const Bytes header = Header(fields);
    const bool flagged = (U16At(header, 3) & 0x1000) != 0;
    EXPECT_EQ(flagged, !c.ext_time.empty()) << c.what;
    EXPECT_EQ(Bytes(header.begin() + 33, header.end()), c.ext_time) << c.what;
    // The DOS time at offset 20 stores half the seconds, so second 3 gives 0x3A210001. That lost
    // odd second is why the field needs the 0x4 bit.
    EXPECT_EQ(U32At(header, 20), 0x3A210000u | static_cast<uint32_t>(c.modification.second >> 1)) << c.what;
  }
}

// Flags word 0x8890 has one nibble per time. Then comes creation's DOS time 0x3A210001 (second 2),
// then access's DOS time and its one remainder byte 0x01. Modification needs no extra bytes
// because its time is already in the fixed header.
TEST(HandBuiltHeaders, ExtendedTimeWithCreationAndAccessTimes) {
  FileHeaderFields fields = StoredFile("a", 0);
  fields.times.creation = LocalTime{2009, 1, 1, 0, 0, 2, 0};
  fields.times.access = LocalTime{2009, 1, 1, 0, 0, 0, 0x010000};
  const Bytes header = Header(fields);
  // groups: modification 0x8, creation 0x8, access 0x9 (one byte), archiving 0.
  const Bytes expected = {0x90, 0x88, 0x01, 0x00, 0x21, 0x3A, 0x00, 0x00, 0x21, 0x3A, 0x01};
  EXPECT_EQ(Bytes(header.begin() + 33, header.end()), expected);
}

// The low 32 bits of the sizes always sit at offsets 7 and 11. With flag 0x0100, the high halves
// take offsets 32 and 36 and push the name to 40. That gives 43 = 32 + 8 + 3 bytes, against 35
// without them.
TEST(HandBuiltHeaders, LargeSizesUseTheHighFields) {
  struct Case {
    uint64_t packed, unpacked;
    bool large;
  } const cases[] = {
      {0xFFFFFFFEu, 0xFFFFFFFEu, false},
      {5, 0xFFFFFFFFu, true},  // would read back as "size unknown"
      {0x140000000ull, 0x240000001ull, true},
  };
  for (const Case& c : cases) {
    FileHeaderFields fields = StoredFile("big", 0);
    fields.packed_size = c.packed;
    fields.unpacked_size = c.unpacked;
    const Bytes header = Header(fields);
    EXPECT_EQ((U16At(header, 3) & 0x0100) != 0, c.large);
    EXPECT_EQ(U32At(header, 7), static_cast<uint32_t>(c.packed));
    EXPECT_EQ(U32At(header, 11), static_cast<uint32_t>(c.unpacked));
    if (c.large) {
      ASSERT_EQ(header.size(), 43u);
      EXPECT_EQ(U32At(header, 32), static_cast<uint32_t>(c.packed >> 32));
      EXPECT_EQ(U32At(header, 36), static_cast<uint32_t>(c.unpacked >> 32));
      EXPECT_EQ(Bytes(header.begin() + 40, header.end()), Ascii("big"));
    } else {
      EXPECT_EQ(header.size(), 35u);
    }
  }
}

// 0x00E0 is 7 << 5 in the flags word beside 0x8000. The directory attribute 0x10 sits at offset
// 28.
TEST(HandBuiltHeaders, FolderEntryHasDictionarySeven) {
  FileHeaderFields fields = StoredFile("dir", 0);
  fields.dictionary = qel_format::kDirectoryDictionary >> qel_format::kDictionaryShift;
  fields.attributes = qel_format::kAttrDirectory;
  const Bytes header = Header(fields);
  EXPECT_EQ(U16At(header, 3), 0x80E0);
  EXPECT_EQ(U32At(header, 28), 0x10u);
}

// The flags word is checked as the OR of six bits. From offset 32 the tail is the one name byte,
// the eight salt bytes, then the ext_time for the odd second.
TEST(HandBuiltHeaders, SaltAndSolidAndUnicodeFlags) {
  FileHeaderFields fields = StoredFile("x", 16);
  fields.flags = qel_format::kSolidEntry | qel_format::kEncrypted;
  fields.salt = std::array<uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8};
  fields.name.unicode = true;
  fields.times.modification.second = 1;
  const Bytes header = Header(fields);
  EXPECT_EQ(U16At(header, 3), 0x8000 | 0x1000 | 0x0400 | 0x0200 | 0x0010 | 0x0004);
  // name, then salt, then ext_time
  const Bytes tail = {'x', 1, 2, 3, 4, 5, 6, 7, 8, 0x00, 0xC0};
  EXPECT_EQ(Bytes(header.begin() + 32, header.end()), tail);
}

// Header size 35 is 32 fixed bytes plus "CMT". The ANSI CRC matches the data_crc of "hi" in the
// tiny archive. Byte 25 holds 0x30, and the dword at 28 is 1 only for UTF-16.
TEST(HandBuiltHeaders, CommentSubBlockAnsiAndUtf16) {
  for (bool utf16 : {false, true}) {
    std::stringstream out;
    ArchiveWriter writer(out, "test.qel");
    ArchiveComment comment;
    comment.data = utf16 ? Bytes{'h', 0, 'i', 0} : Ascii("hi");
    comment.utf16 = utf16;
    comment.time = NewYear2009();
    writer.AddComment(comment);
    const std::string s = out.str();
    const Bytes block(s.begin(), s.end());
    ASSERT_EQ(block.size(), 35u + comment.data.size());
    EXPECT_EQ(block[2], 0x7A);
    EXPECT_EQ(U16At(block, 3), 0x8000);
    EXPECT_EQ(U16At(block, 5), 35);
    EXPECT_EQ(U32At(block, 7), comment.data.size());
    EXPECT_EQ(U32At(block, 16), utf16 ? 0x6BE9D01Eu : 0xD8932AACu);
    EXPECT_EQ(block[25], 0x30);
    EXPECT_EQ(U32At(block, 28), utf16 ? 1u : 0u);
    EXPECT_EQ(Bytes(block.begin() + 32, block.begin() + 35), Ascii("CMT"));
  }
}

// Even with a nonzero remainder, flag 0x1000 stays clear. The size is just 32 fixed bytes, the
// 3-byte name and 2 data bytes.
TEST(HandBuiltHeaders, SubBlockNeverCarriesExtendedTimes) {
  FileHeaderFields fields = StoredFile("STM", 0);
  fields.block_type = qel_format::kSubBlock;
  fields.times.modification.remainder = 1234567;
  fields.subblock_data = {'s', 0};
  const Bytes header = Header(fields);
  EXPECT_EQ(U16At(header, 3) & 0x1000, 0);
  EXPECT_EQ(header.size(), 32u + 3 + 2);
}

// 13 = 7 common bytes + the 4-byte data CRC + the 2-byte volume number, in that order. The flags
// word 0x000B combines the given flag with the bits the optional fields set.
TEST(HandBuiltHeaders, EndBlockOptionalFieldsInOrder) {
  EndBlockFields fields;
  fields.archive_data_crc = 0x11223344;
  fields.volume_number = 0x0506;
  fields.flags = qel_format::kEndNextVolume;
  const Bytes block = BuildEndBlock(fields);
  ASSERT_EQ(block.size(), 13u);
  EXPECT_EQ(U16At(block, 3), 0x000B);
  EXPECT_EQ(U32At(block, 7), 0x11223344u);
  EXPECT_EQ(U16At(block, 11), 0x0506);
}

// Three refusals: sub-block data on a file block, sub-block data larger than a 16-bit header size
// can count, and a sub-block whose size needs more than 32 bits.
TEST(HandBuiltHeaders, HeadersTheFormatCannotHoldAreRefused) {
  FileHeaderFields file = StoredFile("a", 0);
  file.subblock_data = {1};
  EXPECT_NE(FailureCodeOf([&] { BuildFileHeader(file); }), Exit::Success);

  FileHeaderFields sub = StoredFile("STM", 0);
  sub.block_type = qel_format::kSubBlock;
  sub.subblock_data.assign(70000, 0);
  EXPECT_NE(FailureCodeOf([&] { BuildFileHeader(sub); }), Exit::Success);

  sub.subblock_data = {1, 0};
  sub.unpacked_size = 0x100000000ull;
  EXPECT_NE(FailureCodeOf([&] { BuildFileHeader(sub); }), Exit::Success);
}

// Years outside the DOS range are clamped to the first and last times it can hold.
TEST(HandBuiltHeaders, DosTimesOutsideTheRangeAreClamped) {
  EXPECT_EQ(ToDosTime({1970, 1, 1, 0, 0, 0, 0}), 0x00210000u);  // 1980-01-01
  EXPECT_EQ(ToDosTime({2200, 1, 1, 0, 0, 0, 0}), 0xFF9FBF7Du);  // 2107-12-31 23:59:58
}

}  // namespace
}  // namespace pack
