// Program code that the machine would not recognise: each standard filter's code must
// have the table's length and CRC-32 and a valid check byte, and the machine's own
// preparation must turn it into a native call; the word-delta program must instead be
// decoded into the instructions it was assembled from.
#include <gtest/gtest.h>

#include <random>

#include "pack/filter_rip_relative_program.h"
#include "pack/filter_standard_programs.h"
#include "pack/filter_word_delta_program.h"
#include "unpack/crc32.h"
#include "unpack/filter_program.h"

namespace {

using pack::FilterKind;

uint8_t XorOfRest(const std::vector<uint8_t>& code) {
  uint8_t x = 0;
  for (size_t i = 1; i < code.size(); ++i) x ^= code[i];
  return x;
}

struct StandardCase {
  FilterKind kind;
  size_t length;
  uint32_t crc;
  NativeFilter native;
};

TEST(ProgramRecognition, StandardCodeHasTheTableLengthCrcAndCheckByte) {
  const StandardCase cases[] = {
      {FilterKind::kE8, 53, 0xAD576887, kNativeE8},          {FilterKind::kE8E9, 57, 0x3CD7E57E, kNativeE8E9},
      {FilterKind::kItanium, 120, 0x3769893F, kNativeItanium}, {FilterKind::kRgb, 149, 0x1C2C5DC8, kNativeRgb},
      {FilterKind::kAudio, 216, 0xBC85E701, kNativeAudio},   {FilterKind::kDelta, 29, 0x0E06077D, kNativeDelta},
  };
  for (const StandardCase& c : cases) {
    SCOPED_TRACE(c.length);
    const std::vector<uint8_t>& code = pack::StandardProgramCode(c.kind);
    ASSERT_EQ(code.size(), c.length);
    EXPECT_EQ(Crc32Of(code.data(), code.size()), c.crc);
    EXPECT_EQ(code[0], XorOfRest(code));
    FilterProgram program;
    ASSERT_TRUE(PrepareProgram(code.data(), static_cast<uint32_t>(code.size()), program));
    ASSERT_GE(program.instruction_count, 1u);
    EXPECT_EQ(program.instructions[0].opcode, kOpNative);
    EXPECT_EQ(program.instructions[0].op1.value, static_cast<uint32_t>(c.native));
  }
  EXPECT_TRUE(pack::StandardProgramCode(FilterKind::kWordDelta).empty());
}

TEST(ProgramRecognition, ForgingReachesAnyCrcFromAnyBody) {
  std::mt19937 rng(7);
  for (size_t length : {7, 29, 64, 300}) {
    for (int round = 0; round < 20; ++round) {
      std::vector<uint8_t> body(length);
      for (uint8_t& b : body) b = static_cast<uint8_t>(rng());
      const uint32_t crc = static_cast<uint32_t>(rng());
      const std::optional<std::vector<uint8_t>> code = pack::ForgeProgramCode(body, crc);
      ASSERT_TRUE(code.has_value());
      EXPECT_EQ(Crc32Of(code->data(), code->size()), crc);
      EXPECT_EQ((*code)[0], XorOfRest(*code));
      // Only the check byte and the free tail may change.
      EXPECT_TRUE(std::equal(body.begin() + 1, body.end() - 6, code->begin() + 1));
    }
  }
  EXPECT_FALSE(pack::ForgeProgramCode(std::vector<uint8_t>(6), 0x12345678).has_value());
}

TEST(ProgramRecognition, WordDeltaIsInterpretedAsAssembled) {
  const std::vector<uint8_t>& code = pack::WordDeltaProgramCode();
  EXPECT_EQ(code[0], XorOfRest(code));
  FilterProgram program;
  ASSERT_TRUE(PrepareProgram(code.data(), static_cast<uint32_t>(code.size()), program));
  // 15 assembled instructions, the unreachable padding, and the RET every program gets.
  ASSERT_GE(program.instruction_count, 16u);
  const FilterOpcode expected[] = {kOpMov, kOpMov, kOpAdd, kOpCmp, kOpJa,  kOpMov, kOpMov, kOpSub,
                                   kOpAdd, kOpMov, kOpShr, kOpMov, kOpAdd, kOpJmp, kOpRet};
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(program.instructions[i].opcode, expected[i]) << "instruction " << i;
  }
  EXPECT_TRUE(program.instructions[9].byte_mode);
  EXPECT_EQ(program.instructions[4].op1.value, 14u);   // JA to the RET
  EXPECT_EQ(program.instructions[13].op1.value, 1u);   // JMP back to the loop
  for (uint32_t i = 15; i + 1 < program.instruction_count; ++i) EXPECT_EQ(program.instructions[i].opcode, kOpInc);
}

TEST(ProgramRecognition, RipRelativeIsInterpretedAsAssembled) {
  const std::vector<uint8_t>& code = pack::RipRelativeProgramCode();
  EXPECT_EQ(code[0], XorOfRest(code));
  FilterProgram program;
  ASSERT_TRUE(PrepareProgram(code.data(), static_cast<uint32_t>(code.size()), program));
  ASSERT_GE(program.instruction_count, 28u);
  const FilterOpcode expected[] = {kOpMov, kOpMov, kOpAdd, kOpCmp, kOpJa,  kOpMovzx, kOpAnd, kOpCmp, kOpJnz,
                                   kOpMovzx, kOpCmp, kOpJz, kOpCmp, kOpJnz, kOpMovzx, kOpAnd, kOpCmp, kOpJnz,
                                   kOpMov, kOpAdd, kOpAdd, kOpSub, kOpAdd, kOpJmp, kOpInc, kOpJmp, kOpRet};
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(program.instructions[i].opcode, expected[i]) << "instruction " << i;
  }
  EXPECT_EQ(program.instructions[4].op1.value, 26u);   // JA to the RET
  EXPECT_EQ(program.instructions[11].op1.value, 14u);  // JZ to the ModRM test
  EXPECT_EQ(program.instructions[21].op1.kind, kOperandMemory);
  EXPECT_EQ(program.instructions[21].op1.base, 3u);     // the displacement after the ModRM byte
}

}  // namespace
