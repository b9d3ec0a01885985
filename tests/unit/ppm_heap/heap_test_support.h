// A fresh 1 MB PPM heap, and a way to use up the gap between the units area's two edges so
// that the next allocation takes the slow path.
#pragma once
#include <gtest/gtest.h>

#include "unpack/ppm_sub_allocator.h"

namespace ppmtest {

struct FreshHeap {
  PpmAllocator a;
  FreshHeap() {
    EXPECT_TRUE(a.StartAllocator(1));
    a.ResetAllocator();
  }
  uint32_t Head(uint32_t index) const { return a.FreeListHead(index); }
  // Takes blocks from the gap until it is empty (no list holds anything meanwhile).
  void ExhaustGap() {
    while (a.HighEdge() - a.LowEdge() >= kPpmMaxBlockUnits * kPpmUnitSize) a.TakeUnits(kPpmMaxBlockUnits);
    while (a.LowEdge() != a.HighEdge()) a.TakeUnits(1);
  }
  bool AllListsEmpty() const {
    for (uint32_t i = 0; i < kPpmIndexCount; i++) {
      if (a.FreeListHead(i) != 0) return false;
    }
    return true;
  }
};

}  // namespace ppmtest
