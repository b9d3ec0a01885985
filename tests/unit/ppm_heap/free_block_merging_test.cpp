// Merging of free blocks on the slow path: neighbours in memory merge whatever lists they
// were on, the result is cut back into classes the fixed way, nothing that is not a free
// block (the untouched gap, memory past the units area) is ever taken for one, and merges
// come only once per 255 slow allocations.
#include <gtest/gtest.h>

#include "tests/unit/ppm_heap/heap_test_support.h"

using ppmtest::FreshHeap;

TEST(PpmFreeBlockMerging, NeighboursMergeAndAreCutIntoClasses) {
  FreshHeap h;
  uint32_t x = h.a.TakeUnits(128);
  uint32_t y = h.a.TakeUnits(2);
  uint32_t z = h.a.TakeUnits(3);
  ASSERT_EQ(y, x + 128 * 12);
  ASSERT_EQ(z, y + 2 * 12);
  h.ExhaustGap();
  h.a.ReleaseUnits(z, 3);
  h.a.ReleaseUnits(x, 128);
  h.a.ReleaseUnits(y, 2);
  // 4 units: no list, no gap: the merge makes 133 units = 128 (list 37) + 4 (list 3) + 1
  // (list 0), and the 4 serve the request.
  EXPECT_EQ(h.a.TakeUnits(4), x + 128 * 12);
  EXPECT_EQ(h.Head(37), x);
  EXPECT_EQ(h.Head(0), x + 132 * 12);
  EXPECT_EQ(h.Head(1), 0u);
  EXPECT_EQ(h.Head(2), 0u);
  EXPECT_EQ(h.Head(3), 0u);
}

TEST(PpmFreeBlockMerging, BlocksApartStayApart) {
  FreshHeap h;
  uint32_t a = h.a.TakeUnits(1);
  h.a.TakeUnits(1);
  uint32_t c = h.a.TakeUnits(1);
  h.ExhaustGap();
  const uint32_t text_top = h.a.text_limit;
  h.a.ReleaseUnits(a, 1);
  h.a.ReleaseUnits(c, 1);
  // Two single units with a used one between: no 2-unit block appears, so the request
  // borrows from the top of the text area.
  EXPECT_EQ(h.a.TakeUnits(2), text_top - 24);
  // The merge rings the blocks in list order, each in front (a, c), and pushes them back in
  // ring order: c ends up first.
  EXPECT_EQ(h.Head(0), c);
  EXPECT_EQ(h.a.AllocContextUnit(), c);
  EXPECT_EQ(h.a.AllocContextUnit(), a);
}

TEST(PpmFreeBlockMerging, TheGapIsNeverAFreeBlock) {
  FreshHeap h;
  while (h.a.HighEdge() - h.a.LowEdge() > 3 * 12) h.a.TakeUnits(1);
  uint32_t below_gap = h.a.LowEdge() - 12;
  // Leftovers in the gap that happen to look like a free block's header.
  uint8_t* gap = h.a.Heap() + h.a.LowEdge();
  gap[0] = gap[1] = 0xFF;
  gap[2] = 1;
  gap[3] = 0;
  h.a.ReleaseUnits(below_gap, 1);
  const uint32_t text_top = h.a.text_limit;
  EXPECT_EQ(h.a.TakeUnits(4), text_top - 48);
  EXPECT_EQ(h.Head(0), below_gap);
  EXPECT_EQ(h.Head(1), 0u);
}

TEST(PpmFreeBlockMerging, NothingPastTheUnitsAreaLooksFree) {
  for (uint32_t megabytes : {1u, 2u, 3u}) {
    PpmAllocator a;
    ASSERT_TRUE(a.StartAllocator(megabytes));
    const uint8_t* past = a.Heap() + a.HeapSize();
    EXPECT_EQ(past[0], 0);
    EXPECT_EQ(past[1], 0);
  }
  // The topmost unit, freed, sits right below that memory and merges with nothing there.
  FreshHeap h;
  uint32_t top = h.a.AllocContextUnit();
  h.ExhaustGap();
  h.a.ReleaseUnits(top, 1);
  const uint32_t text_top = h.a.text_limit;
  EXPECT_EQ(h.a.TakeUnits(2), text_top - 24);
  EXPECT_EQ(h.Head(0), top);
}

TEST(PpmFreeBlockMerging, OnlyOncePer255SlowAllocations) {
  FreshHeap h;
  uint32_t a = h.a.TakeUnits(1);
  uint32_t b = h.a.TakeUnits(1);
  h.ExhaustGap();
  uint32_t text_top = h.a.text_limit;
  EXPECT_EQ(h.a.TakeUnits(1), text_top - 12);  // first slow call merges (nothing to merge)
  h.a.ReleaseUnits(a, 1);
  h.a.ReleaseUnits(b, 1);
  // Until the countdown runs out, 2 units come from the text area though a and b are
  // neighbours; list 0 is left alone (a 2-unit request never splits smaller blocks).
  for (int i = 0; i < 254; i++) {
    text_top = h.a.text_limit;
    ASSERT_EQ(h.a.TakeUnits(2), text_top - 24) << i;
  }
  EXPECT_EQ(h.Head(0), b);
  EXPECT_EQ(h.a.TakeUnits(2), a);  // the 256th slow call merges again
  EXPECT_TRUE(h.AllListsEmpty());
}

TEST(PpmFreeBlockMerging, LargerFreeBlockIsSplitForASmallRequest) {
  FreshHeap h;
  uint32_t big = h.a.TakeUnits(128);
  h.ExhaustGap();
  h.a.ReleaseUnits(big, 128);
  // 1 unit from a 128-unit block: 124 units go to list 36, the remaining 3 to list 2.
  EXPECT_EQ(h.a.AllocContextUnit(), big);
  EXPECT_EQ(h.Head(36), big + 12);
  EXPECT_EQ(h.Head(2), big + 125 * 12);
}
