// Code lengths the decoder cannot read: codes over 15 bits, over-full or needlessly
// incomplete sets, and canonical codes that do not follow (length, symbol) order.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pack/lz_huffman.h"

namespace {

double KraftSum(const std::vector<uint8_t>& lengths) {
  double sum = 0;
  for (uint8_t length : lengths) {
    if (length != 0) sum += 1.0 / static_cast<double>(1u << length);
  }
  return sum;
}

TEST(LzHuffmanLengths, SmallCasesMatchHandBuiltCodes) {
  struct Case {
    std::vector<uint32_t> frequencies;
    std::vector<uint8_t> lengths;
  };
  const Case cases[] = {
      {{}, {}},
      {{0, 0, 0}, {0, 0, 0}},
      {{0, 5, 0}, {0, 1, 0}},          // a lone symbol still needs one bit
      {{3, 3}, {1, 1}},
      {{1, 1, 2, 4}, {3, 3, 2, 1}},
      {{4, 0, 2, 1}, {1, 0, 2, 2}},
      {{10, 10, 10, 10}, {2, 2, 2, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(lz::LimitedCodeLengths(c.frequencies, 15), c.lengths);
}

TEST(LzHuffmanLengths, SkewedCountsStayWithinTheLimitAndComplete) {
  // Fibonacci counts would need codes as long as the alphabet without a limit.
  std::vector<uint32_t> frequencies(299, 0);
  uint32_t a = 1, b = 1;
  for (int i = 0; i < 40; ++i) {
    frequencies[i * 7] = a;
    const uint32_t next = a + b;
    a = b;
    b = next > 2000000000u ? 2000000000u : next;
  }
  for (int limit : {15, 7}) {
    const std::vector<uint8_t> lengths = lz::LimitedCodeLengths(frequencies, limit);
    int max_length = 0;
    for (size_t s = 0; s < lengths.size(); ++s) {
      EXPECT_EQ(lengths[s] != 0, frequencies[s] != 0) << s;
      max_length = std::max<int>(max_length, lengths[s]);
    }
    EXPECT_EQ(max_length, limit);
    EXPECT_DOUBLE_EQ(KraftSum(lengths), 1.0);
  }
}

TEST(LzHuffmanLengths, CanonicalCodesFollowLengthThenSymbolOrder) {
  // Lengths 2, 1, 3, 3, 0: symbol 1 = 0, symbol 0 = 10, symbols 2 and 3 = 110, 111.
  EXPECT_EQ(lz::CanonicalCodes({2, 1, 3, 3, 0}), (std::vector<uint16_t>{0b10, 0b0, 0b110, 0b111, 0}));
  // Fifteen-bit codes: the last of a complete set is all ones.
  std::vector<uint8_t> lengths(16, 0);
  for (int i = 0; i < 14; ++i) lengths[i] = static_cast<uint8_t>(i + 1);
  lengths[14] = 15;
  lengths[15] = 15;
  EXPECT_EQ(lz::CanonicalCodes(lengths)[15], 0x7FFF);
}

}  // namespace
