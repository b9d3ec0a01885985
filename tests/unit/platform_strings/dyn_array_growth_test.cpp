// DynArray growth rule and its fatal paths: impossible sizes end the process with the
// out-of-memory code instead of overflowing.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/dyn_array.h"

namespace {

// After a Grow, capacity is at least old + old/4 + 32. From 0 that gives 32. From 100 it gives 100
// + 25 + 32 = 157. A larger request wins outright, so Grow(1000) from empty gets exactly 1000.
TEST(DynArrayGrowth, FollowsOldPlusQuarterPlus32) {
  DynArray<uint8_t> a;
  a.Grow(1);
  EXPECT_EQ(a.Capacity, 32);
  // The count constructor sets Count and Capacity to exactly 100.
  DynArray<uint8_t> b(100);
  EXPECT_EQ(b.Count, 100);
  EXPECT_EQ(b.Capacity, 100);
  b.Grow(1);
  EXPECT_EQ(b.Capacity, 157);
  DynArray<uint16_t> c;
  c.Grow(1000);
  EXPECT_EQ(c.Capacity, 1000);
  EXPECT_EQ(c.Count, 1000);
}

// Resizing down changes only Count, and the block and its capacity stay.
TEST(DynArrayGrowth, ShrinkingKeepsTheBlock) {
  DynArray<uint8_t> a;
  a.Resize(50);
  uint8_t* block = a.Items;
  a.Resize(10);
  EXPECT_EQ(a.Count, 10);
  EXPECT_EQ(a.Capacity, 50);
  EXPECT_EQ(a.Items, block);
}

TEST(DynArrayGrowth, PushAssignAndResetKeepContents) {
  DynArray<uint8_t> bytes;
  for (int i = 0; i < 300; i++) bytes.Push(static_cast<uint8_t>(i));
  ASSERT_EQ(bytes.Count, 300);
  for (int i = 0; i < 300; i++) ASSERT_EQ(bytes[i], static_cast<uint8_t>(i));
  DynArray<uint16_t> text;
  // The range over u"hello" includes its terminator, so 6 units are pushed.
  for (char16_t c : u"hello") text.Push(c);
  DynArray<uint16_t> copy;
  copy.Assign(text);
  EXPECT_EQ(copy.Count, 6);
  EXPECT_EQ(copy[4], u'o');
  // Reset frees the block and zeroes all three fields.
  copy.Reset();
  EXPECT_EQ(copy.Items, nullptr);
  EXPECT_EQ(copy.Count, 0);
  EXPECT_EQ(copy.Capacity, 0);
}

// 16 + INT32_MAX - 8 passes INT32_MAX, and the process exits with code 8 instead of wrapping.
TEST(DynArrayGrowthDeathTest, CountOverflowIsOutOfMemory) {
  EXPECT_EXIT(
      {
        DynArray<uint8_t> a;
        a.Grow(16);
        a.Grow(INT32_MAX - 8);  // Count would pass INT32_MAX
      },
      ::testing::ExitedWithCode(8), "");
}

TEST(DynArrayGrowthDeathTest, ByteSizeBeyondTheLimitIsOutOfMemory) {
  struct Megabyte {
    char bytes[1 << 20];
  };
  // 4096 one-megabyte elements would be 4 GB: refused before any allocation.
  EXPECT_EXIT(
      {
        DynArray<Megabyte> a;
        a.Grow(4096);
      },
      ::testing::ExitedWithCode(8), "");
}

// A negative growth also ends the process with code 8.
TEST(DynArrayGrowthDeathTest, NegativeGrowthIsRefused) {
  EXPECT_EXIT(
      {
        DynArray<uint32_t> a;
        a.Grow(-5);
      },
      ::testing::ExitedWithCode(8), "");
}

}  // namespace
