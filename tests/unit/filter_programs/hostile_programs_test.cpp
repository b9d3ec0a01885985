// Hostile programs: endless loops and recursion end by the step budget, every address is
// masked into memory (the sanitizers watch the accesses), and output ranges or kept global
// sizes read back from the global area never reach outside memory.
#include <gtest/gtest.h>

#include "tests/unit/filter_programs/program_runner.h"
#include "tests/unit/filter_support/filter_test_code.h"

using namespace filtertest;

TEST(HostilePrograms, EndlessLoopStopsAtTheBudgetAndIsRetLater) {
  Assembler a;
  a.Op(kOpInc, R(0)).Op(kOpJmp, T(0));
  ProgramRunner r(a.Code());
  r.Run();
  // Each turn spends one step on INC and one on the jump; the jump that brings the budget
  // to 0 fails the run, after 12,500,000 increments.
  EXPECT_EQ(r.machine.reg[0], 12500000u);
  EXPECT_EQ(r.program.instructions[0].opcode, kOpRet);
  r.Run();
  EXPECT_EQ(r.machine.reg[0], 0u);
}

TEST(HostilePrograms, EndlessRecursionWrapsTheStackInsideMemory) {
  Assembler a;
  a.Op(kOpCall, T(0));
  ProgramRunner r(a.Code());
  r.Run();
  EXPECT_EQ(r.program.instructions[0].opcode, kOpRet);
}

TEST(HostilePrograms, AddressesAreMaskedAndLastWordsUseTheSpareBytes) {
  Assembler a;
  a.Op(kOpMov, MA(0xFFFFFFFFu), I(0x11223344));  // address 0x3FFFF
  a.Op(kOpMovzx, R(0), MA(0x3FFFF));
  a.Op(kOpMov, R(1), I(0x7FFFFFFF));
  a.Op(kOpMov, MD(1, 0x80000001u), I(0xA5A5A5A5));  // (0x7FFFFFFF + 0x80000001) & 0x3FFFF = 0
  a.Op(kOpMov, R(2), MA(0x40000));                  // masked to 0
  ProgramRunner r(a.Code());
  r.Run();
  EXPECT_EQ(r.machine.reg[0], 0x44u);
  EXPECT_EQ(r.machine.reg[2], 0xA5A5A5A5u);
}

TEST(HostilePrograms, StackPointerWrapsAtBothEnds) {
  Assembler a;
  a.Op(kOpMov, R(7), I(0));
  a.Op(kOpPush, I(0xCAFE));  // reg[7] = 0xFFFFFFFC, stored at 0x3FFFC
  a.Op(kOpMov, R(1), MA(0x3FFFC));
  a.Op(kOpPop, R(0));
  a.Op(kOpMov, R(7), I(2));
  a.Op(kOpPusha);  // the first store lands at 0x3FFFE, into the spare bytes
  a.Op(kOpMov, R(7), I(0x20));
  a.Op(kOpRet);  // returns to whatever index lies at 0x20: a large one ends the program
  ProgramRunner r(a.Code());
  r.Memory()[0x20] = 0xFF;
  r.Memory()[0x23] = 0xFF;
  r.Run();
  EXPECT_EQ(r.machine.reg[0], 0xCAFEu);
  EXPECT_EQ(r.machine.reg[1], 0xCAFEu);
}

TEST(HostilePrograms, OutputRangeBeyondMemoryBecomesEmpty) {
  struct Case {
    uint32_t position, size;
    uint32_t want_offset, want_size;
  };
  const Case cases[] = {
      {0x3FFF0, 0x20, 0, 0},
      {0x3FFF0, 0x10, 0, 0},  // reaching exactly the end counts as beyond
      {0x3FFF0, 0x0F, 0x3FFF0, 0x0F},
      {0, 0xFFFFFFFFu, 0, 0x3FFFF},          // masked size
      {0xFFFC0010u, 0x10, 0x10, 0x10},       // masked position
      {0x40000, 0x40000, 0, 0},
  };
  for (const Case& c : cases) {
    Assembler a;
    a.Op(kOpMov, MA(kFilterGlobalAddress + kGlobalOutputPos), I(c.position));
    a.Op(kOpMov, MA(kFilterGlobalAddress + kGlobalBlockLength), I(c.size));
    ProgramRunner r(a.Code());
    r.Run();
    EXPECT_EQ(r.program.output, r.Memory() + c.want_offset) << c.position << " " << c.size;
    EXPECT_EQ(r.program.output_size, c.want_size) << c.position << " " << c.size;
  }
}

TEST(HostilePrograms, KeptGlobalDataIsCappedAtTheGlobalArea) {
  struct Case {
    uint32_t keep, want_size;
  };
  const Case cases[] = {{0, 0}, {1, 0x41}, {0x2000, 0x2040}, {0x2001, 0x2040}, {0xFFFFFFFFu, 0x2040}};
  for (const Case& c : cases) {
    Assembler a;
    a.Op(kOpMov, MA(kFilterGlobalAddress + kGlobalKeepSize), I(c.keep));
    a.Op(kOpMov, MA(kFilterGlobalAddress + 0x40), I(0x5151));
    ProgramRunner r(a.Code());
    r.Run();
    ASSERT_EQ(r.program.global_data.Size(), c.want_size) << c.keep;
    if (c.want_size > 0x41) {
      EXPECT_EQ(LoadLe32(r.program.global_data.Data() + 0x40), 0x5151u);
    }
  }
}

TEST(HostilePrograms, OversizedGlobalDataLeavesNoRoomForStaticData) {
  Assembler a({0x77});
  ProgramRunner r(a.Code());
  ASSERT_TRUE(r.program.global_data.Resize(0x3000));
  r.program.global_data.Data()[0x1FFF] = 0x42;
  r.program.global_data.Data()[0x2000] = 0x43;  // beyond the global area: not copied
  r.Memory()[kFilterGlobalAddress + 0x2000] = 0x99;
  r.Run();
  EXPECT_EQ(r.Memory()[kFilterGlobalAddress + 0x1FFF], 0x42);
  EXPECT_EQ(r.Memory()[kFilterGlobalAddress + 0x2000], 0x99);
}
