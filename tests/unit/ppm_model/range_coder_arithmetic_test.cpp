// Range decoder arithmetic on hand-worked values: byte order of the start, counts with a
// scale and a shift, interval narrowing, and both ways normalisation pulls bytes in (the
// interval's top byte undecided, and a range squeezed below 2^15 by a carry-less boundary).
#include <gtest/gtest.h>

#include "tests/unit/ppm_model/ppm_test_input.h"
#include "unpack/ppm_range_decoder.h"

using ppmtest::MemoryInput;

TEST(PpmRangeCoderArithmetic, StartReadsFourBytesMostSignificantFirst) {
  MemoryInput in({0x12, 0x34, 0x56, 0x78, 0x9A});
  PpmRangeDecoder d;
  d.Start(&in.reader);
  EXPECT_EQ(d.code, 0x12345678u);
  EXPECT_EQ(d.low, 0u);
  EXPECT_EQ(d.range, 0xFFFFFFFFu);
  EXPECT_EQ(in.reader.NextInputByte(), 0x9A);
}

TEST(PpmRangeCoderArithmetic, CountNarrowAndKeepTheTopByte) {
  // 257 equal parts of 0xFF00FF each; 0x40BF40BF is the start of part 65.
  MemoryInput in({0x40, 0xBF, 0x40, 0xBF, 0x77});
  PpmRangeDecoder d;
  d.Start(&in.reader);
  uint32_t count = 0;
  ASSERT_TRUE(d.CountWithScale(257, count));
  EXPECT_EQ(d.range, 0xFF00FFu);
  EXPECT_EQ(count, 65u);
  d.low_count = 65;
  d.high_count = 66;
  d.Decode();
  EXPECT_EQ(d.low, 0x40BF40BFu);
  EXPECT_EQ(d.range, 0xFF00FFu);
  // low and low + range differ in the top byte already: no byte is needed.
  d.Normalize();
  EXPECT_EQ(in.reader.NextInputByte(), 0x77);
}

TEST(PpmRangeCoderArithmetic, NormalizeWhileTheTopByteIsUndecided) {
  MemoryInput in({0, 0, 0, 0, 0xAB, 0xCD, 0xEF});
  PpmRangeDecoder d;
  d.Start(&in.reader);
  d.low = 0x12345678;
  d.range = 0x100;
  d.code = 0x12345680;
  d.Normalize();
  // Two bytes: after them low = 0x56780000 and low + range = 0x57780000 differ on top.
  EXPECT_EQ(d.low, 0x56780000u);
  EXPECT_EQ(d.range, 0x1000000u);
  EXPECT_EQ(d.code, 0x5680ABCDu);
  EXPECT_EQ(in.reader.NextInputByte(), 0xEF);
}

TEST(PpmRangeCoderArithmetic, NormalizeSqueezesARangeAcrossABoundary) {
  MemoryInput in({0, 0, 0, 0, 0x11, 0x22});
  PpmRangeDecoder d;
  d.Start(&in.reader);
  // The interval straddles 0x01000000 but is only 0x200 wide: it is cut to the 0x100 bytes
  // below the boundary, then one byte shifts in.
  d.low = 0x00FFFF00;
  d.range = 0x200;
  d.code = 0x00FFFF40;
  d.Normalize();
  EXPECT_EQ(d.range, 0x10000u);
  EXPECT_EQ(d.low, 0xFFFF0000u);
  EXPECT_EQ(d.code, 0xFFFF4011u);
  EXPECT_EQ(in.reader.NextInputByte(), 0x22);
}

TEST(PpmRangeCoderArithmetic, CountWithAShiftOf14) {
  MemoryInput in({0x80, 0, 0, 0});
  PpmRangeDecoder d;
  d.Start(&in.reader);
  d.SetShift();
  EXPECT_EQ(d.range, 0xFFFFFFFFu >> 14);
  const uint32_t count = 0x80000000u / (0xFFFFFFFFu >> 14);
  EXPECT_EQ(d.Count(), count);
  // The comparison without division agrees with the count on both sides of it.
  EXPECT_TRUE(d.CountBelow(count + 1));
  EXPECT_FALSE(d.CountBelow(count));
}

TEST(PpmRangeCoderArithmetic, ScaleLargerThanTheRangeGivesNoCount) {
  MemoryInput in({0, 0, 0, 0});
  PpmRangeDecoder d;
  d.Start(&in.reader);
  d.range = 0x8000;
  uint32_t count = 0;
  EXPECT_FALSE(d.CountWithScale(0x9000, count));
  d.range = 0x8000;
  EXPECT_FALSE(d.CountWithScale(0, count));
}
