// The data pipeline's limits and the sub-block unpacker's: reads never pass the packed size,
// encrypted reads decrypt whole blocks, the memory target drops what does not fit, and a
// sub-block's buffer is sized by what its data can produce, not by what its header claims.
#include <gtest/gtest.h>

#include <cstring>

#include "archive/archive_reader.h"
#include "archive/data_pipeline.h"
#include "archive_builder.h"
#include "crypt/aes_encrypt.h"
#include "crypt/key_derivation.h"
#include "extract/extract_options.h"
#include "test_session.h"
#include "unpack/crc32.h"

namespace {

using namespace testarc;

struct OpenedEntry {
  OpenedEntry(Session& session, const Bytes& archive, ExtractOptions* options = nullptr) : reader(options) {
    const std::string path = session.Write("p.qel", archive);
    EXPECT_TRUE(reader.OpenArchive(path.c_str(), nullptr));
    EXPECT_GT(reader.ReadNextHeader(), 0);
  }
  ArchiveReader reader;
};

TEST(PackedBounds, ReadsStopAtThePackedSize) {
  Session session;
  Entry entry;
  entry.data = ToBytes("0123456789");
  OpenedEntry opened(session, Archive({BuildEntry(entry), BuildEntry(Entry{})}));
  DataPipeline pipeline;
  pipeline.AttachFiles(&opened.reader, nullptr);
  pipeline.packed_left = 10;
  uint8_t buffer[64] = {};
  EXPECT_EQ(pipeline.ReadPacked(buffer, 4), 4);
  EXPECT_EQ(pipeline.ReadPacked(buffer, 64), 6);  // not a byte of the next header
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 6), "456789");
  EXPECT_EQ(pipeline.ReadPacked(buffer, 64), 0);
  EXPECT_EQ(pipeline.packed_read, 10);
}

TEST(PackedBounds, ClosedSourceReadsFail) {
  DataPipeline pipeline;
  pipeline.packed_left = 10;
  uint8_t buffer[16];
  EXPECT_EQ(pipeline.ReadPacked(buffer, 16), -1);
  ArchiveReader closed(nullptr);
  pipeline.AttachFiles(&closed, nullptr);
  EXPECT_EQ(pipeline.ReadPacked(buffer, 16), -1);
}

TEST(PackedBounds, MemoryTargetDropsWhatDoesNotFitButCountsIt) {
  DataPipeline pipeline;
  uint8_t target[8] = {};
  pipeline.TargetMemory(target, sizeof target);
  pipeline.WriteUnpacked(reinterpret_cast<const uint8_t*>("abcd"), 4);
  pipeline.WriteUnpacked(reinterpret_cast<const uint8_t*>("efghij"), 6);  // does not fit
  pipeline.WriteUnpacked(reinterpret_cast<const uint8_t*>("kl"), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(target), 6), "abcdkl");
  EXPECT_EQ(pipeline.unpacked_written, 12);
  EXPECT_EQ(~pipeline.unpacked_crc, Crc32Of("abcdefghijkl", 12));
}

TEST(PackedBounds, EncryptedShortReadDecryptsWholeBlocks) {
  Session session;
  // 112 bytes of cipher text; the entry's packed size ends at 100 of them.
  const char* password = "secret";
  const uint8_t salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  Bytes plain(112);
  for (size_t i = 0; i < plain.size(); i++) plain[i] = static_cast<uint8_t>(i * 7);
  AesContext encryptor;
  DeriveKeys(encryptor, password, salt, true, false, true);
  Bytes cipher(112);
  AesEncryptCbc(encryptor, plain.data(), 112, cipher.data());
  Entry entry;
  entry.data = cipher;
  OpenedEntry opened(session, Archive({BuildEntry(entry)}));
  DataPipeline pipeline;
  pipeline.AttachFiles(&opened.reader, nullptr);
  pipeline.SetDecryption(29, password, salt, true);
  pipeline.packed_left = 100;
  uint8_t buffer[128];
  memset(buffer, 0xEE, sizeof buffer);
  EXPECT_EQ(pipeline.ReadPacked(buffer, 128), 100);
  // The first 96 bytes are whole blocks of the real plain text; bytes 100..111 were never
  // read, yet the block they complete was run through the cipher in place.
  EXPECT_EQ(0, memcmp(buffer, plain.data(), 96));
  EXPECT_EQ(buffer[112], 0xEE);
  EXPECT_NE(0, memcmp(buffer + 96, cipher.data() + 96, 4));
}

TEST(SubBlockBounds, EmptyCommentSucceedsAndLeavesTheBuffer) {
  Session session;
  OpenedEntry opened(session, Archive({BuildEntry(SubBlock("CMT", {}))}));
  DynArray<uint8_t> text;
  text.Push('k');
  EXPECT_TRUE(opened.reader.UnpackSubBlock(&text, nullptr));
  EXPECT_EQ(text.Count, 1);
}

TEST(SubBlockBounds, HugeClaimedSizeIsNotAllocated) {
  Session session;
  Entry cmt = SubBlock("CMT", ToBytes("tiny"));
  cmt.unpacked_size = 0xFFFFFFF0;  // 4 GB claimed for a stored comment of 4 bytes
  cmt.crc_of_data = true;
  OpenedEntry opened(session, Archive({BuildEntry(cmt)}));
  DynArray<uint8_t> text;
  EXPECT_TRUE(opened.reader.UnpackSubBlock(&text, nullptr));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text.Items), static_cast<size_t>(text.Count)), "tiny");
  EXPECT_LE(text.Capacity, 64);  // sized by the packed data, not by the claim
}

TEST(SubBlockBounds, CompressedClaimIsBoundedToo) {
  Session session;
  Entry cmt = SubBlock("CMT", Bytes(8, 0x00));
  cmt.method = 0x33;
  cmt.unpacked_size = 0x7FFFFFFF;
  OpenedEntry opened(session, Archive({BuildEntry(cmt)}));
  DynArray<uint8_t> text;
  EXPECT_FALSE(opened.reader.UnpackSubBlock(&text, nullptr));  // the garbage fails its CRC
  EXPECT_EQ(Session::ExitCode(), 3);
}

struct SubBlockRefusal {
  const char* what;
  Entry sub;
  int exit_code;
};

TEST(SubBlockBounds, RefusedSubBlocksLeaveNoText) {
  Entry bad_method = SubBlock("CMT", ToBytes("x"));
  bad_method.method = 0x36;
  Entry new_version = SubBlock("CMT", ToBytes("x"));
  new_version.unpack_version = 37;
  Entry encrypted = SubBlock("CMT", Bytes(16, 1));
  encrypted.flags = 0x8000 | 0x0004;
  Entry bad_crc = SubBlock("CMT", ToBytes("x"));
  bad_crc.crc_override = 1;
  Entry bad_data_crc = SubBlock("CMT", ToBytes("text"));
  bad_data_crc.crc_of_data = false;
  bad_data_crc.data_crc = 7;
  const std::vector<SubBlockRefusal> cases = {
      {"method above 0x35", bad_method, 0},
      {"version above 36", new_version, 0},
      {"encrypted without a password", encrypted, 0},
      {"header crc", bad_crc, 3},
      {"data crc", bad_data_crc, 3},
  };
  for (const auto& c : cases) {
    Session session;
    OpenedEntry opened(session, Archive({BuildEntry(c.sub)}));
    ResetErrorState();
    DynArray<uint8_t> text;
    EXPECT_FALSE(opened.reader.UnpackSubBlock(&text, nullptr)) << c.what;
    EXPECT_EQ(text.Count, 0) << c.what;
    EXPECT_EQ(Session::ExitCode(), c.exit_code) << c.what;
  }
}

}  // namespace
