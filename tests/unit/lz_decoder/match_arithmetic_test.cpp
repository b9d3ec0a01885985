// Matches whose length or distance arithmetic is easy to get wrong: extra bits, the low
// four distance bits and their repeat state, the length bonus at 0x2000 and 0x40000, short
// distances, the four recent distances, and symbol 258. Each stream is built symbol by
// symbol with the working in comments; a wrong rule desynchronises or changes the output.
#include <gtest/gtest.h>

#include "tests/unit/lz_decoder/lz_test_model.h"
#include "tests/unit/lz_decoder/lz_test_matches.h"

using namespace lztest;

namespace {

struct Built {
  LzStreamWriter w;
  ExpectedOutput expect;
  Built() { w.Tables(EveryCodeLengths(), false); }
  void Literal(uint8_t c) { w.Main(c); expect.Literal(c); }
  void Noise(uint32_t count) { for (uint32_t i = 0; i < count; i++) Literal(NoiseByte(i)); }
  std::vector<uint8_t> Decode() {
    w.EndOfEntry(false);
    return DecodeOne(w.Finish(), int64_t(expect.bytes.size()));
  }
};

}  // namespace

TEST(MatchArithmetic, LongMatchWithExtraLengthAndDistanceBits) {
  Built b;
  for (char c : std::string("ABCDEFGH")) b.Literal(uint8_t(c));
  // Length slot 10 (base 12, 1 bit) = symbol 281, extra 1: 12 + 3 + 1 = 16.
  // Distance slot 5 (base 6, 1 bit), extra 1: 6 + 1 + 1 = 8.
  b.w.Main(281); b.w.bits.Put(1, 1); b.w.Dist(5); b.w.bits.Put(1, 1);
  b.expect.Match(16, 8);
  EXPECT_EQ(b.Decode(), b.expect.bytes);
  EXPECT_EQ(AsText(b.expect.bytes), "ABCDEFGHABCDEFGHABCDEFGH");
}

TEST(MatchArithmetic, HighDistanceBitsAndLowOffsetSymbol) {
  Built b;
  b.Noise(100);
  // Slot 12: base 64, 5 extra bits = 1 high bit in the stream + low offset symbol.
  // High bit 1, low offset 5: 64 + 1 + 16 + 5 = 86. Symbol 271: length 0 + 3.
  b.w.Main(271); b.w.Dist(12); b.w.bits.Put(1, 1); b.w.Low(5);
  b.expect.Match(3, 86);
  // Slot 48 (base 1048576, 18 bits): 14 high bits then the low symbol, distance past the
  // output reads zeros.
  b.w.Main(271); b.w.Dist(48); b.w.bits.Put(0x2AAA, 14); b.w.Low(9);
  b.expect.Match(3 + 2, 1048576 + 1 + (0x2AAA << 4) + 9);
  EXPECT_EQ(b.Decode(), b.expect.bytes);
}

TEST(MatchArithmetic, LowOffsetRepeatCoversFifteenMoreMatches) {
  Built b;
  b.Noise(300);
  // Slot 10 (base 32, 4 bits: all of them from the low-offset code).
  b.w.Main(271); b.w.Dist(10); b.w.Low(7);  // 32 + 1 + 7 = 40; previous low offset 7
  b.expect.Match(3, 40);
  b.w.Main(271); b.w.Dist(11); b.w.Low(16);  // 48 + 1 + 7 = 56; 15 repeats follow
  b.expect.Match(3, 56);
  for (int i = 0; i < 15; i++) {
    // No low-offset symbol in the stream: slot 12 with high bit (i & 1).
    b.w.Main(271); b.w.Dist(12); b.w.bits.Put(uint32_t(i & 1), 1);
    b.expect.Match(3, 64 + 1 + uint32_t(i & 1) * 16 + 7);
    // Matches with slots up to 9 take no low offset and leave the count alone.
    b.w.Main(271); b.w.Dist(9); b.w.bits.Put(5, 3);
    b.expect.Match(3, 24 + 1 + 5);
  }
  // Repeats used up: the low-offset code is read again.
  b.w.Main(271); b.w.Dist(10); b.w.Low(2);
  b.expect.Match(3, 35);
  EXPECT_EQ(b.Decode(), b.expect.bytes);
}

TEST(MatchArithmetic, LengthBonusAtFarDistances) {
  struct Case { uint32_t slot, high, high_bits, low, distance, length; };
  const Case cases[] = {
      {25, 127, 7, 14, 8191, 3},     // 6144 + 1 + 2046: below 0x2000
      {25, 127, 7, 15, 8192, 4},     // 6144 + 1 + 2047 = 0x2000: one more
      {35, 4095, 12, 14, 262143, 4}, // 196608 + 1 + 65534: below 0x40000
      {35, 4095, 12, 15, 262144, 5}, // 0x40000: two more
  };
  Built b;
  b.Noise(262150);
  for (const Case& c : cases) {
    b.w.Main(271); b.w.Dist(int(c.slot)); b.w.bits.Put(c.high, int(c.high_bits)); b.w.Low(int(c.low));
    b.expect.Match(c.length, c.distance);
  }
  EXPECT_EQ(b.Decode(), b.expect.bytes);
}

TEST(MatchArithmetic, WholeWindowDistance) {
  Built b;
  b.Noise(0x400000 + 10);
  // Slot 59, all 18 extra bits ones: 3932160 + 1 + 262143 = 4194304, the window size.
  b.w.Main(271); b.w.Dist(59); b.w.bits.Put(0x3FFF, 14); b.w.Low(15);
  b.expect.Match(5, 0x400000);
  std::vector<uint8_t> out = b.Decode();
  ASSERT_EQ(out.size(), b.expect.bytes.size());
  EXPECT_TRUE(std::equal(out.end() - 5, out.end(), b.expect.bytes.end() - 5));
  EXPECT_EQ(out, b.expect.bytes);
}

TEST(MatchArithmetic, ShortDistances) {
  // Symbol 263 + k: distance base[k] + 1 + extra bits, length 2.
  struct Case { int k; uint32_t extra; uint32_t bits; uint32_t distance; };
  const Case cases[] = {{0, 0, 2, 1}, {0, 3, 2, 4}, {1, 2, 2, 7}, {2, 5, 3, 14},
                        {3, 15, 4, 32}, {4, 0, 5, 33}, {5, 63, 6, 128}, {6, 1, 6, 130}, {7, 63, 6, 256}};
  Built b;
  b.Noise(300);
  for (const Case& c : cases) {
    b.w.Main(263 + c.k); b.w.bits.Put(c.extra, int(c.bits));
    b.expect.Match(2, c.distance);
  }
  EXPECT_EQ(b.Decode(), b.expect.bytes);
}

TEST(MatchArithmetic, RecentDistancesAndLastMatch) {
  Built b;
  b.Noise(200);
  // Four long matches push 5, 6, 7, 8: recent = [8, 7, 6, 5].
  for (uint32_t d = 5; d <= 8; d++) {
    uint32_t slot = d <= 4 ? d - 1 : (d <= 6 ? 4 : 5);
    b.w.Main(271); b.w.Dist(int(slot)); b.w.bits.Put((d - 1) & 1, 1);
    b.expect.Match(3, d);
  }
  // 261 takes recent[2] = 6 and moves it to the front: [6, 8, 7, 5].
  // Repeat length slot 9 (base 10, 1 bit), extra 1: 10 + 2 + 1 = 13.
  b.w.Main(261); b.w.Rep(9); b.w.bits.Put(1, 1);
  b.expect.Match(13, 6);
  // 262 takes recent[3] = 5: [5, 6, 8, 7]. Slot 0: length 2.
  b.w.Main(262); b.w.Rep(0);
  b.expect.Match(2, 5);
  // 258 repeats the last match (2 at 5).
  b.w.Main(258);
  b.expect.Match(2, 5);
  // 260 takes recent[1] = 6: [6, 5, 8, 7]. Slot 27 (base 224, 5 bits), 31: 257.
  b.w.Main(260); b.w.Rep(27); b.w.bits.Put(31, 5);
  b.expect.Match(257, 6);
  // A short match is pushed and becomes the last match: length 2 at 2.
  b.w.Main(263); b.w.bits.Put(1, 2);
  b.expect.Match(2, 2);
  b.w.Main(258);
  b.expect.Match(2, 2);
  // recent now [2, 6, 5, 8]: 262 gives 8.
  b.w.Main(262); b.w.Rep(1);
  b.expect.Match(3, 8);
  EXPECT_EQ(b.Decode(), b.expect.bytes);
}

TEST(MatchArithmetic, LastMatchAtStartOfEntryProducesNothing) {
  Built b;
  b.w.Main(258);
  b.Literal('x');
  b.w.Main(258);
  EXPECT_EQ(AsText(b.Decode()), "x");
}

TEST(MatchArithmetic, LongestMatchLength) {
  Built b;
  b.Noise(0x40000 + 5);
  // Length slot 27 with 31: 224 + 31 + 3 = 258, +2 at distance 0x40000: 260.
  b.w.Main(298); b.w.bits.Put(31, 5); b.w.Dist(35); b.w.bits.Put(4095, 12); b.w.Low(15);
  b.expect.Match(260, 0x40000);
  EXPECT_EQ(b.Decode(), b.expect.bytes);
}

TEST(MatchArithmetic, CopyShapes) {
  // Runs, overlapping sources a few bytes back, short and long far copies, and sources
  // just ahead of the write position (a window's distance back), overlapping or not.
  struct Case { uint32_t length, distance; };
  const Case cases[] = {{5, 1}, {40, 1}, {7, 3}, {9, 7}, {4, 100}, {7, 100}, {8, 8}, {9, 8},
                        {15, 8}, {16, 16}, {258, 9}, {17, 300}, {100, 0x400000 - 50},
                        {100, 0x400000 - 200}, {5, 0x400000 - 1}, {260, 0x400000 - 3}};
  Built b;
  b.Noise(0x400000 + 1000);
  for (const Case& c : cases) {
    EmitLongMatch(b.w, b.expect, c.length, c.distance);
    b.Literal('|');
  }
  std::vector<uint8_t> out = b.Decode();
  ASSERT_EQ(out.size(), b.expect.bytes.size());
  EXPECT_TRUE(out == b.expect.bytes);
}
