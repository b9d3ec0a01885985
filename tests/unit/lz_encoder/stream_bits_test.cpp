// Exact bits of tiny streams, worked out by hand from the stream layout: the table header
// (flag bits, code-length code with its zero-run escape, runs 18/19 of zero lengths), the
// canonical codes, the end-of-entry mark, and the solid continuation without tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pack/lz_encoder.h"

namespace {

// "0100 1..." -> bytes, the last one padded with zero bits; spaces are for reading only.
std::vector<uint8_t> BitsToBytes(const std::string& text) {
  std::vector<uint8_t> bytes;
  int count = 0;
  uint8_t current = 0;
  for (char c : text) {
    if (c == ' ') continue;
    current = static_cast<uint8_t>((current << 1) | (c == '1'));
    if (++count == 8) {
      bytes.push_back(current);
      count = 0;
      current = 0;
    }
  }
  if (count != 0) bytes.push_back(static_cast<uint8_t>(current << (8 - count)));
  return bytes;
}

// One literal 'A' (65). Main lengths: 65 and the end symbol 256 get 1 bit each ('0', '1').
// The 404 lengths are sent as: 65 zeros (19, +54), 1 (symbol 1), 190 zeros (19 +127, 19 +41),
// 1, 147 zeros (19 +127, 18 +6). Code-length counts 19:4, 1:2, 18:1 give lengths 1, 2, 2:
// 19 = '0', 1 = '10', 18 = '11'. The code-length code itself: 0, 2, sixteen zeros as the
// escape 15 with Z = 14, 2, 1.
const char kOneLiteralStream[] =
    "0 0"                                   // LZ block, lengths not against stored ones
    "0000 0010 1111 1110 0010 0001"         // code-length code
    "0 0110110" "10" "0 1111111" "0 0101001" "10" "0 1111111" "11 110"  // 404 lengths
    "0"                                     // literal 'A'
    "1 00";                                 // 256, end of entry, tables kept

TEST(LzStreamBits, OneLiteralEntry) {
  for (int level = kLzFastestLevel; level <= kLzBestLevel; ++level) {
    LzEncoder encoder(level);
    const uint8_t a = 'A';
    EXPECT_EQ(encoder.EncodeEntry(&a, 1, false), BitsToBytes(kOneLiteralStream)) << level;
  }
}

TEST(LzStreamBits, SolidEntriesGoOnWithTheTablesTheDecoderHolds) {
  LzEncoder encoder(kLzDefaultLevel);
  const uint8_t a = 'A';
  encoder.EncodeEntry(&a, 1, false);
  // Another 'A': no header, literal '0', then 256 '1' and the end bits 00.
  EXPECT_EQ(encoder.EncodeEntry(&a, 1, true), BitsToBytes("0 1 00"));
  // An empty solid entry is just the end-of-entry mark under the kept tables.
  EXPECT_EQ(encoder.EncodeEntry(nullptr, 0, true), BitsToBytes("1 00"));
}

TEST(LzStreamBits, SolidEntryNeedingNewSymbolsEndsTheOldBlockFirst) {
  LzEncoder encoder(kLzDefaultLevel);
  const uint8_t a = 'A', b = 'B';
  encoder.EncodeEntry(&a, 1, false);
  const std::vector<uint8_t> packed = encoder.EncodeEntry(&b, 1, true);
  // 256 under the old tables ('1'), then bit 1 (new tables follow), then padding to the byte.
  ASSERT_FALSE(packed.empty());
  EXPECT_EQ(packed[0] & 0xC0, 0xC0);
  EXPECT_EQ(packed[0] & 0x3F, 0);
  // The new header starts at the next byte: LZ block, then the delta flag.
  ASSERT_GT(packed.size(), 1u);
  EXPECT_EQ(packed[1] & 0x80, 0);
}

TEST(LzStreamBits, EmptyEntryStillCarriesTablesAndTheEndMark) {
  LzEncoder encoder(kLzDefaultLevel);
  // Only 256 is used: one length 1 at index 256. Lengths: 256 zeros (19 +127, 19 +107),
  // 1 (symbol 1), 147 zeros (19 +127, 18 +6). Counts 19:3, 1:1, 18:1 give 19 = '0' (1 bit),
  // 1 = '10', 18 = '11'. Code-length code: 0, 2, sixteen zeros, 2, 1 as before.
  const char kEmpty[] =
      "0 0" "0000 0010 1111 1110 0010 0001"
      "0 1111111" "0 1101011" "10" "0 1111111" "11 110"
      "0 00";  // 256 has the only code, '0'
  EXPECT_EQ(encoder.EncodeEntry(nullptr, 0, false), BitsToBytes(kEmpty));
}

}  // namespace
