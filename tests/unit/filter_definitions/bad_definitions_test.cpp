// Damaged and hostile definitions: bad filter numbers, code and global-data lengths, input
// ending inside a definition, block lengths beyond memory or the window, and floods of
// definitions. Each either fails cleanly (queuing nothing) or runs inside its bounds.
#include <gtest/gtest.h>

#include <vector>

#include "tests/unit/filter_definitions/filter_stage_harness.h"

using namespace filtertest;
using Bytes = std::vector<uint8_t>;

namespace {

// Definition bytes from memory; -1 once they run out.
class VectorSource : public FilterByteSource {
 public:
  explicit VectorSource(Bytes bytes) : bytes_(std::move(bytes)) {}
  int NextDefinitionByte(bool) override { return pos_ < bytes_.size() ? bytes_[pos_++] : -1; }
  size_t Consumed() const { return pos_; }

 private:
  Bytes bytes_;
  size_t pos_ = 0;
};

Definition NewE8(uint32_t number = 1) {
  Definition d;
  d.flags = kNumber | kLength;
  d.number = number;
  d.length = 8;
  d.code = ForgeStandardCode(kE8Length, kE8Crc);
  return d;
}

// Appends the raw definition data bits of a number, for lengths no real code reaches.
Bytes DataWithCodeLength(uint32_t code_length, size_t code_bytes) {
  Bits b;
  b.Number(1);  // filter 0
  b.Number(0);  // start
  b.Number(8);  // length
  b.Number(code_length);
  for (size_t i = 0; i < code_bytes; i++) b.Byte(0);
  return b.bytes();
}

}  // namespace

TEST(BadDefinitions, RejectedDefinitionsQueueNothing) {
  struct Case {
    const char* what;
    uint8_t flags;
    Bytes data;
  };
  Definition e8 = NewE8();
  Definition far_number = e8;
  far_number.number = 3;  // filter 2 while none is stored
  Definition huge_global = e8;
  huge_global.flags |= kGlobal;
  huge_global.global.assign(0x10000, 0x11);
  const Case cases[] = {
      {"number beyond the stored filters", far_number.flags, far_number.Data(true)},
      {"code length 0", uint8_t(kNumber | kLength), DataWithCodeLength(0, 0)},
      {"code length 0x10000", uint8_t(kNumber | kLength), DataWithCodeLength(0x10000, 16)},
      {"global data of 0x10000 bytes", huge_global.flags, huge_global.Data(true)},
      {"no data at all, filter 0 implied", 0, Bytes{}},
  };
  for (const Case& c : cases) {
    StageHarness h;
    if (c.data.empty()) {
      // Without a number the last filter (0) is meant, which is new and needs code.
      EXPECT_FALSE(h.stage.AddFilter(c.flags, nullptr, 0, h.out)) << c.what;
    } else {
      EXPECT_FALSE(h.stage.AddFilter(c.flags, c.data.data(), uint32_t(c.data.size()), h.out)) << c.what;
    }
    Bytes block = {0xE8, 0, 1, 0, 0, 0x90, 0x90, 0x90};
    h.Put(block);
    h.Flush();
    EXPECT_EQ(h.sink.output, block) << c.what;
  }
}

TEST(BadDefinitions, LongestCodeAndGlobalDataAreAcceptedAndRunInBounds) {
  StageHarness h;
  // Code length 0xFFFF with only 16 code bytes present: the rest reads as zeros.
  Bytes data = DataWithCodeLength(0xFFFF, 16);
  EXPECT_TRUE(h.stage.AddFilter(kNumber | kLength, data.data(), uint32_t(data.size()), h.out));
  Definition global = NewE8(2);
  global.flags |= kGlobal;
  global.global.assign(0xFFFF, 0x22);
  EXPECT_TRUE(h.Define(global, true));
  h.Put(Bytes(8, 0x90));
  h.Flush();
  EXPECT_EQ(h.sink.output.size(), 8u);
}

TEST(BadDefinitions, BlockLengthBeyondMemoryLosesDataButStaysInBounds) {
  StageHarness h;
  Definition d = NewE8();
  d.length = 0x50000;
  ASSERT_TRUE(h.Define(d, true));
  h.Put(Bytes(0x60000, 0x90));
  h.Flush();
  // Only 0x40000 bytes fit into memory; the output length read back is 0x50000 masked to
  // 0x10000. What follows the range is written plain.
  EXPECT_EQ(h.sink.output.size(), 0x20000u);
  EXPECT_EQ(h.out.flushed_pos, h.out.write_pos);
}

TEST(BadDefinitions, RangeThatNeverCompletesHoldsBackTheRestOfTheEntry) {
  StageHarness h;
  h.Put(Bytes(100, 'a'));
  Definition d = NewE8();
  d.length = 0x7FFFFFFF;
  ASSERT_TRUE(h.Define(d, true));
  for (int i = 0; i < 3; i++) {
    h.Put(Bytes(0x1000, 'b'));
    h.Flush();
  }
  EXPECT_EQ(h.sink.output, Bytes(100, 'a'));
  EXPECT_EQ(h.out.flushed_pos, 100u);
}

TEST(BadDefinitions, FloodsOfRunsAndFiltersAreCapped) {
  StageHarness h;
  ASSERT_TRUE(h.Define(NewE8(), true));
  Definition again;
  again.flags = kLength;
  again.start = 0x100000;  // never reached in this test
  again.length = 8;
  for (uint32_t i = 1; i < FilterStage::kMaxPendingRuns; i++) ASSERT_TRUE(h.Define(again, false)) << i;
  EXPECT_FALSE(h.Define(again, false));

  // Stored filters: each run is written right away, so only the stored count grows.
  StageHarness g;
  Definition d = NewE8();
  d.length = 1;
  for (uint32_t i = 0; i < FilterStage::kMaxStoredFilters; i++) {
    d.number = i + 1;
    ASSERT_TRUE(g.Define(d, true)) << i;
    g.Put({0x90});
    g.Flush();
  }
  d.number = FilterStage::kMaxStoredFilters + 1;
  EXPECT_FALSE(g.Define(d, true));
  EXPECT_EQ(g.sink.output.size(), FilterStage::kMaxStoredFilters);
}

TEST(BadDefinitions, InstructionsOfAllStoredFiltersAreCappedInTotal) {
  // 32768 zero code bytes (past the data they read as zeros) decode to 12484 instructions;
  // 83 such filters fit under the cap, the 84th does not.
  StageHarness h;
  uint32_t accepted = 0;
  for (uint32_t number = 1; number <= 90; number++) {
    Bits b;
    b.Number(number);
    b.Number(0x100000);  // start: never reached
    b.Number(8);
    b.Number(32768);
    if (!h.stage.AddFilter(kNumber | kLength, b.bytes().data(), uint32_t(b.bytes().size()), h.out)) break;
    accepted++;
  }
  EXPECT_EQ(accepted, 83u);
  h.stage.ClearFilters();  // clearing frees the budget again
  Bits b;
  b.Number(1);
  b.Number(0);
  b.Number(8);
  b.Number(32768);
  EXPECT_TRUE(h.stage.AddFilter(kNumber | kLength, b.bytes().data(), uint32_t(b.bytes().size()), h.out));
}

TEST(BadDefinitions, DefinitionLengthCodesAndTruncation) {
  struct Case {
    Bytes bytes;
    bool ok;
    size_t consumed;
  };
  Definition d = NewE8();
  Bytes data = d.Data(true);  // 53 code bytes and a few more: length code 7 (16-bit length)
  ASSERT_LE(data.size(), 262u);  // also fits the one-byte form
  Bytes sixteen = {uint8_t(d.flags | 7), uint8_t(data.size() >> 8), uint8_t(data.size())};
  sixteen.insert(sixteen.end(), data.begin(), data.end());
  Bytes eight = {uint8_t(d.flags | 6), uint8_t(data.size() - 7)};
  eight.insert(eight.end(), data.begin(), data.end());
  Bytes truncated(sixteen.begin(), sixteen.end() - 1);
  const Case cases[] = {
      {sixteen, true, sixteen.size()},
      {eight, true, eight.size()},
      {truncated, false, truncated.size()},
      {Bytes{}, false, 0},
      {Bytes{uint8_t(d.flags | 7), 0x00}, false, 2},
  };
  for (const Case& c : cases) {
    StageHarness h;
    VectorSource source(c.bytes);
    EXPECT_EQ(h.stage.ReadDefinition(source, h.out), c.ok) << c.bytes.size();
    EXPECT_EQ(source.Consumed(), c.consumed) << c.bytes.size();
  }
}
