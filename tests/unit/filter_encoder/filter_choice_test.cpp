// Filters chosen where they do not belong, or missed where they do: code among text,
// tables that delta pays on, the layouts named by WAVE and BMP headers, and the sound
// filter (native or interpreted) that packs smaller.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "pack/filter_detection.h"

namespace {

using pack::FilterKind;
using Bytes = std::vector<uint8_t>;

Bytes Text(size_t size) {
  const std::string line = "#define WM_SOMETHING 0x0400 /* a header line of C text */\n";
  Bytes bytes;
  while (bytes.size() < size) bytes.insert(bytes.end(), line.begin(), line.end());
  bytes.resize(size);
  return bytes;
}

// Noise with a plausible CALL every 40 bytes, like compiled code.
Bytes Code(size_t size) {
  std::mt19937 rng(3);
  Bytes bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng() % 200);
  for (size_t i = 0; i + 5 < size; i += 40) {
    bytes[i] = 0xE8;
    const int32_t target = static_cast<int32_t>(rng() % 20000) - 10000;
    std::memcpy(&bytes[i + 1], &target, 4);
  }
  return bytes;
}

// Records of three slowly rising 8-bit counters with noise in their low bits.
Bytes Table(size_t size) {
  std::mt19937 rng(4);
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i / 3) * (1 + i % 3) / 7 + rng() % 16);
  return bytes;
}

void PutU16(Bytes& b, size_t at, uint16_t v) { b[at] = v & 0xFF; b[at + 1] = v >> 8; }
void PutU32(Bytes& b, size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF; }

TEST(FilterChoice, CodeAmongTextGetsCodeRunsOnlyWhereTheCodeIs) {
  Bytes data = Text(1 << 18);
  const Bytes code = Code(1 << 18);
  data.insert(data.end(), code.begin(), code.end());
  const Bytes tail = Text(1 << 17);
  data.insert(data.end(), tail.begin(), tail.end());
  const std::vector<pack::FilterRun> runs = pack::ChooseFilterRuns(data.data(), data.size());
  ASSERT_FALSE(runs.empty());
  uint64_t covered = 0;
  for (const pack::FilterRun& run : runs) {
    EXPECT_TRUE(run.kind == FilterKind::kE8 || run.kind == FilterKind::kE8E9);
    EXPECT_GE(run.start, uint64_t{1} << 18);
    EXPECT_LE(run.start + run.length, uint64_t{1} << 19);
    covered += run.length;
  }
  EXPECT_EQ(covered, uint64_t{1} << 18);
  EXPECT_EQ(pack::JudgeX86(data.data(), 1 << 18), pack::X86Verdict::kNone);
}

TEST(FilterChoice, DeltaOnlyWhereItPays) {
  const Bytes table = Table(1 << 16);
  EXPECT_NE(pack::JudgeDelta(table.data(), table.size()), 0u);
  const std::vector<pack::FilterRun> runs = pack::ChooseFilterRuns(table.data(), table.size());
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].kind, FilterKind::kDelta);
  const Bytes text = Text(1 << 16);
  EXPECT_EQ(pack::JudgeDelta(text.data(), text.size()), 0u);
  EXPECT_TRUE(pack::ChooseFilterRuns(text.data(), text.size()).empty());
}

TEST(FilterChoice, WaveAndBitmapHeadersNameTheLayout) {
  // 16-bit stereo PCM: 44-byte header, sample data of 200000 frames.
  Bytes wave(44 + 800000);
  std::memcpy(&wave[0], "RIFF", 4);
  std::memcpy(&wave[8], "WAVEfmt ", 8);
  PutU32(wave, 16, 16);
  PutU16(wave, 20, 1);
  PutU16(wave, 22, 2);
  PutU16(wave, 32, 4);
  PutU16(wave, 34, 16);
  std::memcpy(&wave[36], "data", 4);
  PutU32(wave, 40, 800000);
  // Loud ramps whose steps carry from the low byte into the high one, which only the
  // word delta follows exactly.
  for (size_t frame = 0; frame < 200000; ++frame) {
    PutU16(wave, 44 + 4 * frame, static_cast<uint16_t>(frame * 0x1F3));
    PutU16(wave, 46 + 4 * frame, static_cast<uint16_t>(frame * 0x2A7));
  }
  std::mt19937 rng(5);
  std::vector<pack::FilterRun> runs = pack::ChooseFilterRuns(wave.data(), wave.size());
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs[0].start, 44u);
  uint64_t covered = 0;
  for (const pack::FilterRun& run : runs) {
    EXPECT_EQ(run.kind, FilterKind::kWordDelta);
    EXPECT_EQ(run.param0, 4u);
    EXPECT_EQ(run.length % 4, 0u);
    covered += run.length;
  }
  EXPECT_EQ(covered, 800000u);
  // The audio filter where the samples do not carry: byte-sized steps.
  for (size_t frame = 0; frame < 200000; ++frame) {
    PutU16(wave, 44 + 4 * frame, static_cast<uint16_t>(128 + 100 * std::sin(frame / 30.0) + rng() % 9));
  }
  runs = pack::ChooseFilterRuns(wave.data(), wave.size());
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs[0].kind, FilterKind::kAudio);

  // 24-bit BMP, 100 pixels wide (300-byte lines, no padding), 500 lines.
  Bytes bitmap(54 + 300 * 500);
  bitmap[0] = 'B';
  bitmap[1] = 'M';
  PutU32(bitmap, 10, 54);
  PutU32(bitmap, 14, 40);
  PutU32(bitmap, 18, 100);
  PutU16(bitmap, 28, 24);
  runs = pack::ChooseFilterRuns(bitmap.data(), bitmap.size());
  ASSERT_FALSE(runs.empty());
  for (const pack::FilterRun& run : runs) {
    EXPECT_EQ(run.kind, FilterKind::kRgb);
    EXPECT_EQ(run.param0, 300u);
    EXPECT_EQ(run.length % 300, 0u);
  }
  // Lines padded to four bytes are not whole pixels: no RGB.
  PutU32(bitmap, 18, 101);
  runs = pack::ChooseFilterRuns(bitmap.data(), bitmap.size());
  for (const pack::FilterRun& run : runs) EXPECT_NE(run.kind, FilterKind::kRgb);
}

}  // namespace
