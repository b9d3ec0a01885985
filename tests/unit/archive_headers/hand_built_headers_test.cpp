// Headers built byte by byte from the block format and read through the real reader: field
// layout, the unknown-size rule, 64-bit sizes, salts, sub-block data, extended-time groups,
// the old-comment CRC rule, host rules, end blocks, and an archive behind a stub.
#include <gtest/gtest.h>

#include "archive/archive_reader.h"
#include "archive_builder.h"
#include "test_session.h"

namespace {

using namespace testarc;

// Writes the bytes as test.qel in the session folder and opens them with OpenArchive, which
// locates the marker and reads the main header; `opened` keeps that result so a test can check
// failure instead of asserting. The reader gets no host-side owner (nullptr), and `path` stays set
// for tests that reopen the file.
struct OpenedArchive {
  OpenedArchive(Session& session, const Bytes& bytes) : reader(nullptr) {
    path = session.Write("test.qel", bytes);
    opened = reader.OpenArchive(path.c_str(), nullptr);
  }
  std::string path;
  ArchiveReader reader;
  bool opened;
};

TEST(HandBuiltHeaders, TypicalSmallArchive) {
  Session session;
  Entry entry;
  entry.name = "readme.txt";
  // 0x0200 makes the reader treat the name bytes as a narrow name, a zero byte and then an encoded
  // wide part.
  entry.flags = 0x8000 | 0x0200 | 0x0060;  // has_data, unicode_name, dictionary 3
  entry.name_bytes = ToBytes("readme.txt");
  // These bytes after the zero are the encoded wide part; the test expects them to yield the same
  // text as the narrow name.
  entry.name_bytes.insert(entry.name_bytes.end(), {0x00, 0x01, 0xC0, 0x08});
  entry.data = ToBytes("hello");
  entry.method = 0x33;
  const Bytes file_block = BuildEntry(entry);
  // 7-byte prefix plus 25 bytes of fixed fields gives 32, and the 14 name bytes make 46; the 5
  // data bytes follow.
  ASSERT_EQ(file_block.size(), 46u + 5u);  // a 46-byte header and its data
  OpenedArchive a(session, Archive({file_block, EndBlock(0x4000)}));
  ASSERT_TRUE(a.opened);
  EXPECT_EQ(a.reader.archive_start, 0u);
  // Marker (7) plus a main header of 7 + 2 + 4 = 13 bytes puts the first block at offset 20.
  EXPECT_EQ(a.reader.Position(), 20);
  EXPECT_EQ(a.reader.main_header.header_size, 13);
  EXPECT_EQ(a.reader.ReadNextHeader(), 46);
  const FileHeader& h = a.reader.file_header;
  EXPECT_EQ(a.reader.current_type, 0x74u);
  EXPECT_EQ(std::string(h.name), "readme.txt");
  EXPECT_EQ(std::u16string(h.name_w), u"readme.txt");
  EXPECT_EQ(h.full_packed_size, 5);
  EXPECT_EQ(h.full_unpacked_size, 5);
  EXPECT_EQ(h.method, 0x33);
  EXPECT_EQ(h.unpack_version, 29);
  EXPECT_EQ(h.data_crc, BitwiseCrc32(std::string("hello")));
  EXPECT_EQ(h.mod_time.Year, 2009);
  EXPECT_EQ(h.mod_time.Month, 1);
  // Creation time stays zero because flag 0x1000 is not set, so there is no extended-time area.
  EXPECT_EQ(h.create_time.Year, 0);
  EXPECT_EQ(a.reader.data_start, 20 + 46);
  EXPECT_EQ(a.reader.next_block, 20 + 46 + 5);
  EXPECT_FALSE(a.reader.broken_header);
  a.reader.SkipToNextBlock();
  // The end block with only 0x4000 has no body, so its header is just the 7-byte prefix.
  EXPECT_EQ(a.reader.ReadNextHeader(), 7);
  EXPECT_EQ(a.reader.current_type, 0x7Bu);
  a.reader.SkipToNextBlock();
  // At the end of the file ReadNextHeader returns 0 and logs no error, unlike a cut-short header.
  EXPECT_EQ(a.reader.ReadNextHeader(), 0);
  EXPECT_TRUE(session.host.errors.empty()) << session.host.AllErrors();
  EXPECT_EQ(Session::ExitCode(), 0);
}

TEST(HandBuiltHeaders, UnknownSizeAndLargeSizes) {
  Session session;
  Entry unknown;
  // Without the 0x0100 flag, a low word of 0xFFFFFFFF marks an unknown size: the reader stores low
  // 0 and high 0x7FFFFFFF, so the full size is 0x7FFFFFFF << 32.
  unknown.unpacked_size = 0xFFFFFFFF;
  Entry large;
  large.flags = 0x8000 | 0x0100;
  large.unpacked_size = 0x00000010;
  large.unpacked_high = 0x00000002;
  large.packed_high = 0;  // data present as written
  large.data = ToBytes("abc");
  Entry large_unknown_low = large;
  large_unknown_low.unpacked_size = 0xFFFFFFFF;  // with `large` this is an ordinary low word
  large_unknown_low.unpacked_high = 0;
  OpenedArchive a(session, Archive({BuildEntry(unknown), BuildEntry(large), BuildEntry(large_unknown_low)}));
  ASSERT_TRUE(a.opened);
  ASSERT_GT(a.reader.ReadNextHeader(), 0);
  EXPECT_EQ(a.reader.file_header.unpacked_size, 0u);
  EXPECT_EQ(a.reader.file_header.unpacked_size_high, 0x7FFFFFFFu);
  EXPECT_EQ(a.reader.file_header.full_unpacked_size, int64_t{0x7FFFFFFF} << 32);
  EXPECT_TRUE(a.reader.file_header.UnknownSize());
  a.reader.SkipToNextBlock();
  // With 0x0100 the header carries two extra 32-bit words: 32 + 8 name bytes + 8 = 48.
  ASSERT_EQ(a.reader.ReadNextHeader(), 40 + 8);
  EXPECT_EQ(a.reader.file_header.full_unpacked_size, (int64_t{2} << 32) + 16);
  EXPECT_EQ(a.reader.file_header.full_packed_size, 3);
  EXPECT_FALSE(a.reader.file_header.UnknownSize());
  a.reader.SkipToNextBlock();
  ASSERT_GT(a.reader.ReadNextHeader(), 0);
  // Once the high words are present, 0xFFFFFFFF is an ordinary low word: the full size is
  // 0xFFFFFFFF and UnknownSize is false.
  EXPECT_EQ(a.reader.file_header.full_unpacked_size, 0xFFFFFFFF);
  EXPECT_FALSE(a.reader.file_header.UnknownSize());
}

// Expected results for one extended-time area. A create_year of 0 means no creation group, so the
// remaining creation fields are not checked.
struct ExtTimeCase {
  Bytes ext_time;
  int mod_second;
  int mod_remainder;
  int create_year;
  int create_second;
  int create_remainder;
};

TEST(HandBuiltHeaders, ExtendedTimeGroups) {
  // dos_time 0x3A210002: 2009-01-01 00:00:04.
  const std::vector<ExtTimeCase> cases = {
      {{0x00, 0x80}, 4, 0, 0, 0, 0},                    // 0x8000: dos_time, remainder 0
      {{0x00, 0xC0}, 5, 0, 0, 0, 0},                    // 0xC000: one second added
      {{0x00, 0xB0, 0x01, 0x02, 0x03}, 4, 0x030201, 0, 0, 0},  // 0xB000: three remainder bytes
      {{0x00, 0x90, 0x7F}, 4, 0x7F0000, 0, 0, 0},       // one byte: the top of 24 bits
      // 0x0D00 on creation: u32 DOS time (2010-02-03 00:00:06), +1 s, one remainder byte.
      {{0x00, 0x0D, 0x03, 0x00, 0x43, 0x3C, 0x09}, 4, 0, 2010, 7, 0x090000},
  };
  // Each case gets a fresh Session, so error lines and the exit code from one case cannot leak
  // into the next.
  for (const auto& c : cases) {
    Session session;
    Entry entry;
    entry.flags = 0x8000 | 0x1000;
    entry.dos_time = 0x3A210002;
    entry.ext_time = c.ext_time;
    OpenedArchive a(session, Archive({BuildEntry(entry)}));
    ASSERT_TRUE(a.opened);
    ASSERT_GT(a.reader.ReadNextHeader(), 0);
    const FileHeader& h = a.reader.file_header;
    EXPECT_FALSE(a.reader.broken_header);
    // The DOS seconds field stores 2-second units, so the field value 2 in 0x3A210002 reads back
    // as 4 seconds.
    EXPECT_EQ(h.mod_time.Year, 2009);
    EXPECT_EQ(h.mod_time.Second, c.mod_second);
    EXPECT_EQ(h.mod_time.Remainder, c.mod_remainder);
    EXPECT_EQ(h.create_time.Year, c.create_year);
    if (c.create_year != 0) {
      EXPECT_EQ(h.create_time.Month, 2);
      EXPECT_EQ(h.create_time.Day, 3);
      EXPECT_EQ(h.create_time.Second, c.create_second);
      EXPECT_EQ(h.create_time.Remainder, c.create_remainder);
    }
    // No case sets an access group, so the access time must stay zero in every case.
    EXPECT_EQ(h.access_time.Year, 0);
  }
}

TEST(HandBuiltHeaders, SubBlockWithSaltAndData) {
  Session session;
  Entry sub = SubBlock("STM", ToBytes("stream"));
  // 0x0400 makes BuildEntry write the 8-byte salt after the sub-block data, and the reader must
  // take both apart by position.
  sub.flags = 0x8000 | 0x0400;
  sub.subblock_data = {':', 0, 'x', 0};
  sub.salt = {1, 2, 3, 4, 5, 6, 7, 8};
  OpenedArchive a(session, Archive({BuildEntry(sub)}));
  ASSERT_TRUE(a.opened);
  ASSERT_GT(a.reader.ReadNextHeader(), 0);
  // A type 0x7A block is parsed into sub_header, not file_header, so a sub-block never overwrites
  // the current file's fields.
  const FileHeader& h = a.reader.sub_header;
  EXPECT_EQ(a.reader.current_type, 0x7Au);
  EXPECT_EQ(std::string(h.name), "STM");
  ASSERT_EQ(h.subblock_data.Count, 4);  // header_size - 32 - 3 - 8
  EXPECT_EQ(h.subblock_data[2], 'x');
  EXPECT_EQ(h.salt[0], 1);
  EXPECT_EQ(h.salt[7], 8);
  EXPECT_FALSE(a.reader.broken_header);
}

TEST(HandBuiltHeaders, OldFileCommentCrcCoversParsedFieldsOnly) {
  Session session;
  Entry entry;
  // 0x0008 is the old file-comment flag: the trailer bytes follow the parsed fields, and
  // crc_over_parsed_only leaves them out of the CRC, so a clean read proves the reader checks the
  // same extent.
  entry.flags = 0x8000 | 0x0008;
  entry.trailer = ToBytes("old comment bytes");
  entry.crc_over_parsed_only = true;
  OpenedArchive a(session, Archive({BuildEntry(entry)}));
  ASSERT_TRUE(a.opened);
  ASSERT_GT(a.reader.ReadNextHeader(), 0);
  EXPECT_FALSE(a.reader.broken_header) << session.host.AllErrors();
}

TEST(HandBuiltHeaders, HostRules) {
  Session session;
  Entry old_dir;  // unpack_version below 20 with the directory attribute
  old_dir.unpack_version = 15;
  old_dir.attributes = 0x10;
  old_dir.name = "a/b\\c";
  Entry unix_file;  // host_os 3: attributes kept until MapHostAttributes
  unix_file.host_os = 3;
  unix_file.attributes = 0x81A4;
  Entry new_host;  // host_os 6 or more: replaced at once
  new_host.host_os = 6;
  new_host.attributes = 0x81A4;
  OpenedArchive a(session, Archive({BuildEntry(old_dir), BuildEntry(unix_file), BuildEntry(new_host)}));
  ASSERT_TRUE(a.opened);
  ASSERT_GT(a.reader.ReadNextHeader(), 0);
  EXPECT_TRUE(a.reader.EntryIsDirectory());
  // For an entry with unpack_version below 20, forward slashes in the name become backslashes, and
  // backslashes already there stay.
  EXPECT_EQ(std::string(a.reader.file_header.name), "a\\b\\c");
  a.reader.SkipToNextBlock();
  ASSERT_GT(a.reader.ReadNextHeader(), 0);
  // For host_os 3 the raw attributes stay as read until MapHostAttributes replaces them; here
  // 0x81A4 becomes 0x20.
  EXPECT_EQ(a.reader.file_header.attributes, 0x81A4u);
  a.reader.MapHostAttributes();
  EXPECT_EQ(a.reader.file_header.attributes, 0x20u);
  a.reader.SkipToNextBlock();
  ASSERT_GT(a.reader.ReadNextHeader(), 0);
  // host_os 6 or more is replaced with 0x20 while the header is read, with no MapHostAttributes
  // call.
  EXPECT_EQ(a.reader.file_header.attributes, 0x20u);
}

TEST(HandBuiltHeaders, Utf8NameAndEncodedNameOfTheSameText) {
  Session session;
  Entry utf8;
  utf8.flags = 0x8000 | 0x0200;
  // No zero byte inside the name bytes, so with 0x0200 the whole name is read as UTF-8.
  utf8.name_bytes = {'d', 'i', 'r', '/', 0xC3, 0xA9, '.', 't'};
  Entry encoded;
  encoded.flags = 0x8000 | 0x0200;
  // Narrow "dir/?.t", zero, H=0, flags 0b11'10'11'00: copy 4, 0x00E9 as code 2, copy 2, pad.
  encoded.name_bytes = {'d', 'i', 'r', '/', '?', '.', 't', 0x00, 0x00, 0xEC, 0x02, 0xE9, 0x00, 0x00};
  OpenedArchive a(session, Archive({BuildEntry(utf8), BuildEntry(encoded)}));
  ASSERT_TRUE(a.opened);
  ASSERT_GT(a.reader.ReadNextHeader(), 0);
  EXPECT_EQ(std::u16string(a.reader.file_header.name_w), u"dir\\\u00e9.t");
  a.reader.SkipToNextBlock();
  ASSERT_GT(a.reader.ReadNextHeader(), 0);
  EXPECT_EQ(std::u16string(a.reader.file_header.name_w), u"dir\\\u00e9.t");
  // The narrow name keeps its '?' placeholder and also gets the slash-to-backslash change.
  EXPECT_EQ(std::string(a.reader.file_header.name), "dir\\?.t");
}

TEST(HandBuiltHeaders, EmptyWideNameClearsTheUnicodeFlag) {
  Session session;
  Entry entry;
  entry.flags = 0x8000 | 0x0200;
  // A wide part that decodes to nothing makes the reader drop 0x0200 and keep the narrow name as
  // read.
  entry.name_bytes = {'n', 'a', 'm', 'e', 0x00};  // zero byte, nothing encoded after it
  OpenedArchive a(session, Archive({BuildEntry(entry)}));
  ASSERT_TRUE(a.opened);
  ASSERT_GT(a.reader.ReadNextHeader(), 0);
  EXPECT_FALSE(a.reader.file_header.Has(0x0200));
  EXPECT_EQ(std::string(a.reader.file_header.name), "name");
}

TEST(HandBuiltHeaders, EndBlockWithBothOptionalFields) {
  Session session;
  OpenedArchive a(session, Archive({EndBlock(0x0002 | 0x0008, 0xA1B2C3D4, 0x0102)}));
  ASSERT_TRUE(a.opened);
  // Flags 0x0002 and 0x0008 add a 4-byte archive CRC and a 2-byte volume number: 7 + 4 + 2 = 13.
  EXPECT_EQ(a.reader.ReadNextHeader(), 13);
  EXPECT_EQ(a.reader.end_header.archive_data_crc, 0xA1B2C3D4u);
  EXPECT_EQ(a.reader.end_header.volume_number, 0x0102);
}

TEST(HandBuiltHeaders, GenericBlockWithDataSizeIsSkipped) {
  Session session;
  BlockSpec generic;
  generic.type = 0x77;
  // For a block type the reader does not parse, 0x8000 means the first body word is the size of a
  // data area that follows the header.
  generic.flags = 0x8000;
  Put32(generic.body, 4);
  generic.data = {9, 9, 9, 9};
  Entry entry;
  entry.name = "after";
  OpenedArchive a(session, Archive({BuildBlock(generic), BuildEntry(entry)}));
  ASSERT_TRUE(a.opened);
  ASSERT_EQ(a.reader.ReadNextHeader(), 11);
  // 7-byte prefix plus the 4-byte size field makes 11; the 4 data bytes are then skipped, so
  // next_block is 20 + 11 + 4.
  EXPECT_EQ(a.reader.next_block, 20 + 11 + 4);
  a.reader.SkipToNextBlock();
  ASSERT_GT(a.reader.ReadNextHeader(), 0);
  EXPECT_EQ(std::string(a.reader.file_header.name), "after");
}

TEST(MarkerSearch, ArchiveBehindAStub) {
  Session session;
  // A 5000-byte stub that starts with "MZ", placed in front of the marker.
  Bytes stub(5000, 'M');
  stub[0] = 'M';
  stub[1] = 'Z';
  OpenedArchive a(session, Archive({BuildEntry(Entry{})}, 0, stub));
  ASSERT_TRUE(a.opened);
  EXPECT_EQ(a.reader.archive_start, 5000u);
  ASSERT_GT(a.reader.ReadNextHeader(), 0);
  // Block offsets are absolute file offsets, so the first block sits at stub size + 20.
  EXPECT_EQ(a.reader.block_start, 5000 + 20);
}

TEST(MarkerSearch, WindowLimits) {
  struct Case {
    size_t stub_size;
    bool found;
  };
  const std::vector<Case> cases = {
      {0, true}, {1, false}, {6, false}, {7, true}, {0x7FFF6, true}, {0x7FFF7, false}, {0x90000, false}};
  for (const auto& c : cases) {
    Session session;
    OpenedArchive a(session, Archive({BuildEntry(Entry{})}, 0, Bytes(c.stub_size, 0)));
    EXPECT_EQ(a.opened, c.found) << "stub of " << c.stub_size;
    if (c.found) {
      EXPECT_EQ(a.reader.archive_start, c.stub_size);
    }
    // The unknown-format error is logged exactly when no marker is found.
    EXPECT_EQ(session.host.HasError("The archive is either in unknown format or damaged"), !c.found);
  }
}

TEST(MarkerSearch, MarkerCutByTheEndOfTheFileIsNotFound) {
  Session session;
  Bytes bytes(100, 'x');
  // Without its final byte the marker must not match, even though a search reading past the end
  // could still see it.
  bytes.insert(bytes.end(), kMarkerBytes.begin(), kMarkerBytes.end() - 1);  // the final 0x00 missing
  OpenedArchive a(session, bytes);
  EXPECT_FALSE(a.opened);
}

TEST(Comment, FirstCmtSubBlockIsTheComment) {
  Session session;
  OpenedArchive a(session, Archive({BuildEntry(SubBlock("CMT", ToBytes("Title=Hi"))), BuildEntry(Entry{})}));
  ASSERT_TRUE(a.opened);
  EXPECT_TRUE(a.reader.has_comment);
  // The comment scan at open reads ahead, then puts the position back to the first block after the
  // main header.
  EXPECT_EQ(a.reader.Position(), 20);  // the scan put the position back
  DynArray<uint8_t> text;
  ASSERT_TRUE(a.reader.LoadComment(text));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text.Items), static_cast<size_t>(text.Count)), "Title=Hi");
}

TEST(Comment, CmtAfterTheFirstFileIsNotNoticed) {
  Session session;
  OpenedArchive a(session, Archive({BuildEntry(Entry{}), BuildEntry(SubBlock("CMT", ToBytes("late")))}));
  ASSERT_TRUE(a.opened);
  // The scan at open stops at the first file header, so a CMT sub-block after it sets no comment
  // and LoadComment fails.
  EXPECT_FALSE(a.reader.has_comment);
  DynArray<uint8_t> text;
  EXPECT_FALSE(a.reader.LoadComment(text));
}

TEST(Comment, Utf16CommentBecomesAnsiAndModuleCommentIsTerminated) {
  Session session;
  Entry cmt = SubBlock("CMT", {'S', 0, 'e', 0, 't', 0, 'u', 0, 'p', 0, 0xE9, 0x00});
  // With attributes 0x01 the test expects the comment data to be read as UTF-16LE and converted to
  // the ANSI code page.
  cmt.attributes = 0x01;
  const std::string path = session.Write("setup.exe", Archive({BuildEntry(cmt)}, 0, Bytes(300, 'M')));
  uint32_t length = 0;
  char* script = ReadModuleComment(path.c_str(), &length);
  ASSERT_NE(script, nullptr);
  // The length counts the six converted characters without the terminator that std::string relies
  // on here; the caller frees the buffer with MemFree.
  EXPECT_EQ(length, 6u);
  EXPECT_EQ(std::string(script), "Setup\xE9");  // code page 1252
  MemFree(script);
}

TEST(Comment, NoArchiveMeansNoComment) {
  Session session;
  const std::string path = session.Write("plain.exe", Bytes(1000, 'M'));
  uint32_t length = 7;
  EXPECT_EQ(ReadModuleComment(path.c_str(), &length), nullptr);
  // With no archive found, ReadModuleComment returns null and sets the length to 0, even though it
  // started at 7.
  EXPECT_EQ(length, 0u);
}

}  // namespace
