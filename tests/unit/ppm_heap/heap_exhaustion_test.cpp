// Running out of heap: after the gap and the lists, units come from the top of the text
// area while they stay above the text, then allocations fail (the model restarts on that),
// and a reset gives back the whole heap.
#include <gtest/gtest.h>

#include "tests/unit/ppm_heap/heap_test_support.h"

using ppmtest::FreshHeap;

TEST(PpmHeapExhaustion, TextAreaIsTheLastResort) {
  FreshHeap h;
  h.ExhaustGap();
  h.a.text_ptr = 131128 - 100;  // the model has written most of the text area
  // 100 bytes above the text: 128-unit blocks no longer fit, 8 units (96 bytes) would leave
  // 4 bytes, 1 unit fits eight times (a block may not reach the text itself).
  EXPECT_EQ(h.a.TakeUnits(128), 0u);
  EXPECT_EQ(h.a.TakeUnits(8), 131128u - 96);
  EXPECT_EQ(h.a.text_limit, 131128u - 96);
  EXPECT_EQ(h.a.TakeUnits(1), 0u);  // 4 bytes left: not more than a unit
  EXPECT_EQ(h.a.AllocContextUnit(), 0u);
  EXPECT_TRUE(h.AllListsEmpty());
}

TEST(PpmHeapExhaustion, ExhaustedHeapFailsEveryKindOfAllocation) {
  FreshHeap h;
  h.ExhaustGap();
  h.a.text_ptr = h.a.text_limit;
  EXPECT_EQ(h.a.AllocContextUnit(), 0u);
  EXPECT_EQ(h.a.TakeUnits(1), 0u);
  uint32_t top = h.a.HighEdge();
  EXPECT_EQ(h.a.GrowBlock(top, 2), 0u);  // 2 -> 3 units needs a new block: none
}

TEST(PpmHeapExhaustion, ResetGivesBackTheWholeHeap) {
  FreshHeap h;
  uint32_t first = h.a.TakeUnits(3);
  h.ExhaustGap();
  h.a.text_ptr = 5000;
  h.a.ReleaseUnits(first, 3);
  h.a.TakeUnits(128);  // from the text area
  h.a.ResetAllocator();
  EXPECT_EQ(h.a.text_ptr, 0u);
  EXPECT_EQ(h.a.text_limit, 131128u);
  EXPECT_EQ(h.a.LowEdge(), 131128u);
  EXPECT_EQ(h.a.HighEdge(), 1u << 20);
  EXPECT_TRUE(h.AllListsEmpty());
  EXPECT_EQ(h.a.TakeUnits(3), 131128u);
  // The merge countdown starts again too: the first slow call merges.
  h.ExhaustGap();
  uint32_t x = h.a.LowEdge() - 12, y = x - 12;
  h.a.ReleaseUnits(x, 1);
  h.a.ReleaseUnits(y, 1);
  EXPECT_EQ(h.a.TakeUnits(2), y);
}
