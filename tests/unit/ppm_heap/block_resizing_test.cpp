// Growing and shrinking state arrays: blocks change class only across a class boundary,
// keep their content when they move, and free what they leave behind on the right list.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/unit/ppm_heap/heap_test_support.h"

using ppmtest::FreshHeap;

TEST(PpmBlockResizing, ReleasedBlockGoesToItsClass) {
  FreshHeap h;
  uint32_t b = h.a.TakeUnits(5);
  uint32_t c = h.a.TakeUnits(6);
  h.a.ReleaseUnits(b, 5);
  EXPECT_EQ(h.Head(4), b);
  // The list is last in, first out, and serves any request of its class.
  h.a.ReleaseUnits(c, 6);
  EXPECT_EQ(h.Head(4), c);
  EXPECT_EQ(h.a.TakeUnits(5), c);
  EXPECT_EQ(h.a.TakeUnits(5), b);
  EXPECT_EQ(h.Head(4), 0u);
}

TEST(PpmBlockResizing, GrowWithinTheClassKeepsTheBlock) {
  FreshHeap h;
  uint32_t b = h.a.TakeUnits(4);  // class 3 (4 units); 5 needs class 4
  uint32_t five = h.a.TakeUnits(5);
  EXPECT_EQ(h.a.GrowBlock(five, 5), five);  // 6 units fit the 6-unit class
  uint32_t grown = h.a.GrowBlock(b, 4);
  EXPECT_NE(grown, b);
  EXPECT_EQ(h.Head(3), b);
}

TEST(PpmBlockResizing, GrowCopiesTheContent) {
  FreshHeap h;
  uint32_t b = h.a.TakeUnits(2);
  for (int i = 0; i < 24; i++) h.a.Heap()[b + i] = uint8_t(i + 1);
  uint32_t grown = h.a.GrowBlock(b, 2);
  ASSERT_NE(grown, 0u);
  for (int i = 0; i < 24; i++) EXPECT_EQ(h.a.Heap()[grown + i], i + 1);
  EXPECT_EQ(h.Head(1), b);
}

TEST(PpmBlockResizing, ShrinkSplitsOffTheTail) {
  FreshHeap h;
  // 7 units live in an 8-unit block (class 5); 5 units need class 4 (6 units), whose list
  // is empty: the block stays and its last 2 units go to list 1.
  uint32_t b = h.a.TakeUnits(7);
  EXPECT_EQ(h.a.ShrinkBlock(b, 7, 5), b);
  EXPECT_EQ(h.Head(1), b + 6 * 12);
  EXPECT_EQ(h.Head(4), 0u);
}

TEST(PpmBlockResizing, ShrinkIntoAFreeBlockOfTheSmallerClass) {
  FreshHeap h;
  uint32_t small = h.a.TakeUnits(6);
  uint32_t b = h.a.TakeUnits(8);
  h.a.ReleaseUnits(small, 6);
  for (int i = 0; i < 72; i++) h.a.Heap()[b + i] = uint8_t(100 + i);
  EXPECT_EQ(h.a.ShrinkBlock(b, 8, 6), small);
  for (int i = 0; i < 72; i++) EXPECT_EQ(h.a.Heap()[small + i], 100 + i);
  EXPECT_EQ(h.Head(5), b);
  EXPECT_EQ(h.Head(4), 0u);
}

TEST(PpmBlockResizing, ShrinkWithinTheClassKeepsTheBlock) {
  FreshHeap h;
  uint32_t b = h.a.TakeUnits(12);
  EXPECT_EQ(h.a.ShrinkBlock(b, 12, 11), b);
  EXPECT_TRUE(h.AllListsEmpty());
}

TEST(PpmBlockResizing, ShrinkLeavingARemainderWithoutItsOwnClass) {
  FreshHeap h;
  // 128 -> 100 units: the 28 units left over are exactly class 12.
  uint32_t b = h.a.TakeUnits(128);
  EXPECT_EQ(h.a.ShrinkBlock(b, 128, 100), b);
  EXPECT_EQ(h.Head(12), b + 100 * 12);
  // 24 -> 15 units: 9 left over, no class of 9: 8 units on list 5, then 1 on list 0.
  uint32_t c = h.a.TakeUnits(24);
  EXPECT_EQ(h.a.ShrinkBlock(c, 24, 15), c);
  EXPECT_EQ(h.Head(5), c + 15 * 12);
  EXPECT_EQ(h.Head(0), c + 23 * 12);
}

TEST(PpmBlockResizing, NoBlockBeyond128Units) {
  FreshHeap h;
  uint32_t b = h.a.TakeUnits(128);
  EXPECT_EQ(h.a.GrowBlock(b, 128), 0u);
}
