// Published CRC-32 check values; a wrong table or a broken 8-byte step shows here.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "unpack/crc32.h"

// The empty string's check value is zero, which is the standard CRC-32 result for no input.
TEST(Crc32Vectors, PublishedCheckValues) {
  struct Case { const char* text; uint32_t crc; };
  const Case cases[] = {
      {"", 0x00000000u},
      {"a", 0xE8B7BE43u},
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const Case& c : cases) EXPECT_EQ(Crc32Of(c.text, std::strlen(c.text)), c.crc) << c.text;
}

TEST(Crc32Vectors, AnyAlignmentAndSplitGiveTheSameValue) {
  std::vector<uint8_t> data(1000);
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<uint8_t>(i * 7 + (i >> 3));
  const uint32_t whole = Crc32Of(data.data(), data.size());
  // Offsets 0 to 8 put the data at every start position modulo 8, so the 8-byte step and its
  // lead-in and tail are each exercised.
  for (size_t offset = 0; offset < 9; offset++) {
    std::vector<uint8_t> shifted(offset + data.size());
    std::memcpy(shifted.data() + offset, data.data(), data.size());
    EXPECT_EQ(Crc32Of(shifted.data() + offset, data.size()), whole) << offset;
  }
  // Crc32 works on the raw register: it seeds with 0xFFFFFFFF, chains the 333-byte and 667-byte
  // parts, and inverts once, which must equal Crc32Of over all 1000 bytes.
  const uint32_t split = ~Crc32(Crc32(0xFFFFFFFFu, data.data(), 333), data.data() + 333, data.size() - 333);
  EXPECT_EQ(split, whole);
}
