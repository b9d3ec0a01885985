// Code-length sets that well-formed streams never send: a single short code, no codes at
// all, an over-full set. They must decode by the arithmetic of the format, never index
// outside the table, and always consume at least one bit.
#include <gtest/gtest.h>

#include "tests/unit/lz_huffman/huffman_test_input.h"

using namespace hufftest;

TEST(DegenerateCodeTables, SingleCodeOfLengthOne) {
  std::vector<uint8_t> lengths(299, 0);
  lengths[200] = 1;
  HuffmanTable t;
  BuildHuffmanTable(lengths.data(), 299, &t);
  for (int l = 1; l <= 15; l++) EXPECT_EQ(t.limit[l], 0x8000u) << l;
  // Bit 0: the symbol in one bit. Bit 1: length 15 and position
  // 1 + ((v - 0x8000) >> 1), which lands on a cleared entry (symbol 0) while it is inside
  // the alphabet and is turned to position 0 (the coded symbol) past it.
  struct Case { uint8_t first_byte; uint32_t consumed, symbol; };
  for (Case c : {Case{0x00, 1, 200}, Case{0x7F, 1, 200}, Case{0x80, 15, 0}, Case{0xFF, 15, 200}}) {
    Reader r({c.first_byte, 0x5A, 0xC3, 0x00});
    EXPECT_EQ(DecodeSymbol(r.bits, t), c.symbol) << int(c.first_byte);
    uint32_t stream = uint32_t(c.first_byte) << 24 | 0x5AC300;
    EXPECT_EQ(r.bits.PeekBits16(), ((stream << c.consumed) >> 16) & 0xFFFF) << int(c.first_byte);
  }
}

TEST(DegenerateCodeTables, NoCodesAtAll) {
  std::vector<uint8_t> lengths(60, 0);
  HuffmanTable t;
  BuildHuffmanTable(lengths.data(), 60, &t);
  for (int l = 0; l <= 15; l++) EXPECT_EQ(t.limit[l], 0u);
  Reader r({0xAB, 0xCD, 0xEF, 0x12});
  EXPECT_EQ(DecodeSymbol(r.bits, t), 0u);
  EXPECT_EQ(r.bits.PeekBits16(), (0xABCDEF12u << 15) >> 16);
}

TEST(DegenerateCodeTables, OverFullSetStaysInsideTheAlphabet) {
  std::vector<uint8_t> lengths(17, 2);  // 17 codes of two bits
  HuffmanTable t;
  BuildHuffmanTable(lengths.data(), 17, &t);
  EXPECT_EQ(t.limit[2], 0xFFFFu);  // 34 << 13 capped
  for (uint32_t first : {0x00u, 0x40u, 0x80u, 0xC0u}) {
    Reader r({uint8_t(first), 0, 0, 0});
    uint32_t s = DecodeSymbol(r.bits, t);
    EXPECT_EQ(s, first >> 6) << first;  // positions 0..3 of the symbols sorted by value
  }
}

TEST(DegenerateCodeTables, CanonicalOrderTiesBySymbolValue) {
  // Lengths 3, 2, 3, 2, 2: codes by length, then symbol: 1=00, 3=01, 4=10, 0=110, 2=111.
  std::vector<uint8_t> lengths = {3, 2, 3, 2, 2};
  HuffmanTable t;
  BuildHuffmanTable(lengths.data(), 5, &t);
  struct Case { uint8_t byte; uint32_t symbol; };
  for (Case c : {Case{0x00, 1}, Case{0x40, 3}, Case{0x80, 4}, Case{0xC0, 0}, Case{0xE0, 2}}) {
    Reader r({c.byte, 0, 0, 0});
    EXPECT_EQ(DecodeSymbol(r.bits, t), c.symbol) << int(c.byte);
  }
}
