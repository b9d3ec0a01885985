// The RGB filter decodes its three channels side by side when the width is whole pixels; it
// must give exactly what decoding them one after another gives, for every width and length,
// including widths whose predictions read bytes not decoded yet (they see what memory held).
// The reference below follows the filter's rule word for word.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "tests/unit/filter_native/native_memory.h"
#include "unpack/filter_native.h"

using namespace filtertest;

namespace {

void ReferenceRgb(uint8_t* memory, uint32_t length, uint32_t reg0, uint32_t reg1) {
  StoreLe32(memory + kFilterGlobalAddress + kGlobalOutputPos, length);
  const int64_t w = int64_t(reg0) - 3;
  uint8_t* d = memory + length;
  uint32_t q = 0;
  for (int64_t c = 0; c < 3; c++) {
    int prev = 0;
    for (int64_t i = c; i < length; i += 3) {
      int predicted = prev;
      if (i - w >= 3) {
        int up = d[i - w], upleft = d[i - w - 3];
        int p = prev + up - upleft;
        int pa = std::abs(p - prev), pb = std::abs(p - up), pc = std::abs(p - upleft);
        predicted = (pa <= pb && pa <= pc) ? prev : (pb <= pc ? up : upleft);
      }
      prev = d[i] = uint8_t(predicted - memory[q++]);
    }
  }
  for (int64_t i = reg1; i < int64_t(length) - 2; i += 3) {
    d[i] = uint8_t(d[i] + d[i + 1]);
    d[i + 2] = uint8_t(d[i + 2] + d[i + 1]);
  }
}

}  // namespace

TEST(RgbChannelOrder, SideBySideDecodingEqualsChannelByChannel) {
  std::mt19937 rng(11);
  for (uint32_t length : {0u, 1u, 2u, 3u, 4u, 5u, 8u, 33u, 100u, 1001u}) {
    for (uint32_t width = 0; width <= 40; width++) {
      NativeMemory filter, reference;
      for (uint32_t i = 0; i < 2 * length + 8; i++) filter.bytes[i] = uint8_t(rng());  // stale bytes too
      reference.bytes = filter.bytes;
      const uint32_t red = rng() % 3;
      NativeRgb(filter.data(), length, width, red);
      ReferenceRgb(reference.data(), length, width, red);
      ASSERT_TRUE(filter.bytes == reference.bytes) << "length " << length << " width " << width;
    }
  }
}
