// Forward transforms worked by hand: where a transform looks (which bytes are opcodes,
// how far the scan goes), which values it changes and by how much (file offsets, the
// 16 MB edges), and the order in which the media filters send their bytes.
#include <gtest/gtest.h>

#include "pack/filter_forward.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct X86Case {
  const char* name;
  Bytes block;
  uint32_t file_offset;
  bool jumps;
  Bytes expected;
};

TEST(TransformOffsets, X86TargetsBecomeAbsoluteAtTheRightOffsets) {
  const X86Case cases[] = {
      // A CALL back before the file start stays (the decoder leaves -5 at offset 1 alone).
      {"before file start", {0xE8, 0xFB, 0xFF, 0xFF, 0xFF, 0x90}, 0, false, {0xE8, 0xFB, 0xFF, 0xFF, 0xFF, 0x90}},
      // 0xFF relative at offset 1 is sent as 0x100, which the decoder turns back into 0xFF.
      {"forward near", {0xE8, 0xFF, 0x00, 0x00, 0x00, 0x90}, 0, false, {0xE8, 0x00, 0x01, 0x00, 0x00, 0x90}},
      // The file offset of the block adds in: o = 1 + 0x100.
      {"file offset", {0xE8, 0x00, 0x00, 0x00, 0x00, 0x90}, 0x100, false, {0xE8, 0x01, 0x01, 0x00, 0x00, 0x90}},
      // A target in the last o bytes below 16 MB goes negative: 0xFFFFFF - 16 MB = -1.
      {"top edge", {0xE8, 0xFF, 0xFF, 0xFF, 0x00, 0x90}, 0, false, {0xE8, 0xFF, 0xFF, 0xFF, 0xFF, 0x90}},
      // Targets from 16 MB on stay.
      {"beyond 16 MB", {0xE8, 0x00, 0x00, 0x00, 0x01, 0x90}, 0, false, {0xE8, 0x00, 0x00, 0x00, 0x01, 0x90}},
      // JMP only with E8E9; the operand of a taken opcode is skipped, not scanned.
      {"jump without E9", {0xE9, 0x00, 0x00, 0x00, 0x00, 0x90}, 0, false, {0xE9, 0x00, 0x00, 0x00, 0x00, 0x90}},
      {"jump with E9", {0xE9, 0x00, 0x00, 0x00, 0x00, 0x90}, 0, true, {0xE9, 0x01, 0x00, 0x00, 0x00, 0x90}},
      {"operand skipped", {0xE8, 0xE8, 0x00, 0x00, 0x00, 0x90}, 0, false, {0xE8, 0xE9, 0x00, 0x00, 0x00, 0x90}},
      // The scan stops 4 bytes before the end: an opcode there has no whole operand.
      {"last opcode in reach", {0x90, 0xE8, 0x00, 0x00, 0x00, 0x00}, 0, false, {0x90, 0xE8, 0x02, 0x00, 0x00, 0x00}},
      {"opcode out of reach", {0x90, 0x90, 0xE8, 0x00, 0x00, 0x00}, 0, false, {0x90, 0x90, 0xE8, 0x00, 0x00, 0x00}},
      {"block of four bytes", {0xE8, 0x00, 0x00, 0x00}, 0, false, {0xE8, 0x00, 0x00, 0x00}},
  };
  for (const X86Case& c : cases) {
    Bytes block = c.block;
    pack::ForwardX86(block.data(), static_cast<uint32_t>(block.size()), c.file_offset, c.jumps);
    EXPECT_EQ(block, c.expected) << c.name;
  }
}

TEST(TransformOffsets, RipRelativeDisplacementGetsItsOwnOffsetAdded) {
  // LEA rax, [rip + 0x10] at offset 2 of a block at entry offset 0x100: the
  // displacement lies at 0x105, so 0x10 is sent as 0x115. The next MOV (4C 8B 0D)
  // starts inside nothing skipped and gets 0x10C added; 48 8B C0 (register form) stays.
  Bytes block = {0x90, 0x90, 0x48, 0x8D, 0x05, 0x10, 0x00, 0x00, 0x00,
                 0x4C, 0x8B, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x48, 0x8B, 0xC0, 0x90, 0x90, 0x90, 0x90};
  Bytes expected = block;
  expected[5] = 0x15;
  expected[6] = 0x01;
  expected[12] = 0x0C;
  expected[13] = 0x01;
  pack::ForwardRipRelative(block.data(), static_cast<uint32_t>(block.size()), 0x100);
  EXPECT_EQ(block, expected);
  // A pattern whose displacement would pass the block end is left alone.
  Bytes tail = {0x48, 0x8B, 0x05, 0x01, 0x00, 0x00};
  const Bytes tail_before = tail;
  pack::ForwardRipRelative(tail.data(), static_cast<uint32_t>(tail.size()), 0);
  EXPECT_EQ(tail, tail_before);
}

TEST(TransformOffsets, ItaniumBranchFieldGetsTheBundleNumberAdded) {
  // Template 0x10 branches in slot 2 only (mask 4). Slot 2 starts at bit 87: opcode
  // field at bit 124 (byte 15, bit 4) set to 5; the 20-bit field at bit 100 (byte 12,
  // bit 4) holds 3. At file offset 0x20 the bundle number is 2, so 3 becomes 5.
  Bytes block(16 + 22, 0);
  block[0] = 0x10;
  block[15] = 5 << 4;
  block[12] = 3 << 4;
  Bytes expected = block;
  expected[12] = 5 << 4;
  pack::ForwardItanium(block.data(), static_cast<uint32_t>(block.size()), 0x20);
  EXPECT_EQ(block, expected);
}

TEST(TransformOffsets, MediaFiltersSendChannelAfterChannel) {
  // Delta, two channels: channel 0 (10, 13) then channel 1 (20, 25), each as the
  // difference previous - current.
  const Bytes table = {10, 20, 13, 25};
  EXPECT_EQ(pack::ForwardDelta(table.data(), 4, 2), (Bytes{246, 253, 236, 251}));
  // RGB without a line above: each channel predicted by its previous byte, after green
  // has been taken off its neighbours (red position 0).
  const Bytes pixels = {50, 30, 70, 52, 31, 75};
  // Without green: 20, 30, 40, 21, 31, 44. Channel 0: 0-20, 20-21; channel 1: 0-30,
  // 30-31; channel 2: 0-40, 40-44.
  EXPECT_EQ(pack::ForwardRgb(pixels.data(), 6, 300, 0), (Bytes{236, 255, 226, 255, 216, 252}));
  // Audio, one channel: the first prediction is 0, so the first byte goes as 0 - value.
  const Bytes sound = {5};
  EXPECT_EQ(pack::ForwardAudio(sound.data(), 1, 1), (Bytes{251}));
  // Word delta, stride 2: the second word minus the first, low byte first.
  Bytes words = {0x34, 0x12, 0x35, 0x13};
  pack::ForwardWordDelta(words.data(), 4, 2);
  EXPECT_EQ(words, (Bytes{0x34, 0x12, 0x01, 0x01}));
}

}  // namespace
