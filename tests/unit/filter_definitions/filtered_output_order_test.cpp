// Filtered output in the wrong place or order: plain bytes before a run's range, held-back
// ranges, reused block lengths, clearing by filter number 0, chains on one range, the
// expected-size clip, runs that wait for the next pass over the window, and what a program
// receives in its registers and global area.
#include <gtest/gtest.h>

#include <vector>

#include "tests/unit/filter_definitions/filter_stage_harness.h"

using namespace filtertest;
using Bytes = std::vector<uint8_t>;

namespace {

Definition E8Run(uint32_t start, uint32_t length, bool is_new) {
  Definition d;
  d.flags = kNumber | kLength;
  d.number = 1;
  d.start = start;
  d.length = length;
  if (is_new) d.code = ForgeStandardCode(kE8Length, kE8Crc);
  return d;
}

Bytes CallBlock(uint32_t length) {
  Bytes b(length, 0x90);
  b[0] = 0xE8;
  b[1] = 0x00;
  b[2] = 0x01;
  b[3] = 0x00;
  b[4] = 0x00;
  return b;
}

}  // namespace

TEST(FilteredOutputOrder, PlainBytesFirstThenTheFilteredRange) {
  StageHarness h;
  ASSERT_TRUE(h.Define(E8Run(10, 100, true), true));
  const Bytes head(10, 'p'), tail(10, 't');
  h.Put(Concat(Concat(head, CallBlock(100)), tail));
  h.Flush();
  // The call at block offset 0 lies at entry offset 11 once its opcode is counted: 0x100 - 11.
  Bytes filtered = CallBlock(100);
  filtered[1] = 0xF5;
  filtered[2] = 0x00;
  EXPECT_EQ(h.sink.output, Concat(Concat(head, filtered), tail));
  EXPECT_EQ(h.out.written_size, 120);
  EXPECT_EQ(h.out.flushed_pos, h.out.write_pos);
}

TEST(FilteredOutputOrder, IncompleteRangeHoldsBackWhatFollows) {
  StageHarness h;
  ASSERT_TRUE(h.Define(E8Run(10, 100, true), true));
  const Bytes all = Concat(Concat(Bytes(10, 'p'), CallBlock(100)), Bytes(10, 't'));
  h.Put(Bytes(all.begin(), all.begin() + 50));
  h.Flush();
  EXPECT_EQ(h.sink.output, Bytes(10, 'p'));
  EXPECT_EQ(h.out.flushed_pos, 10u);
  h.Put(Bytes(all.begin() + 50, all.end()));
  h.Flush();
  ASSERT_EQ(h.sink.output.size(), 120u);
  EXPECT_EQ(h.sink.output[11], 0xF5);
}

TEST(FilteredOutputOrder, DefinitionWithoutLengthReusesTheLastOne) {
  StageHarness h;
  ASSERT_TRUE(h.Define(E8Run(0, 8, true), true));
  Definition again;  // no flags: the last filter, the last length
  again.start = 8;
  ASSERT_TRUE(h.Define(again, false));
  h.Put(Concat(CallBlock(8), CallBlock(8)));
  h.Flush();
  // Second call at entry offset 9: 0x100 - 9.
  EXPECT_EQ(h.sink.output, (Bytes{0xE8, 0xFF, 0, 0, 0, 0x90, 0x90, 0x90, 0xE8, 0xF7, 0, 0, 0, 0x90, 0x90, 0x90}));
}

TEST(FilteredOutputOrder, FilterNumberZeroClearsStoredFiltersAndPendingRuns) {
  StageHarness h;
  ASSERT_TRUE(h.Define(E8Run(0, 8, true), true));
  Definition second = E8Run(0, 8, true);
  second.number = 2;
  ASSERT_TRUE(h.Define(second, true));
  second.code.clear();
  ASSERT_TRUE(h.Define(second, false));  // filter 1 is stored: no code needed

  Definition restart = E8Run(8, 8, true);
  restart.number = 0;
  ASSERT_TRUE(h.Define(restart, true));
  EXPECT_FALSE(h.Define(second, false));  // filter 1 is gone: a new one needs code

  h.Put(Concat(CallBlock(8), CallBlock(8)));
  h.Flush();
  // The runs queued before the clear are gone: the first block is written plain.
  EXPECT_EQ(h.sink.output, (Bytes{0xE8, 0x00, 1, 0, 0, 0x90, 0x90, 0x90, 0xE8, 0xF7, 0, 0, 0, 0x90, 0x90, 0x90}));
}

TEST(FilteredOutputOrder, ChainedRunsSeeThePreviousOutput) {
  StageHarness h;
  ASSERT_TRUE(h.Define(E8Run(0, 16, true), true));
  Definition delta;
  delta.flags = kNumber | kLength | kRegisters;
  delta.number = 2;
  delta.length = 16;
  delta.register_mask = 1;
  delta.registers[0] = 1;  // one channel
  delta.code = ForgeStandardCode(kDeltaLength, kDeltaCrc);
  ASSERT_TRUE(h.Define(delta, true));
  h.Put(CallBlock(16));
  h.Flush();
  // E8 gives E8 FF 00 00 00 90 ...; the delta filter then runs a running difference over it.
  Bytes want = {0x18, 0x19, 0x19, 0x19, 0x19};
  uint8_t prev = 0x19;
  for (int i = 5; i < 16; i++) want.push_back(prev = uint8_t(prev - 0x90));
  EXPECT_EQ(h.sink.output, want);
}

TEST(FilteredOutputOrder, RunWithAnotherLengthOnTheSameStartIsNotChained) {
  StageHarness h;
  ASSERT_TRUE(h.Define(E8Run(0, 16, true), true));
  Definition delta;
  delta.flags = kNumber | kLength | kRegisters;
  delta.number = 2;
  delta.length = 8;  // not the E8 run's output size
  delta.register_mask = 1;
  delta.registers[0] = 1;
  delta.code = ForgeStandardCode(kDeltaLength, kDeltaCrc);
  ASSERT_TRUE(h.Define(delta, true));
  h.Put(CallBlock(16));
  h.Flush();
  // Its start now lies behind the written border: it waits for the next pass over the window.
  Bytes want = CallBlock(16);
  want[1] = 0xFF;
  want[2] = 0x00;
  EXPECT_EQ(h.sink.output, want);
}

TEST(FilteredOutputOrder, RangeAcrossTheWindowEndIsCopiedInTwoPieces) {
  StageHarness h;
  h.out.flushed_pos = h.out.write_pos = 0x3FFFF0;
  ASSERT_TRUE(h.Define(E8Run(8, 16, true), true));  // 0x3FFFF8 .. 0x000008
  // A second call straddles the window end: opcode at 0x3FFFFE, target bytes from 0x3FFFFF.
  const Bytes block = {0xE8, 0x00, 0x01, 0x00, 0x00, 0x90, 0xE8, 0x10, 0x00, 0x00, 0x00, 0x90, 0x90, 0x90, 0x90, 0x90};
  h.Put(Concat(Concat(Bytes(8, 'p'), block), Bytes(8, 't')));
  h.Flush();
  // Entry offsets after the opcodes: 9 and 15.
  const Bytes filtered = {0xE8, 0xF7, 0x00, 0x00, 0x00, 0x90, 0xE8, 0x01, 0x00, 0x00, 0x00, 0x90, 0x90, 0x90, 0x90, 0x90};
  EXPECT_EQ(h.sink.output, Concat(Concat(Bytes(8, 'p'), filtered), Bytes(8, 't')));
  EXPECT_EQ(h.out.flushed_pos, 0x10u);
}

TEST(FilteredOutputOrder, FilteredOutputIsClippedAtTheExpectedSizeLikePlainOutput) {
  struct Case {
    int64_t expected;
    size_t want_size;
  };
  for (const Case& c : {Case{200, 120}, Case{15, 15}, Case{10, 10}, Case{0, 0}}) {
    StageHarness h;
    h.out.expected_size = c.expected;
    ASSERT_TRUE(h.Define(E8Run(10, 100, true), true));
    h.Put(Concat(Concat(Bytes(10, 'p'), CallBlock(100)), Bytes(10, 't')));
    h.Flush();
    EXPECT_EQ(h.sink.output.size(), c.want_size) << c.expected;
  }
}

TEST(FilteredOutputOrder, RunDefinedBeforeAWrapWaitsForTheNextPass) {
  StageHarness h;
  h.out.flushed_pos = h.out.write_pos = 0x3FFF00;
  // The old pass holds a call at 0x3FFF10; the run's range lies there too, but in the next pass.
  const Bytes call = CallBlock(16);
  std::copy(call.begin(), call.end(), h.window.begin() + 0x3FFF10);
  h.out.write_pos = 0x3FFF80;
  ASSERT_TRUE(h.Define(E8Run(0x3FFF90, 16, true), true));  // start (0x3FFF80 + 0x3FFF90) & mask
  h.Flush();
  ASSERT_EQ(h.sink.output.size(), 0x80u);
  EXPECT_EQ(h.sink.output[0x11], 0x00);  // old pass: written plain
  EXPECT_EQ(h.sink.output[0x12], 0x01);

  h.out.write_pos = 0x200000;
  h.Flush();
  h.out.write_pos = 0x3FFF40;
  h.Flush();
  const size_t before_run = 0x80 + 0x200080 + 0x1FFF10;
  ASSERT_EQ(h.sink.output.size(), before_run + 0x30);
  // Entry offset of the target: before_run + 1; 0x100 minus it, as 32 bits.
  const uint32_t want = uint32_t(0x100 - (before_run + 1));
  EXPECT_EQ(LoadLe32(&h.sink.output[before_run + 1]), want);
}

TEST(FilteredOutputOrder, ProgramSeesRegistersGlobalDataAndUseCount) {
  // Copies what it was given into its block, which passes through as its output.
  Assembler a;
  a.Op(kOpMov, MA(0), R(0)).Op(kOpMov, MA(4), R(5));
  a.Op(kOpMov, MA(8), MA(kFilterGlobalAddress + 0x40));
  a.Op(kOpMov, MA(12), MA(kFilterGlobalAddress + kGlobalUseCount));
  a.Op(kOpMov, MA(16), R(6)).Op(kOpMov, MA(20), MA(kFilterGlobalAddress + kGlobalWrittenLow));
  a.Op(kOpMov, MA(24), R(4)).Op(kOpMov, MA(28), R(3));
  StageHarness h;
  Definition first;
  first.flags = kNumber | kLength | kRegisters | kGlobal;
  first.number = 1;
  first.start = 5;
  first.length = 32;
  first.register_mask = 1;
  first.registers[0] = 0x1234;
  first.global = {0xAA, 0xBB, 0xCC, 0xDD};
  first.code = a.Code();
  ASSERT_TRUE(h.Define(first, true));
  h.Put(Bytes(37, 0));
  h.Flush();
  ASSERT_EQ(h.sink.output.size(), 37u);
  const uint8_t* w = &h.sink.output[5];
  EXPECT_EQ(LoadLe32(w + 0), 0x1234u);
  EXPECT_EQ(LoadLe32(w + 4), 0u);
  EXPECT_EQ(LoadLe32(w + 8), 0xDDCCBBAAu);
  EXPECT_EQ(LoadLe32(w + 12), 0u);
  EXPECT_EQ(LoadLe32(w + 16), 5u);
  EXPECT_EQ(LoadLe32(w + 20), 5u);
  EXPECT_EQ(LoadLe32(w + 24), 32u);
  EXPECT_EQ(LoadLe32(w + 28), kFilterGlobalAddress);

  Definition second;
  second.flags = kLength;
  second.length = 32;
  ASSERT_TRUE(h.Define(second, false));
  h.Put(Bytes(32, 0));
  h.Flush();
  ASSERT_EQ(h.sink.output.size(), 69u);
  w = &h.sink.output[37];
  EXPECT_EQ(LoadLe32(w + 0), 0u);
  EXPECT_EQ(LoadLe32(w + 4), 1u);
  EXPECT_EQ(LoadLe32(w + 12), 1u);
  EXPECT_EQ(LoadLe32(w + 16), 37u);
}

TEST(FilteredOutputOrder, KeptGlobalDataReachesTheNextUseOfTheFilter) {
  Assembler counter;  // counts its uses in kept global data and stamps the count on its block
  counter.Op(kOpInc, MA(kFilterGlobalAddress + 0x40));
  counter.Op(kOpMov, MA(kFilterGlobalAddress + kGlobalKeepSize), I(4));
  counter.Byte(kOpMov, MA(0), MA(kFilterGlobalAddress + 0x40));
  Assembler clobber;  // another filter leaves 0x50 at the same place in memory
  clobber.Op(kOpMov, MA(kFilterGlobalAddress + 0x40), I(0x50));

  StageHarness h;
  auto use = [&](uint32_t number, const Assembler& code, bool is_new) {
    Definition d;
    d.flags = kNumber | kLength;
    d.number = number;
    d.length = 4;
    if (is_new) d.code = code.Code();
    EXPECT_TRUE(h.Define(d, is_new));
    h.Put(Bytes(4, 0));
    h.Flush();
  };
  use(1, counter, true);
  use(2, clobber, true);
  use(1, counter, false);
  use(1, counter, false);
  EXPECT_EQ(h.sink.output, (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}));
}
