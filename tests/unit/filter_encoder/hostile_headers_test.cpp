// Headers that lie: WAVE, BMP and PE fields with odd, huge or truncated values must
// never make the choice produce runs that cannot be applied, nor read past the data.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "pack/filter_detection.h"
#include "pack/filter_planner.h"

namespace {

using Bytes = std::vector<uint8_t>;

void PutU16(Bytes& b, size_t at, uint16_t v) { b[at] = v & 0xFF; b[at + 1] = v >> 8; }
void PutU32(Bytes& b, size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF; }

Bytes Wave(uint16_t format, uint16_t block_align, uint16_t bits, uint32_t data_size, size_t file_size) {
  Bytes b(file_size, 0x55);
  std::memcpy(&b[0], "RIFF", 4);
  std::memcpy(&b[8], "WAVEfmt ", 8);
  PutU32(b, 16, 16);
  PutU16(b, 20, format);
  PutU16(b, 32, block_align);
  PutU16(b, 34, bits);
  std::memcpy(&b[36], "data", 4);
  PutU32(b, 40, data_size);
  return b;
}

Bytes Bitmap(uint32_t pixels, uint32_t width, uint16_t bits, size_t file_size) {
  Bytes b(file_size, 0x33);
  b[0] = 'B';
  b[1] = 'M';
  PutU32(b, 10, pixels);
  PutU32(b, 14, 40);
  PutU32(b, 18, width);
  PutU16(b, 28, bits);
  PutU32(b, 30, 0);
  return b;
}

Bytes Pe(uint32_t pe_offset, size_t file_size) {
  Bytes b(file_size, 0);
  b[0] = 'M';
  b[1] = 'Z';
  PutU32(b, 0x3C, pe_offset);
  if (pe_offset + 6 <= file_size) {
    std::memcpy(&b[pe_offset], "PE\0\0", 4);
    PutU16(b, pe_offset + 4, 0x200);
  }
  return b;
}

TEST(HostileHeaders, ChosenRunsAlwaysApply) {
  const std::vector<Bytes> inputs = {
      Wave(1, 3, 16, 1000, 2000),            // odd frame: no word delta
      Wave(1, 4, 16, 0xFFFFFFFF, 5000),      // data chunk longer than the file
      Wave(1, 0, 16, 1000, 2000),            // no frame size
      Wave(1, 400, 16, 1000, 2000),          // frame beyond the channel limit
      Wave(3, 4, 32, 1000, 2000),            // not 16-bit PCM
      Wave(1, 4, 16, 4, 52),                 // one frame only
      Wave(1, 2, 16, 300000, 300044),        // mono, several blocks
      Bitmap(54, 100, 24, 54 + 300 * 3 + 7), // three lines and a tail
      Bitmap(0xFFFFFFF0, 100, 24, 1000),     // pixels beyond the file
      Bitmap(54, 0, 24, 1000),
      Bitmap(54, 0x40000000, 24, 1000),      // width overflowing a line
      Bitmap(54, 100, 32, 1000),
      Pe(0xFFFFFFF0, 1000),                  // PE header beyond the file
      Pe(0x80, 0x85),                        // PE header cut short
      Pe(0x80, 100000),                      // IA-64 image
  };
  for (size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    const Bytes& data = inputs[i];
    EXPECT_TRUE(pack::ApplyFilterRuns(data.data(), data.size(), pack::ChooseFilterRuns(data.data(), data.size())));
  }
}

TEST(HostileHeaders, ShortAndRandomInputsChooseSafely) {
  std::mt19937 rng(9);
  for (size_t size : {0, 1, 4, 5, 53, 54, 1000, 70000}) {
    for (int round = 0; round < 3; ++round) {
      Bytes data(size);
      for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
      if (size >= 2 && round == 1) data[0] = 'B', data[1] = 'M';
      if (size >= 12 && round == 2) std::memcpy(&data[0], "RIFF", 4), std::memcpy(&data[8], "WAVE", 4);
      EXPECT_TRUE(pack::ApplyFilterRuns(data.data(), data.size(), pack::ChooseFilterRuns(data.data(), data.size())));
    }
  }
}

}  // namespace
