// PPM block headers: which bytes a header takes, the order and heap size it selects, the
// escape character it may replace, continuation of the old model, and order 1 switching
// the model off. A header's fields are untrusted but every value is a valid setting.
#include <gtest/gtest.h>

#include "tests/unit/ppm_model/ppm_test_input.h"
#include "unpack/ppm_model.h"

using ppmtest::MemoryInput;

namespace {

// flags, then what the flags announce, four code bytes, and a marker byte after the header.
constexpr uint8_t kMarker = 0xC3;

struct HeaderRun {
  PpmModel model;
  int escape = 2;
  bool Read(MemoryInput& in) { return model.InitFromStream(in.reader, escape); }
};

}  // namespace

TEST(PpmBlockHeader, NewModelWithOrderAndHeapSize) {
  struct Case { uint8_t flags, megabyte_code; int order; uint32_t megabytes; };
  const Case cases[] = {
      {0xA5, 0x0F, 6, 16},   // order code 5, 16 MB
      {0xA1, 0x00, 2, 1},    // smallest order and heap
      {0xAF, 0x01, 16, 2},   // last order of the linear range
      {0xB0, 0x02, 19, 3},   // codes from 16 step by 3
      {0xB1, 0x00, 22, 1},
      {0xBF, 0x00, 64, 1},   // highest order
  };
  for (const Case& c : cases) {
    MemoryInput in({c.flags, c.megabyte_code, 0, 0, 0, 0, kMarker});
    HeaderRun run;
    EXPECT_TRUE(run.Read(in)) << int(c.flags);
    EXPECT_EQ(run.model.Order(), c.order) << int(c.flags);
    EXPECT_EQ(run.model.Heap().HeapSize(), c.megabytes << 20) << int(c.flags);
    EXPECT_EQ(run.escape, 2);
    EXPECT_EQ(in.reader.NextInputByte(), kMarker);
  }
}

TEST(PpmBlockHeader, LargestHeap) {
  MemoryInput in({0xA3, 0xFF, 0, 0, 0, 0, kMarker});
  HeaderRun run;
  EXPECT_TRUE(run.Read(in));
  EXPECT_EQ(run.model.Heap().HeapSize(), 256u << 20);
}

TEST(PpmBlockHeader, OrderOneFreesTheHeapAndFails) {
  HeaderRun run;
  MemoryInput start({0xA5, 0x00, 0, 0, 0, 0});
  ASSERT_TRUE(run.Read(start));
  MemoryInput off({0xA0, 0x00, 0, 0, 0, 0, kMarker});
  EXPECT_FALSE(run.Read(off));
  EXPECT_EQ(run.model.Heap().HeapSize(), 0u);
  EXPECT_EQ(off.reader.NextInputByte(), kMarker);
  EXPECT_EQ(run.model.DecodePpmByte(), -1);
}

TEST(PpmBlockHeader, ContinuationWithoutAModelReadsOnlyTheFlags) {
  for (uint8_t flags : {uint8_t(0x80), uint8_t(0xC0), uint8_t(0x85)}) {
    HeaderRun run;
    MemoryInput in({flags, kMarker});
    EXPECT_FALSE(run.Read(in));
    EXPECT_EQ(in.reader.NextInputByte(), kMarker);
    EXPECT_EQ(run.escape, 2);
  }
  // After the model was switched off, the same.
  HeaderRun run;
  MemoryInput start({0xA5, 0x00, 0, 0, 0, 0, 0xA0, 0x00, 0, 0, 0, 0, 0x80, kMarker});
  ASSERT_TRUE(run.Read(start));
  ASSERT_FALSE(run.Read(start));
  EXPECT_FALSE(run.Read(start));
  EXPECT_EQ(start.reader.NextInputByte(), kMarker);
}

TEST(PpmBlockHeader, NewEscapeCharacter) {
  HeaderRun run;
  // New model and escape: flags, heap size, escape, code.
  MemoryInput in({0xE5, 0x00, 0x7E, 0, 0, 0, 0, 0xC0, 0x41, 0, 0, 0, 0, kMarker});
  ASSERT_TRUE(run.Read(in));
  EXPECT_EQ(run.escape, 0x7E);
  // A continuation may replace it too; the model and its heap carry on.
  const uint8_t* heap = run.model.Heap().Heap();
  ASSERT_TRUE(run.Read(in));
  EXPECT_EQ(run.escape, 0x41);
  EXPECT_EQ(run.model.Heap().Heap(), heap);
  EXPECT_EQ(run.model.Order(), 6);
  EXPECT_EQ(in.reader.NextInputByte(), kMarker);
}

TEST(PpmBlockHeader, SameHeapSizeKeepsTheHeap) {
  HeaderRun run;
  MemoryInput in({0xA5, 0x03, 0, 0, 0, 0, 0xAB, 0x03, 0, 0, 0, 0});
  ASSERT_TRUE(run.Read(in));
  const uint8_t* heap = run.model.Heap().Heap();
  ASSERT_TRUE(run.Read(in));
  EXPECT_EQ(run.model.Heap().Heap(), heap);
  EXPECT_EQ(run.model.Order(), 12);
  EXPECT_EQ(run.model.Heap().HeapSize(), 4u << 20);
}
