// Damaged and hostile PPM blocks inside LZ streams: random bytes after valid headers (every
// order class, small and large heaps) and streams cut at every length. None may crash or
// touch memory outside the heap (the sanitizers watch), each entry must end short of its
// size so the CRC reports it, and decoding must be reproducible, also on a kept heap.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "unpack/lz_decoder.h"
#include "unpack/packed_io.h"

namespace {

using Bytes = std::vector<uint8_t>;

class MemoryIo : public PackedIo {
 public:
  Bytes input, output;
  size_t pos = 0;
  int ReadPacked(uint8_t* buffer, int count) override {
    size_t n = input.size() - pos < size_t(count) ? input.size() - pos : size_t(count);
    std::memcpy(buffer, input.data() + pos, n);
    pos += n;
    return int(n);
  }
  void WriteUnpacked(const uint8_t* data, size_t count) override { output.insert(output.end(), data, data + count); }
};

struct LzRun {
  MemoryIo io;
  LzDecoder decoder{&io};
  LzRun() { EXPECT_TRUE(decoder.AllocateWindow()); }
  Bytes Decode(const Bytes& stream, int64_t expected, bool solid = false) {
    io.input = stream;
    io.pos = 0;
    io.output.clear();
    decoder.SetExpectedSize(expected);
    decoder.DecodeEntry(29, solid);
    return io.output;
  }
};

Bytes WithRandomTail(Bytes header, size_t length, uint32_t seed) {
  std::mt19937 rng(seed);
  for (size_t i = 0; i < length; i++) header.push_back(uint8_t(rng()));
  return header;
}

}  // namespace

TEST(PpmHostileBlocks, HandWorkedBlockThroughTheLzDecoder) {
  LzRun run;
  EXPECT_EQ(run.Decode({0xA5, 0x00, 0x40, 0xFD, 0xC8, 0x3F}, 3), (Bytes{'A', 'A', 'A'}));
}

TEST(PpmHostileBlocks, RandomBytesAfterValidHeaders) {
  const Bytes headers[] = {
      {0xA5, 0x00},        // order 6, 1 MB
      {0xA1, 0x00},        // order 2
      {0xAF, 0x07},        // order 16, 8 MB
      {0xB0, 0x00},        // order 19
      {0xBF, 0x00},        // order 64
      {0xE3, 0x00, 0x41},  // with an escape character that random data hits often
      {0xA3, 0xFF},        // 256 MB
  };
  const int64_t expected = 16 << 20;
  for (const Bytes& header : headers) {
    for (uint32_t seed = 1; seed <= 3; seed++) {
      LzRun run;
      Bytes out = run.Decode(WithRandomTail(header, 20000, seed), expected);
      EXPECT_LT(int64_t(out.size()), expected) << int(header[0]) << " seed " << seed;
    }
  }
}

TEST(PpmHostileBlocks, StreamsCutAtEveryLength) {
  const Bytes whole = WithRandomTail({0xA7, 0x00}, 300, 7);
  LzRun run;
  const Bytes full = run.Decode(whole, 1 << 20);
  for (size_t length = 0; length < whole.size(); length++) {
    Bytes cut(whole.begin(), whole.begin() + long(length));
    Bytes out = run.Decode(cut, 1 << 20);
    // A cut stream never yields more than the whole one did.
    EXPECT_LE(out.size(), full.size()) << length;
  }
}

TEST(PpmHostileBlocks, DecodingIsReproducible) {
  // The same stream through one decoder twice (the heap kept, the model started afresh) and
  // through a fresh decoder gives the same bytes.
  const int64_t expected = 1 << 20;
  for (uint32_t seed = 20; seed < 30; seed++) {
    const Bytes stream = WithRandomTail({uint8_t(0xA0 + seed % 32), 0x00}, 4000, seed);
    LzRun first;
    Bytes a = first.Decode(stream, expected);
    Bytes b = first.Decode(stream, expected);
    LzRun second;
    Bytes c = second.Decode(stream, expected);
    EXPECT_TRUE(a == b) << seed;
    EXPECT_TRUE(a == c) << seed;
  }
}

TEST(PpmHostileBlocks, DamagedModelIsNotContinuedInASolidEntry) {
  // The root escape (damage) ends the first entry; a solid entry that continues the PPM
  // block decodes nothing from the damaged model.
  LzRun run;
  EXPECT_TRUE(run.Decode({0xA5, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00}, 100).empty());
  EXPECT_TRUE(run.Decode({0x41, 0x42, 0x43, 0x44}, 100, true).empty());
}
