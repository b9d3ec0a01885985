// The heap's partition into text and units, and its lifetime: the same size asked again
// must keep the heap (a model continues on it), another size replaces it.
#include <gtest/gtest.h>

#include "unpack/ppm_sub_allocator.h"

TEST(PpmHeapPartition, OneMegabyte) {
  PpmAllocator a;
  ASSERT_TRUE(a.StartAllocator(1));
  a.ResetAllocator();
  EXPECT_EQ(a.HeapSize(), 1u << 20);
  // 1048576 = 87381 units + 4 bytes: the last whole unit starts at 87380 * 12.
  EXPECT_EQ(a.HeapEnd(), 87381u * 12);
  EXPECT_EQ(a.text_ptr, 0u);
  EXPECT_EQ(a.text_limit, 131128u);
  EXPECT_EQ(a.LowEdge(), 131128u);
  EXPECT_EQ(a.HighEdge() - a.LowEdge(), 917448u);
  EXPECT_EQ(a.HighEdge(), 1u << 20);
  for (uint32_t i = 0; i < kPpmIndexCount; i++) EXPECT_EQ(a.FreeListHead(i), 0u);
}

TEST(PpmHeapPartition, LargestHeap) {
  PpmAllocator a;
  ASSERT_TRUE(a.StartAllocator(kPpmMaxHeapMegabytes));
  a.ResetAllocator();
  const uint32_t size = 256u << 20;
  EXPECT_EQ(a.HeapSize(), size);
  EXPECT_EQ(a.HighEdge() - a.LowEdge(), 84u * (size / 8 / 12));
  EXPECT_EQ(a.LowEdge(), size - 84u * (size / 8 / 12));
  EXPECT_EQ(a.HeapEnd(), size / 12 * 12);
}

TEST(PpmHeapPartition, SameSizeKeepsTheHeap) {
  PpmAllocator a;
  ASSERT_TRUE(a.StartAllocator(2));
  uint8_t* heap = a.Heap();
  heap[12345] = 0x5A;
  ASSERT_TRUE(a.StartAllocator(2));
  EXPECT_EQ(a.Heap(), heap);
  EXPECT_EQ(a.Heap()[12345], 0x5A);
  ASSERT_TRUE(a.StartAllocator(3));
  EXPECT_EQ(a.HeapSize(), 3u << 20);
  a.StopAllocator();
  EXPECT_EQ(a.HeapSize(), 0u);
  EXPECT_EQ(a.Heap(), nullptr);
  a.StopAllocator();  // twice is harmless
}

TEST(PpmHeapPartition, ContextsFromTheTopAndBlocksFromTheBottom) {
  PpmAllocator a;
  ASSERT_TRUE(a.StartAllocator(1));
  a.ResetAllocator();
  EXPECT_EQ(a.AllocContextUnit(), (1u << 20) - 12);
  EXPECT_EQ(a.AllocContextUnit(), (1u << 20) - 24);
  EXPECT_EQ(a.TakeUnits(128), 131128u);
  EXPECT_EQ(a.TakeUnits(5), 131128u + 128 * 12);
  // A 5-unit request takes the 6-unit class.
  EXPECT_EQ(a.LowEdge(), 131128u + 134 * 12);
}

TEST(PpmHeapPartition, SizesOutsideTheRangeAreRefused) {
  PpmAllocator a;
  ASSERT_TRUE(a.StartAllocator(1));
  const uint8_t* heap = a.Heap();
  // 4096 MB would wrap the 32-bit size to 0; 257 MB is more than any header can ask for.
  for (uint32_t megabytes : {0u, 257u, 4096u, 4097u}) {
    EXPECT_FALSE(a.StartAllocator(megabytes)) << megabytes;
    EXPECT_EQ(a.Heap(), heap);
    EXPECT_EQ(a.HeapSize(), 1u << 20);
  }
}
