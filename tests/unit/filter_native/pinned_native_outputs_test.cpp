// Native filters on small blocks whose output was worked out by hand from the filter rules:
// a wrong offset rule, bit field, channel order, predictor choice or escape shows here.
#include <gtest/gtest.h>

#include <vector>

#include "tests/unit/filter_native/native_memory.h"
#include "tests/unit/filter_programs/program_runner.h"
#include "tests/unit/filter_support/filter_test_code.h"
#include "unpack/filter_native.h"

using namespace filtertest;
using Bytes = std::vector<uint8_t>;

TEST(PinnedNativeOutputs, CallTargets) {
  struct Case {
    bool e9;
    uint32_t file_offset;
    Bytes in, out;
  };
  const Case cases[] = {
      // a = -5 at o = 1: a + o < 0, unchanged.
      {false, 0, {0xE8, 0xFB, 0xFF, 0xFF, 0xFF, 0x90}, {0xE8, 0xFB, 0xFF, 0xFF, 0xFF, 0x90}},
      // a = 0x100 at o = 1 becomes 0xFF.
      {false, 0, {0xE8, 0x00, 0x01, 0x00, 0x00, 0x90}, {0xE8, 0xFF, 0x00, 0x00, 0x00, 0x90}},
      // a = -5 at o = 0x1001: a + o >= 0, so a + 0x1000000 = 0x00FFFFFB.
      {false, 0x1000, {0xE8, 0xFB, 0xFF, 0xFF, 0xFF, 0x90}, {0xE8, 0xFB, 0xFF, 0xFF, 0x00, 0x90}},
      // a = 0x1000000 is beyond the file range: unchanged.
      {false, 0, {0xE8, 0x00, 0x00, 0x00, 0x01, 0x90}, {0xE8, 0x00, 0x00, 0x00, 0x01, 0x90}},
      // E9 only for E8E9; the target after E8 is skipped, so the E8 inside it is data.
      {false, 0, {0xE9, 0x10, 0x00, 0x00, 0x00, 0x90}, {0xE9, 0x10, 0x00, 0x00, 0x00, 0x90}},
      {true, 0, {0xE9, 0x10, 0x00, 0x00, 0x00, 0x90}, {0xE9, 0x0F, 0x00, 0x00, 0x00, 0x90}},
      {false, 2, {0x90, 0xE8, 0xE8, 0x00, 0x00, 0x00, 0x90}, {0x90, 0xE8, 0xE4, 0x00, 0x00, 0x00, 0x90}},
      // A block of 4 bytes or less is left alone; in 5 bytes the last call position is 0.
      {false, 0, {0xE8, 0x00, 0x01, 0x00}, {0xE8, 0x00, 0x01, 0x00}},
      {false, 0, {0x90, 0xE8, 0x00, 0x01, 0x00}, {0x90, 0xE8, 0x00, 0x01, 0x00}},
      {false, 0, {0xE8, 0x00, 0x01, 0x00, 0x00}, {0xE8, 0xFF, 0x00, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    NativeMemory m;
    m.Load(c.in);
    NativeE8(m.data(), uint32_t(c.in.size()), c.file_offset, c.e9);
    EXPECT_EQ(m.Range(0, uint32_t(c.in.size())), c.out) << c.e9 << " " << c.file_offset;
  }
}

TEST(PinnedNativeOutputs, ItaniumBranchSlot) {
  // Bundle 0: template 0x10 (branch slot 2 only); slot 2 starts at bit 87, its opcode field at
  // bit 124 (byte 15, high nibble) is 5, its 20-bit target at bit 100 (byte 12 bit 4) is
  // 0x12345. With reg[6] = 0x20 the bundle number is 2, so the target becomes 0x12343.
  Bytes block(32, 0);
  block[0] = 0x10;
  block[12] = 0x50;
  block[13] = 0x34;
  block[14] = 0x12;
  block[15] = 0x50;
  block[16] = 0x10;  // bundle 1 starts at 16, but 16 is not below 32 - 21: untouched
  block[28] = 0x50;
  block[31] = 0x50;
  Bytes want = block;
  want[12] = 0x30;
  NativeMemory m;
  m.Load(block);
  NativeItanium(m.data(), 32, 0x20);
  EXPECT_EQ(m.Range(0, 32), want);

  // Opcode field 4 instead of 5: nothing changes; 21 bytes: too short to filter.
  block[15] = 0x40;
  m.Load(block);
  NativeItanium(m.data(), 32, 0x20);
  EXPECT_EQ(m.Range(0, 32), block);
  block[15] = 0x50;
  m.Load(block);
  NativeItanium(m.data(), 21, 0x20);
  EXPECT_EQ(m.Range(0, 32), block);
}

TEST(PinnedNativeOutputs, DeltaTwoChannels) {
  NativeMemory m;
  m.Load({1, 2, 3, 4, 5, 6});
  m.SetGlobal(kGlobalBlockLength, 6);
  NativeDelta(m.data(), 6, 2);
  // Channel 0 (output 0, 2, 4) takes source bytes 1, 2, 3; channel 1 takes 4, 5, 6.
  EXPECT_EQ(m.Range(6, 6), (Bytes{0xFF, 0xFC, 0xFD, 0xF7, 0xFA, 0xF1}));
  EXPECT_EQ(m.Global(kGlobalOutputPos), 6u);
  EXPECT_EQ(m.Global(kGlobalBlockLength), 6u);
}

TEST(PinnedNativeOutputs, RgbPredictorChoicesAndRedStep) {
  // Width 9 (W = 6), 12 bytes. Channel 0 decodes to 100, 50, 60, then at i = 9 prev 60,
  // up 50, upleft 100 choose up (50) and 50 - 0xE5 gives 77. Channel 1 decodes to 40, 50,
  // 30, then prev 30, up 50, upleft 40 choose upleft (40): 45. Channel 2 is all zero.
  // The red step (red at 0) adds the green byte to red and blue.
  NativeMemory m;
  m.Load({0x9C, 0x32, 0xF6, 0xE5, 0xD8, 0xF6, 0x14, 0xFB, 0, 0, 0, 0});
  NativeRgb(m.data(), 12, 9, 0);
  EXPECT_EQ(m.Range(12, 12), (Bytes{140, 40, 40, 100, 50, 50, 90, 30, 30, 122, 45, 45}));
  EXPECT_EQ(m.Global(kGlobalOutputPos), 12u);
}

TEST(PinnedNativeOutputs, AudioBeforeTheFirstAdaptation) {
  // All weights start at 0 and the first re-tuning (at byte 0) finds no better one, so the
  // prediction is the previous byte: a running difference per channel.
  NativeMemory m;
  m.Load({1, 2, 3, 10, 20});
  NativeAudio(m.data(), 5, 2);
  EXPECT_EQ(m.Range(5, 5), (Bytes{0xFF, 0xF6, 0xFD, 0xE2, 0xFA}));
  EXPECT_EQ(m.Global(kGlobalOutputPos), 5u);
}

TEST(PinnedNativeOutputs, UpcaseEscapes) {
  NativeMemory m;
  m.Load({0x61, 0x02, 0x62, 0x02, 0x02});
  NativeUpcase(m.data(), 5);
  EXPECT_EQ(m.Range(5, 3), (Bytes{0x61, 0x42, 0x02}));
  EXPECT_EQ(m.Global(kGlobalBlockLength), 3u);
  EXPECT_EQ(m.Global(kGlobalOutputPos), 5u);

  // An escape as the last byte takes the byte at the block's end, the first output byte.
  NativeMemory last;
  last.Load({0x41, 0x02});
  NativeUpcase(last.data(), 2);
  EXPECT_EQ(last.Range(2, 2), (Bytes{0x41, 0x21}));
  EXPECT_EQ(last.Global(kGlobalBlockLength), 2u);
}

TEST(PinnedNativeOutputs, LengthsAtTheLimitsLeaveMemoryAlone) {
  struct Case {
    NativeFilter filter;
    uint32_t length;
    bool sets_output_position;
  };
  const Case cases[] = {
      {kNativeE8, 0x3C000, false},     {kNativeE8E9, 0xFFFFFFFFu, false}, {kNativeItanium, 0x3C000, false},
      {kNativeDelta, 0x1E000, true},   {kNativeRgb, 0x1E000, true},       {kNativeAudio, 0xFFFFFFFFu, true},
      {kNativeUpcase, 0x1E000, false},
  };
  for (const Case& c : cases) {
    NativeMemory m;
    for (uint32_t i = 0; i < 0x3C000; i++) m.bytes[i] = uint8_t(i * 7 + 0xE8);
    const std::vector<uint8_t> before = m.bytes;
    uint32_t reg[8] = {3, 0, 0, 0, c.length, 0, 0, 0};
    RunNativeFilter(c.filter, m.data(), reg);
    if (c.sets_output_position) {
      EXPECT_EQ(m.Global(kGlobalOutputPos), c.length) << c.filter;
      m.SetGlobal(kGlobalOutputPos, LoadLe32(before.data() + kFilterGlobalAddress + kGlobalOutputPos));
    }
    EXPECT_TRUE(m.bytes == before) << c.filter;
  }
}

TEST(PinnedNativeOutputs, HostileChannelCountsStayInsideTheBlock) {
  for (uint32_t channels : {0u, 1u, 7u, 8u, 0xFFFFFFFFu}) {
    NativeMemory m;
    for (uint32_t i = 0; i < 8; i++) m.bytes[i] = uint8_t(i + 1);
    NativeDelta(m.data(), 8, channels);
    NativeAudio(m.data(), 8, channels);
    NativeRgb(m.data(), 8, channels, channels);
    EXPECT_EQ(m.bytes[16], 0) << channels;  // nothing written past the output
  }
}

TEST(PinnedNativeOutputs, ProgramCallTakesTheLengthFromTheGlobalArea) {
  // A forged E8 code runs natively; the register mask may set reg[4] to anything, but the
  // length comes from global 0x1C.
  ProgramRunner r(ForgeStandardCode(53, 0xAD576887u));
  r.program.initial_registers[4] = 3;  // would leave the block alone
  r.program.initial_registers[6] = 0;
  ASSERT_TRUE(r.program.global_data.Resize(0x40));
  StoreLe32(r.program.global_data.Data() + kGlobalBlockLength, 6);
  const Bytes block = {0xE8, 0x00, 0x01, 0x00, 0x00, 0x90};
  std::copy(block.begin(), block.end(), r.Memory());
  r.Run();
  EXPECT_EQ(r.program.output, r.Memory());
  ASSERT_EQ(r.program.output_size, 6u);
  EXPECT_EQ(Bytes(r.Memory(), r.Memory() + 6), (Bytes{0xE8, 0xFF, 0x00, 0x00, 0x00, 0x90}));
}
