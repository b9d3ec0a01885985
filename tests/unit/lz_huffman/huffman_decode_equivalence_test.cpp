// The fast lookup must give the same symbol and consume the same bits as the plain limit
// search for every 16-bit input, on complete, incomplete, over-full and empty length sets.
// A quick-table entry built from the wrong prefix or length shows as a mismatch here.
#include <gtest/gtest.h>

#include <random>

#include "tests/unit/lz_huffman/huffman_test_input.h"

using namespace hufftest;

namespace {

std::vector<uint8_t> RandomLengths(std::mt19937& rng, size_t count, int max_length, int zero_percent) {
  std::vector<uint8_t> lengths(count);
  for (uint8_t& l : lengths) {
    l = (int(rng() % 100) < zero_percent) ? 0 : uint8_t(1 + rng() % uint32_t(max_length));
  }
  return lengths;
}

// Decodes every 16-bit pattern in turn; after each symbol the reader is moved on to the
// next pattern by the reference length, so a wrong length also breaks the next peek.
void ExpectAgreesWithReference(const std::vector<uint8_t>& lengths) {
  HuffmanTable table;
  BuildHuffmanTable(lengths.data(), uint32_t(lengths.size()), &table);
  std::vector<uint8_t> stream;
  for (uint32_t p = 0; p < 0x10000; p++) { stream.push_back(uint8_t(p >> 8)); stream.push_back(uint8_t(p)); }
  stream.resize(stream.size() + 8, 0);
  Reader r(stream);
  for (uint32_t p = 0; p < 0x10000; p++) {
    if (r.bits.PastBorder()) {
      ASSERT_TRUE(r.bits.RefillInput());
    }
    ASSERT_EQ(r.bits.PeekBits16(), p);
    ReferenceResult want = ReferenceDecode(table, p);
    uint32_t got = DecodeSymbol(r.bits, table);
    ASSERT_EQ(got, want.symbol) << "pattern " << p;
    uint32_t following = ((p << 16 | ((p + 1) & 0xFFFF)) >> (16 - want.length)) & 0xFFFF;
    ASSERT_EQ(r.bits.PeekBits16(), following) << "pattern " << p << " length " << want.length;
    r.bits.SkipBits(16 - want.length);
  }
}

}  // namespace

TEST(HuffmanDecodeEquivalence, RandomLengthSetsOfEveryAlphabet) {
  std::mt19937 rng(12345);
  const size_t sizes[] = {299, 60, 17, 28, 20};
  for (size_t size : sizes) {
    for (int max_length : {4, 9, 15}) {
      for (int zero_percent : {0, 50, 95}) ExpectAgreesWithReference(RandomLengths(rng, size, max_length, zero_percent));
    }
  }
}

TEST(HuffmanDecodeEquivalence, HandPickedShapes) {
  std::vector<std::vector<uint8_t>> shapes;
  shapes.push_back(std::vector<uint8_t>(299, 0));            // nothing coded
  shapes.push_back(std::vector<uint8_t>(299, 1));            // badly over-full
  shapes.push_back(std::vector<uint8_t>(20, 15));            // only the longest codes
  std::vector<uint8_t> one(60, 0); one[37] = 1; shapes.push_back(one);
  std::vector<uint8_t> complete(28);                         // 1, 2, 3, ... 14, 15, 15
  for (int i = 0; i < 15; i++) complete[i] = uint8_t(i + 1);
  complete[15] = 15;
  shapes.push_back(complete);
  std::vector<uint8_t> high_nibble(17, 0x25);                 // only the low four bits count
  shapes.push_back(high_nibble);
  for (const auto& s : shapes) ExpectAgreesWithReference(s);
}
