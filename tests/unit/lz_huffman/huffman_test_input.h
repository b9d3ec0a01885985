// Bit input from memory for Huffman tests, and the decode rule written out plainly (a
// linear search over the limits) as the reference the fast table must agree with.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "unpack/bit_reader.h"
#include "unpack/huffman_table.h"
#include "unpack/packed_io.h"

namespace hufftest {

class BytesIo : public PackedIo {
 public:
  explicit BytesIo(std::vector<uint8_t> bytes) : data(std::move(bytes)) {}
  int ReadPacked(uint8_t* buffer, int count) override {
    size_t n = std::min(data.size() - pos, size_t(count));
    std::memcpy(buffer, data.data() + pos, n);
    pos += n;
    return int(n);
  }
  void WriteUnpacked(const uint8_t*, size_t) override {}
  std::vector<uint8_t> data;
  size_t pos = 0;
};

struct Reader {
  BytesIo io;
  BitReader bits;
  explicit Reader(std::vector<uint8_t> bytes) : io(std::move(bytes)) {
    EXPECT_TRUE(bits.Allocate());
    bits.AttachSource(&io);
    bits.Reset();
    EXPECT_TRUE(bits.RefillInput());
  }
};

struct ReferenceResult { uint32_t symbol, length; };

// From the rule: v = next 16 bits with bit 0 cleared; L = smallest of 1..14 with
// v < limit[L], else 15; position first_index[L] + ((v - limit[L-1]) >> (16 - L)), taken
// as 0 when past the alphabet.
inline ReferenceResult ReferenceDecode(const HuffmanTable& t, uint32_t next16) {
  uint32_t v = next16 & 0xFFFE;
  uint32_t length = 15;
  for (uint32_t l = 1; l <= 14; l++) {
    if (v < t.limit[l]) { length = l; break; }
  }
  uint32_t i = t.first_index[length] + ((v - t.limit[length - 1]) >> (16 - length));
  if (i >= t.symbol_count) i = 0;
  return {t.symbols[i], length};
}

}  // namespace hufftest
