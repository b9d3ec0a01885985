// Damaged and hostile input: truncation at every byte, failing sources, over-full and
// empty code tables, distances before the first byte, streams that produce more than the
// expected size, filter and PPM blocks this build does not decode, and random bytes.
// None may crash, read or write out of bounds (ASan), or write past the expected size.
#include <gtest/gtest.h>

#include <random>

#include "tests/unit/lz_decoder/lz_test_matches.h"

using namespace lztest;

namespace {

// Two blocks, matches of every kind: 1000 bytes of output.
struct ValidStream {
  std::vector<uint8_t> bytes;
  ExpectedOutput expect;
  ValidStream() {
    LzStreamWriter w;
    w.Tables(EveryCodeLengths(), false);
    for (uint32_t i = 0; i < 200; i++) { w.Main(NoiseByte(i)); expect.Literal(NoiseByte(i)); }
    EmitLongMatch(w, expect, 100, 150);
    w.EndOfBlockNewTables();
    w.Tables(EveryCodeLengths(), true);
    w.Main(263); w.bits.Put(3, 2); expect.Match(2, 4);
    w.Main(259); w.Rep(20); w.bits.Put(0, 4); expect.Match(66, 4);
    while (expect.bytes.size() < 990) EmitLongMatch(w, expect, 5, 300);
    w.Main(258); expect.Match(5, 300);
    while (expect.bytes.size() < 1000) { w.Main('.'); expect.Literal('.'); }
    w.EndOfEntry(false);
    bytes = w.Finish();
  }
};

bool IsPrefix(const std::vector<uint8_t>& part, const std::vector<uint8_t>& whole) {
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

}  // namespace

TEST(DamagedStreams, TruncatedAtEveryByte) {
  ValidStream v;
  ASSERT_EQ(DecodeOne(v.bytes, 1000), v.expect.bytes);
  for (size_t keep = 0; keep < v.bytes.size(); keep++) {
    std::vector<uint8_t> cut(v.bytes.begin(), v.bytes.begin() + keep);
    std::vector<uint8_t> out = DecodeOne(cut, 1000);
    EXPECT_LE(out.size(), 1000u) << keep;
  }
}

TEST(DamagedStreams, FailingSourceKeepsWhatWasDecoded) {
  ValidStream v;
  for (size_t keep : {size_t(0), size_t(10), size_t(100), v.bytes.size() / 2, v.bytes.size() - 1}) {
    MemoryIo io;
    io.input.assign(v.bytes.begin(), v.bytes.begin() + keep);
    io.fail_at_end = true;
    io.max_piece = 16;
    LzDecoder decoder(&io);
    ASSERT_TRUE(decoder.AllocateWindow());
    decoder.SetExpectedSize(1000);
    decoder.DecodeEntry(29, false);
    EXPECT_LT(io.output.size(), 1000u) << keep;
    EXPECT_TRUE(IsPrefix(io.output, v.expect.bytes)) << keep;
  }
}

TEST(DamagedStreams, MoreOutputThanExpectedIsCut) {
  ValidStream v;
  for (int64_t size : {0, 1, 199, 500, 999}) {
    std::vector<uint8_t> out = DecodeOne(v.bytes, size);
    ASSERT_EQ(out.size(), size_t(size));
    EXPECT_TRUE(IsPrefix(out, v.expect.bytes));
  }
}

TEST(DamagedStreams, EndlessLastMatchStopsAtExpectedSize) {
  // One-bit code for symbol 258 after a first match: every bit asks for 260 more bytes.
  std::vector<uint8_t> lengths(404, 0);
  lengths[298] = 1;      // long match, slot 27
  lengths[258] = 2;
  lengths[256] = 2;
  lengths[299 + 35] = 1;  // distance slot 35
  lengths[299 + 60 + 15] = 1;
  LzStreamWriter w;
  w.Tables(lengths, false);
  ExpectedOutput expect;
  EmitLongMatch(w, expect, 260, 0x40000);
  for (int i = 0; i < 200000; i++) w.Main(258);
  const int64_t size = 5'000'000;
  std::vector<uint8_t> out = DecodeOne(w.Finish(), size);
  EXPECT_EQ(out.size(), size_t(size));
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0; }));
}

TEST(DamagedStreams, OutputGoingOnAfterExactlyTheExpectedSizeStopsDecoding) {
  // A flush that ends exactly at the expected size, then a stream of one-bit symbols 258
  // (260 bytes each): decoding must stop at the next flush instead of running through all
  // of the input.
  std::vector<uint8_t> lengths(404, 0);
  lengths['a'] = 3;
  lengths[256] = 3;
  lengths[258] = 1;
  lengths[298] = 3;
  lengths[299] = 1;  // distance slot 0: distance 1
  LzStreamWriter w;
  w.Tables(lengths, false);
  w.Main('a');
  // 1 + 16255 * 258 + 252 = 0x400000 - 261: the next turn starts with 261 bytes of room.
  for (int i = 0; i < 16255; i++) { w.Main(298); w.bits.Put(31, 5); w.Dist(0); }
  w.Main(298); w.bits.Put(25, 5); w.Dist(0);
  const int64_t size = 0x400000 - 261;
  for (int i = 0; i < 4'000'000; i++) w.Main(258);
  MemoryIo io;
  io.input = w.Finish();
  LzDecoder decoder(&io);
  ASSERT_TRUE(decoder.AllocateWindow());
  decoder.SetExpectedSize(size);
  decoder.DecodeEntry(29, false);
  ASSERT_EQ(io.output.size(), size_t(size));
  EXPECT_TRUE(std::all_of(io.output.begin(), io.output.end(), [](uint8_t b) { return b == 'a'; }));
  EXPECT_LT(io.read_pos, io.input.size() / 4);
}

TEST(DamagedStreams, DistancesBeforeTheFirstByteCopyZeros) {
  LzStreamWriter w;
  ExpectedOutput expect;
  w.Tables(EveryCodeLengths(), false);
  w.Main('x'); expect.Literal('x');
  EmitLongMatch(w, expect, 10, 0x400000);
  EmitLongMatch(w, expect, 8, 3);
  w.Main(259); w.Rep(3); expect.Match(5, 3);
  w.EndOfEntry(false);
  EXPECT_EQ(DecodeOne(w.Finish(), int64_t(expect.bytes.size())), expect.bytes);
}

TEST(DamagedStreams, OverFullAndEmptyTablesDecodeWithoutHarm) {
  std::mt19937 rng(3);
  for (int all_length : {0, 1, 2}) {
    LzStreamWriter w;
    w.Tables(std::vector<uint8_t>(404, uint8_t(all_length)), false);
    for (int i = 0; i < 4000; i++) w.bits.Put(rng() & 0xFF, 8);
    std::vector<uint8_t> out = DecodeOne(w.Finish(), 100000);
    EXPECT_LE(out.size(), 100000u);
  }
}

TEST(DamagedStreams, TableHeaderRunningPastTheInput) {
  LzStreamWriter w;
  w.Tables(EveryCodeLengths(), false, LengthCoding::kPlain);
  std::vector<uint8_t> full = w.Finish();
  // Cut well inside the lengths: the reader passes the end and the tables fail. (Cut in
  // the last byte, the missing bits read as zeros and decoding goes on briefly.)
  for (size_t keep : {size_t(1), size_t(5), size_t(20), full.size() / 2, full.size() - 8}) {
    std::vector<uint8_t> cut(full.begin(), full.begin() + keep);
    EXPECT_TRUE(DecodeOne(cut, 100).empty()) << keep;
  }
}

TEST(DamagedStreams, FailedBlocksEndTheEntryKeepingWhatCameBefore) {
  // Symbol 257 with a definition whose code length reads as 0 (invalid): the three
  // literals before it are still written.
  LzStreamWriter w;
  w.Tables(EveryCodeLengths(), false);
  w.Literals("abc");
  w.Main(257);
  w.bits.Put(0x00, 8);
  w.Literals("def");
  w.EndOfEntry(false);
  EXPECT_EQ(AsText(DecodeOne(w.Finish(), 6)), "abc");
  // A PPM block that continues a model never started (header bit 5 clear): nothing at all.
  EXPECT_TRUE(DecodeOne({0x80, 0x12, 0x34, 0x56}, 10).empty());
}

TEST(DamagedStreams, OtherVersionsAndMissingWindowDoNothing) {
  ValidStream v;
  for (int version : {0, 15, 20, 26, 28, 30, 35, 37, 50}) EXPECT_TRUE(DecodeOne(v.bytes, 1000, version).empty()) << version;
  MemoryIo io;
  io.input = v.bytes;
  LzDecoder decoder(&io);
  decoder.SetExpectedSize(1000);
  decoder.DecodeEntry(29, false);
  EXPECT_TRUE(io.output.empty());
}

TEST(DamagedStreams, RandomBytes) {
  std::mt19937 rng(99);
  for (int round = 0; round < 300; round++) {
    std::vector<uint8_t> data(1 + rng() % 3000);
    for (uint8_t& b : data) b = uint8_t(rng());
    if (round % 2) data[0] &= 0x7F;  // mostly LZ headers
    const int64_t size = int64_t(rng() % 300000);
    MemoryIo io;
    io.input = data;
    io.max_piece = 1 + int(rng() % 5000);
    LzDecoder decoder(&io);
    ASSERT_TRUE(decoder.AllocateWindow());
    decoder.SetExpectedSize(size);
    decoder.DecodeEntry(29, false);
    // and a solid continuation over more random bytes
    io.NextEntry(std::vector<uint8_t>(data.rbegin(), data.rend()));
    decoder.DecodeEntry(36, true);
    EXPECT_LE(int64_t(io.output.size()), size);
  }
}
