// Wrong arithmetic, flags, byte-mode stores, jumps or stack handling: each case runs a
// hand-assembled program and compares registers, flags and memory with values worked out
// from the instruction table.
#include <gtest/gtest.h>

#include "tests/unit/filter_programs/program_runner.h"
#include "tests/unit/filter_support/filter_test_code.h"

using namespace filtertest;

namespace {

// Short names for the flag bits, combined with | in flags_in, want_flags and the jump cases below.
constexpr uint32_t C = FilterMachine::kFlagCarry;
constexpr uint32_t Z = FilterMachine::kFlagZero;
constexpr uint32_t S = FilterMachine::kFlagSign;

// One row per check: the opcode, whether it runs in byte mode, v1 loaded into r0 and v2 into r1,
// the flags set before the op, and the expected r0 and flags after it.
struct ArithmeticCase {
  FilterOpcode op;
  bool byte_mode;
  uint32_t v1, v2, flags_in;
  uint32_t want_r0, want_flags;
};

// flags_in; v1 -> r0; v2 -> r1; op r0 (, r1); the flags end up in r2.
void RunArithmetic(const ArithmeticCase& c) {
  Assembler a;
  // PUSH then POPF loads flags_in before the operation. A case can then show which ops keep the
  // incoming flags: MOV and NOT keep C, and MUL keeps S.
  a.Op(kOpPush, I(c.flags_in)).Op(kOpPopf);
  a.Op(kOpMov, R(0), I(c.v1)).Op(kOpMov, R(1), I(c.v2));
  // These four ops take r0 only; the second operand is left empty and v2 is ignored.
  const bool one_operand = c.op == kOpInc || c.op == kOpDec || c.op == kOpNot || c.op == kOpNeg;
  // PRINT takes no operands, so its row expects r0 and the flags to come back unchanged (9 and Z).
  if (c.op == kOpPrint)
    a.Op(kOpPrint);
  else if (one_operand)
    a.Op(c.op, R(0), {}, c.byte_mode);
  else
    a.Op(c.op, R(0), R(1), c.byte_mode);
  // PUSHF then POP copies the flags into r2, where the check can read them as a number.
  a.Op(kOpPushf).Op(kOpPop, R(2));
  ProgramRunner r(a.Code());
  r.Run();
  EXPECT_EQ(r.machine.reg[0], c.want_r0) << "op " << int(c.op) << " byte " << c.byte_mode << " " << c.v1 << "," << c.v2;
  EXPECT_EQ(r.machine.reg[2], c.want_flags) << "op " << int(c.op) << " byte " << c.byte_mode << " " << c.v1 << "," << c.v2;
}

}  // namespace

TEST(InstructionSemantics, ArithmeticResultsAndFlags) {
  // Worked rows: byte-mode CMP 0x100, 1 compares low byte 0 with 1, borrows and gives 0xFF, so C
  // and S are set and r0 is untouched. ADC 5 + 0xFFFFFFFF + carry is 0x100000005, which stores 5
  // and sets C. SBB 5 - 0xFFFFFFFF - carry wraps to 5 with C. DIV by 0 leaves r0 at 100.
  const ArithmeticCase cases[] = {
      {kOpMov, true, 0x11223344, 0xAABBCCDD, C, 0x112233DD, C},
      {kOpMov, false, 0x11223344, 0xAABBCCDD, 0, 0xAABBCCDD, 0},
      {kOpCmp, false, 5, 5, 0, 5, Z},
      {kOpCmp, false, 3, 5, 0, 3, C | S},
      {kOpCmp, false, 5, 3, C, 5, 0},
      {kOpCmp, true, 0x100, 0x01, 0, 0x100, C | S},
      {kOpAdd, false, 0xFFFFFFFF, 1, 0, 0, Z},
      {kOpAdd, false, 0xFFFFFFFF, 2, 0, 1, C},
      {kOpAdd, false, 0x7FFFFFFF, 1, 0, 0x80000000, S},
      {kOpAdd, true, 0x1FF, 1, 0, 0x100, 0},  // 0xFF + 1 is 0x100: stored 0, no zero flag
      {kOpSub, false, 0, 1, 0, 0xFFFFFFFF, C | S},
      {kOpSub, false, 7, 7, 0, 0, Z},
      {kOpInc, true, 0x123456FF, 0, C | Z | S, 0x12345600, 0},
      {kOpInc, false, 0xFFFFFFFF, 0, 0, 0, Z},
      {kOpInc, false, 0x7FFFFFFF, 0, C, 0x80000000, S},
      {kOpDec, false, 1, 0, 0, 0, Z},
      {kOpDec, false, 0, 0, C, 0xFFFFFFFF, S},
      {kOpXor, false, 0xF0F0, 0xF0F0, 0, 0, Z},
      {kOpAnd, false, 0x80000001, 0x80000000, C, 0x80000000, S},
      {kOpOr, false, 0, 0, 0, 0, Z},
      {kOpOr, false, 0x10, 0x01, Z, 0x11, 0},
      {kOpTest, false, 0x10, 0x01, 0, 0x10, Z},
      {kOpNot, false, 0x0F0F0F0F, 0, C, 0xF0F0F0F0, C},
      {kOpNot, true, 0x0F0F0F0F, 0, 0, 0x0F0F0FF0, 0},
      {kOpShl, false, 0x80000001, 1, 0, 2, C},
      {kOpShl, false, 1, 0, 0, 1, C},  // carry from 1 << 31: the count - 1 wraps
      {kOpShl, false, 1, 32, 0, 1, C},
      {kOpShl, false, 0x40000000, 2, 0, 0, Z | C},
      {kOpShr, false, 3, 1, 0, 1, C},
      {kOpShr, false, 0x80000000, 31, 0, 1, 0},
      {kOpSar, false, 0x80000008, 4, 0, 0xF8000000, S | C},
      {kOpSar, true, 0x80, 1, 0, 0x40, 0},  // the byte is zero-extended before the shift
      {kOpNeg, false, 0, 0, C, 0, Z},
      {kOpNeg, false, 1, 0, 0, 0xFFFFFFFF, C | S},
      {kOpNeg, false, 5, 0, 0, 0xFFFFFFFB, C | S},
      {kOpMovzx, false, 0, 0x1234ABCD, C, 0xCD, C},
      {kOpMovsx, false, 0, 0x1234ABCD, 0, 0xFFFFFFCD, 0},
      {kOpXchg, false, 1, 2, 0, 2, 0},
      {kOpMul, false, 0x10000, 0x10000, S, 0, S},
      {kOpMul, true, 0x1FF, 2, 0, 0x1FE, 0},
      {kOpDiv, false, 100, 7, 0, 14, 0},
      {kOpDiv, false, 100, 0, 0, 100, 0},
      {kOpAdc, false, 0xFFFFFFFF, 0, C, 0, Z},
      {kOpAdc, false, 5, 0xFFFFFFFF, C, 5, C},
      {kOpAdc, false, 1, 1, C, 3, 0},
      {kOpAdc, false, 1, 1, 0, 2, 0},
      {kOpSbb, false, 5, 0, C, 4, 0},
      {kOpSbb, false, 5, 0xFFFFFFFF, C, 5, C},
      {kOpSbb, false, 0, 0, C, 0xFFFFFFFF, C | S},
      {kOpSbb, false, 1, 0, C, 0, Z},
      {kOpPrint, false, 9, 0, Z, 9, Z},
  };
  for (const ArithmeticCase& c : cases) RunArithmetic(c);
}

TEST(InstructionSemantics, ConditionalJumpsFollowTheFlags) {
  struct Case {
    FilterOpcode op;
    uint32_t flags;
    bool taken;
  };
  // JBE is taken on C or Z; JA is taken only with both clear, so S alone lets it jump; JAE is
  // taken whenever C is clear.
  const Case cases[] = {
      {kOpJz, Z, true},     {kOpJz, 0, false},      {kOpJnz, 0, true},    {kOpJnz, Z, false},
      {kOpJs, S, true},     {kOpJs, C | Z, false},  {kOpJns, C, true},    {kOpJns, S, false},
      {kOpJb, C, true},     {kOpJb, Z | S, false},  {kOpJbe, C, true},    {kOpJbe, Z, true},
      {kOpJbe, S, false},   {kOpJa, S, true},       {kOpJa, C, false},    {kOpJa, Z, false},
      {kOpJae, Z | S, true}, {kOpJae, C, false},    {kOpJmp, 0, true},
  };
  for (const Case& c : cases) {
    Assembler a;
    a.Op(kOpPush, I(c.flags)).Op(kOpPopf);  // 0, 1
    // A taken jump lands on index 4 and skips index 3, so r0 stays 0. Index 4 runs on both paths,
    // so r1 = 2 shows the jump lands on exactly that index.
    a.Op(c.op, T(4));                      // 2
    a.Op(kOpMov, R(0), I(1));              // 3
    a.Op(kOpMov, R(1), I(2));              // 4
    ProgramRunner r(a.Code());
    r.Run();
    EXPECT_EQ(r.machine.reg[0], c.taken ? 0u : 1u) << "op " << int(c.op) << " flags " << c.flags;
    EXPECT_EQ(r.machine.reg[1], 2u);
  }
}

TEST(InstructionSemantics, CallPushesTheNextIndexAndRetReturnsThere) {
  Assembler a;
  // CALL pushes the next index (1) at 0x3FFFC, just below the stack top. The RET at 4 pops it, so
  // indexes 1 and 2 run next and index 5 never does. The pop brings reg[7] back to
  // kFilterStackTop.
  a.Op(kOpCall, T(3));           // 0
  a.Op(kOpMov, R(1), I(7));      // 1
  a.Op(kOpJmp, T(100));          // 2: past the end, a normal end
  a.Op(kOpMov, R(0), MA(0x3FFFC));  // 3: the return index on the stack
  a.Op(kOpRet);                  // 4
  a.Op(kOpMov, R(2), I(9));      // 5: never reached
  ProgramRunner r(a.Code());
  r.Run();
  EXPECT_EQ(r.machine.reg[0], 1u);
  EXPECT_EQ(r.machine.reg[1], 7u);
  EXPECT_EQ(r.machine.reg[2], 0u);
  EXPECT_EQ(r.machine.reg[7], kFilterStackTop);
  EXPECT_EQ(r.program.instructions[0].opcode, kOpCall);  // a successful run keeps its code
}

TEST(InstructionSemantics, RetWithEmptyStackEndsTheProgram) {
  Assembler a;
  // With nothing pushed, RET ends the run at once and the MOV after it never executes, so r0 keeps
  // its starting 0.
  a.Op(kOpRet).Op(kOpMov, R(0), I(1));
  ProgramRunner r(a.Code());
  r.Run();
  EXPECT_EQ(r.machine.reg[0], 0u);
}

TEST(InstructionSemantics, PushaPopaLayoutAndRestore) {
  Assembler a;
  for (uint32_t i = 0; i < 7; i++) a.Op(kOpMov, R(i), I(0x100 + i));
  // PUSHA stores reg[0] first at SP - 4, down to reg[7] at SP - 32, and stores reg[7] as it was
  // before the push. SP then holds kFilterStackTop - 32, which is read into r2 next.
  a.Op(kOpPusha);
  a.Op(kOpMov, R(0), MA(0x3FFFC));      // reg[0] was stored first, at SP - 4
  a.Op(kOpMov, R(1), MA(0x3FFE0));      // reg[7] (0x40000) last, at SP - 32
  a.Op(kOpMov, R(2), R(7));
  // The observed values go to memory before registers 0 to 6 are cleared and POPA runs, because
  // both of those steps overwrite the registers.
  a.Op(kOpMov, MA(0x3000), R(0)).Op(kOpMov, MA(0x3004), R(1)).Op(kOpMov, MA(0x3008), R(2));
  for (uint32_t i = 0; i < 7; i++) a.Op(kOpMov, R(i), I(0));
  a.Op(kOpPopa);
  ProgramRunner r(a.Code());
  r.Run();
  EXPECT_EQ(r.Word(0x3000), 0x100u);
  EXPECT_EQ(r.Word(0x3004), kFilterStackTop);
  EXPECT_EQ(r.Word(0x3008), kFilterStackTop - 32);
  for (uint32_t i = 0; i < 7; i++) EXPECT_EQ(r.machine.reg[i], 0x100 + i);
  EXPECT_EQ(r.machine.reg[7], kFilterStackTop);
}

TEST(InstructionSemantics, MemoryOperandsAreLittleEndianAndByteModeStoresOneByte) {
  Assembler a;
  a.Op(kOpMov, MA(0x100), I(0xAABBCCDD));
  // The byte-mode store replaces only 0x101, so 0x100, 0x102 and 0x103 keep the bytes of the word
  // written just before.
  a.Byte(kOpMov, MA(0x101), I(0x11));
  a.Op(kOpMov, R(3), I(0x100));
  // reg[3] + 1 = 0x101, and the little-endian bytes 0x11, 0xBB, 0xAA and the still-zero 0x104 give
  // 0x00AABB11.
  a.Op(kOpMov, R(0), MD(3, 1));  // bytes 0x101..0x104
  // The byte-mode add at [reg[3]] = 0x100 works on 0xDD + 0x24 = 0x101 and stores only the low
  // byte, 0x01.
  a.Byte(kOpAdd, M(3), I(0x24));
  ProgramRunner r(a.Code());
  r.Run();
  EXPECT_EQ(r.Memory()[0x100], 0x01);  // 0xDD + 0x24, low byte
  EXPECT_EQ(r.Memory()[0x101], 0x11);
  EXPECT_EQ(r.Memory()[0x102], 0xBB);
  EXPECT_EQ(r.Memory()[0x103], 0xAA);
  EXPECT_EQ(r.machine.reg[0], 0x00AABB11u);
}

TEST(InstructionSemantics, ImmediatesLiveInTheCodeAndKeepWhatIsStoredThere) {
  Assembler a;
  // Exchanging with an immediate writes r0's old value into the immediate in the program's code.
  // That stored value persists into the next Run of the same runner.
  a.Op(kOpXchg, R(0), I(5));
  ProgramRunner r(a.Code());
  r.Run();
  EXPECT_EQ(r.machine.reg[0], 5u);
  r.Run();  // reg[0] starts at 0 again; the immediate now holds the 0 stored into it
  EXPECT_EQ(r.machine.reg[0], 0u);
}

TEST(InstructionSemantics, RunStartsFromInitialRegistersAndGlobalArea) {
  Assembler a;
  // The block-length word is read from the global area, which Run fills from program.global_data.
  // Here 0x300 plus reg[4] = 0x20 gives 0x320.
  a.Op(kOpMov, R(0), MA(kFilterGlobalAddress + kGlobalBlockLength));
  a.Op(kOpAdd, R(0), R(4));
  ProgramRunner r(a.Code());
  // Run starts reg[4] from initial_registers, while reg[7] still starts at kFilterStackTop, as
  // checked below.
  r.program.initial_registers[4] = 0x20;
  ASSERT_TRUE(r.program.global_data.Resize(0x40));
  StoreLe32(r.program.global_data.Data() + kGlobalBlockLength, 0x300);
  r.Run();
  EXPECT_EQ(r.machine.reg[0], 0x320u);
  EXPECT_EQ(r.machine.reg[7], kFilterStackTop);
  // Output position 0 and length 0x300 come from the global area as the program left it.
  EXPECT_EQ(r.program.output, r.Memory());
  EXPECT_EQ(r.program.output_size, 0x300u);
}
