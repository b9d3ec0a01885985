// Misdecoded programs: a wrong bit order, operand form, jump-target rule, check-byte or
// standard-filter recognition shows here as different instructions or registers.
#include <gtest/gtest.h>

#include <vector>

#include "tests/unit/filter_programs/program_runner.h"
#include "tests/unit/filter_support/filter_test_code.h"

using namespace filtertest;

TEST(ProgramDecoding, HandAssembledMoveAndItsPaddingBits) {
  // check 0x43 | 0 (no static data) | 0000 MOV | 0 | 1000 r0 | 00 000101 #5 | 000000 padding
  const std::vector<uint8_t> code = {0x43, 0x02, 0x01, 0x40};
  ProgramRunner r(code);
  ASSERT_EQ(r.program.instruction_count, 3u);
  const FilterInstruction* ins = r.program.instructions;
  EXPECT_EQ(ins[0].opcode, kOpMov);
  EXPECT_FALSE(ins[0].byte_mode);
  EXPECT_EQ(ins[0].op1.kind, kOperandRegister);
  EXPECT_EQ(ins[0].op1.value, 0u);
  EXPECT_EQ(ins[0].op2.kind, kOperandImmediate);
  EXPECT_EQ(ins[0].op2.value, 5u);
  // The six zero padding bits and the zeros beyond the code read as MOV #0, #0.
  EXPECT_EQ(ins[1].opcode, kOpMov);
  EXPECT_EQ(ins[1].op1.kind, kOperandImmediate);
  EXPECT_EQ(ins[1].op2.kind, kOperandImmediate);
  EXPECT_EQ(ins[2].opcode, kOpRet);
  r.Run();
  EXPECT_EQ(r.machine.reg[0], 5u);
}

TEST(ProgramDecoding, WrongCheckByteGivesRetOnly) {
  const std::vector<uint8_t> code = {0x42, 0x02, 0x01, 0x40};
  ProgramRunner r(code);
  ASSERT_EQ(r.program.instruction_count, 1u);
  EXPECT_EQ(r.program.instructions[0].opcode, kOpRet);
  r.Run();
  EXPECT_EQ(r.machine.reg[0], 0u);
}

TEST(ProgramDecoding, EmptyAndCheckByteOnlyCodesAreRetOnly) {
  for (const std::vector<uint8_t>& code : {std::vector<uint8_t>{}, std::vector<uint8_t>{0x00}}) {
    ProgramRunner r(code);
    ASSERT_EQ(r.program.instruction_count, 1u) << code.size();
    EXPECT_EQ(r.program.instructions[0].opcode, kOpRet);
  }
}

TEST(ProgramDecoding, JumpAndCallImmediatesBecomeInstructionIndices) {
  struct Case {
    FilterOpcode op;
    uint32_t coded;
    uint32_t index;  // expected operand after preparation, for an instruction at index 10
  };
  const Case cases[] = {
      {kOpJmp, 3, 13},    {kOpJmp, 300, 44},   {kOpJmp, 140, uint32_t(10 + 140 - 264)},
      {kOpJz, 0, 10},     {kOpJnz, 7, 17},     {kOpJs, 8, 2},   {kOpJns, 15, 9},
      {kOpJb, 16, 18},    {kOpJbe, 135, 137},  {kOpJa, 136, uint32_t(10 + 136 - 264)},
      {kOpJae, 255, 1},   {kOpCall, 256, 0},   {kOpCall, 20, 22},
      {kOpPush, 3, 3},  // not a jump: the immediate stays as it is
  };
  for (const Case& c : cases) {
    Assembler a;
    for (int i = 0; i < 10; i++) a.Op(kOpPrint);
    a.Op(c.op, I(c.coded));
    ProgramRunner r(a.Code());
    ASSERT_GE(r.program.instruction_count, 11u);
    EXPECT_EQ(r.program.instructions[10].opcode, c.op);
    EXPECT_EQ(r.program.instructions[10].op1.value, c.index) << "op " << int(c.op) << " coded " << c.coded;
  }
}

TEST(ProgramDecoding, OperandFormsAndByteModeImmediates) {
  Assembler a;
  a.Op(kOpMov, M(3), MD(5, 0x1234));
  a.Byte(kOpAdd, MA(0x3C000), I(0xAB));
  a.Op(kOpSub, R(7), I(0xFFFFFFFEu));
  ProgramRunner r(a.Code());
  const FilterInstruction* ins = r.program.instructions;
  EXPECT_EQ(ins[0].op1.kind, kOperandMemory);
  EXPECT_TRUE(ins[0].op1.indexed);
  EXPECT_EQ(ins[0].op1.value, 3u);
  EXPECT_EQ(ins[0].op1.base, 0u);
  EXPECT_EQ(ins[0].op2.kind, kOperandMemory);
  EXPECT_TRUE(ins[0].op2.indexed);
  EXPECT_EQ(ins[0].op2.value, 5u);
  EXPECT_EQ(ins[0].op2.base, 0x1234u);
  EXPECT_EQ(ins[1].opcode, kOpAdd);
  EXPECT_TRUE(ins[1].byte_mode);
  EXPECT_FALSE(ins[1].op1.indexed);
  EXPECT_EQ(ins[1].op1.base, 0x3C000u);
  EXPECT_EQ(ins[1].op2.value, 0xABu);
  EXPECT_EQ(ins[2].opcode, kOpSub);
  EXPECT_EQ(ins[2].op1.value, 7u);
  EXPECT_EQ(ins[2].op2.value, 0xFFFFFFFEu);
}

TEST(ProgramDecoding, StandardFiltersAreRecognisedByLengthAndCrcAlone) {
  struct Case {
    uint32_t length, crc, number;
  };
  const Case cases[] = {{53, 0xAD576887u, 1}, {57, 0x3CD7E57Eu, 2}, {120, 0x3769893Fu, 3}, {149, 0x1C2C5DC8u, 4},
                        {216, 0xBC85E701u, 5}, {29, 0x0E06077Du, 6}, {40, 0x46B9C560u, 7}};
  for (const Case& c : cases) {
    std::vector<uint8_t> code = ForgeStandardCode(c.length, c.crc);
    ASSERT_EQ(code.size(), c.length);
    ASSERT_EQ(Crc32Of(code.data(), code.size()), c.crc);
    ProgramRunner r(code);
    ASSERT_EQ(r.program.instruction_count, 2u) << c.number;
    EXPECT_EQ(r.program.instructions[0].opcode, kOpNative);
    EXPECT_EQ(r.program.instructions[0].op1.value, c.number);
    EXPECT_EQ(r.program.instructions[1].opcode, kOpRet);
  }
}

TEST(ProgramDecoding, MatchingCrcWithOtherLengthOrBadCheckByteIsNotNative) {
  // The E8 CRC on a 54-byte code is an ordinary program.
  std::vector<uint8_t> longer = ForgeStandardCode(54, 0xAD576887u);
  ASSERT_FALSE(longer.empty());
  ProgramRunner other_length(longer);
  EXPECT_GT(other_length.program.instruction_count, 2u);
  for (uint32_t i = 0; i < other_length.program.instruction_count; i++)
    EXPECT_NE(other_length.program.instructions[i].opcode, kOpNative);

  // The check byte is judged first: a broken one gives RET only, whatever the CRC.
  std::vector<uint8_t> e8 = ForgeStandardCode(53, 0xAD576887u);
  e8[0] ^= 1;
  ProgramRunner broken(e8);
  ASSERT_EQ(broken.program.instruction_count, 1u);
  EXPECT_EQ(broken.program.instructions[0].opcode, kOpRet);
}

TEST(ProgramDecoding, StaticDataFollowsTheGlobalData) {
  Assembler a({0x01, 0x02, 0x03});
  a.Op(kOpMov, R(0), MA(kFilterGlobalAddress + 0x40));
  ProgramRunner r(a.Code());
  ASSERT_EQ(r.program.static_data.Size(), 3u);
  EXPECT_EQ(r.program.static_data.Data()[2], 0x03);
  ASSERT_TRUE(r.program.global_data.Resize(0x40));
  r.Memory()[kFilterGlobalAddress + 0x43] = 0x99;  // left from before: not part of the static data
  r.Run();
  EXPECT_EQ(r.machine.reg[0], 0x99030201u);
}

TEST(ProgramDecoding, OnlyTheFirst32768CodeBytesAreDecoded) {
  // All-zero code: check byte 0, no static data, then MOV #0, #0 every 21 bits from bit 9.
  // Decoding goes on while the instruction starts below byte 32768: 12483 of them, plus RET.
  std::vector<uint8_t> code(40000, 0);
  ProgramRunner r(code);
  EXPECT_EQ(r.program.instruction_count, 12484u);
  r.Run();
}
