// Heap partition, block sizes, free-list policy and merging of the PPM encoder's heap
// (see ppm_encoder_heap.h). Every rule here decides when the model restarts.
#include "pack/ppm_encoder_heap.h"

namespace ppmenc {
namespace {

// The merge ring's sentinel header lives in the bytes below the heap proper, so ring
// links are ordinary references; offset 0 stays null.
constexpr Ref kSentinel = 8;
constexpr Ref kHeapBase = 24;
// Zero bytes behind the heap: the merge reads the stamp of the block after the last one.
constexpr uint32_t kTailSlack = 24;
constexpr uint16_t kFreeStamp = 0xFFFF;

}  // namespace

// Example: 1 MB is 1048576 bytes, rounded down to 87381 units (1048572 bytes) plus one extra unit.
// heap_end is the start of that zeroed extra unit, and zeroing the bytes below kHeapBase keeps
// offset 0 null and the sentinel blank.
void Heap::Start(uint32_t megabytes) {
  const uint32_t size = megabytes << 20;
  if (size == heap_size_) return;
  const uint32_t allocation = size / kUnitSize * kUnitSize + kUnitSize;
  bytes_.reset(new uint8_t[kHeapBase + allocation + kTailSlack]);
  std::memset(bytes_.get(), 0, kHeapBase);
  std::memset(bytes_.get() + kHeapBase + allocation - kUnitSize, 0, kUnitSize + kTailSlack);
  heap_start_ = kHeapBase;
  heap_end = heap_start_ + allocation - kUnitSize;
  heap_size_ = size;
}

void Heap::Reset() {
  for (Ref& head : free_lists_) head = 0;
  text_ptr = heap_start_;
  // 84 * (size / 96) is about 7/8 of the heap in whole units. For 1 MB that is 917448 bytes of
  // units, above a 131128-byte text area at the bottom.
  const uint32_t units_part = 84 * (heap_size_ / 8 / 12);
  const uint32_t text_part = heap_size_ - units_part;
  units_base_ = low_edge_ = text_limit = heap_start_ + text_part;
  high_edge_ = low_edge_ + units_part;
  int i = 0;
  uint32_t units = 1;
  // The list sizes are 1..4 units, then 6..12 by 2, 15..24 by 3 and 28..128 by 4, so list 37 holds
  // exactly 128 units.
  for (; i < 4; ++i, units += 1) index_to_units_[i] = static_cast<uint8_t>(units);
  for (units += 1; i < 8; ++i, units += 2) index_to_units_[i] = static_cast<uint8_t>(units);
  for (units += 1; i < 12; ++i, units += 3) index_to_units_[i] = static_cast<uint8_t>(units);
  for (units += 1; i < kFreeListCount; ++i, units += 4) index_to_units_[i] = static_cast<uint8_t>(units);
  // Each count n maps to the smallest list that fits it: 5 units go to list 4 (6 units), and 13
  // units go to list 8 (15 units).
  for (uint32_t n = 1, k = 0; n <= 128; ++n) {
    if (index_to_units_[k] < n) ++k;
    units_to_index_[n - 1] = static_cast<uint8_t>(k);
  }
  glue_countdown_ = 0;
}

void Heap::PushFree(Ref block, int index) {
  SetU32(block, free_lists_[index]);
  free_lists_[index] = block;
}

Ref Heap::PopFree(int index) {
  const Ref block = free_lists_[index];
  free_lists_[index] = U32(block);
  return block;
}

// Context units come down from high_edge_ while TakeUnits carves upward from low_edge_. When the
// two edges meet, only the free lists and the slow path remain.
Ref Heap::AllocContextUnit() {
  if (high_edge_ != low_edge_) return high_edge_ -= kUnitSize;
  if (free_lists_[0] != 0) return PopFree(0);
  return TakeUnitsSlow(0);
}

Ref Heap::TakeUnits(uint32_t units) {
  const int index = units_to_index_[units - 1];
  if (free_lists_[index] != 0) return PopFree(index);
  const Ref block = low_edge_;
  low_edge_ += index_to_units_[index] * kUnitSize;
  if (low_edge_ <= high_edge_) return block;
  low_edge_ = block;
  return TakeUnitsSlow(index);
}

Ref Heap::TakeUnitsSlow(int index) {
  // The countdown drops only when neither a merge nor a larger list helped. So after one merge,
  // another comes only after 255 such fallbacks.
  if (glue_countdown_ == 0) {
    glue_countdown_ = 255;
    MergeFreeBlocks();
    if (free_lists_[index] != 0) return PopFree(index);
  }
  for (int i = index + 1; i < kFreeListCount; ++i) {
    if (free_lists_[i] == 0) continue;
    const Ref block = PopFree(i);
    SplitFreeBlock(block, i, index);
    return block;
  }
  --glue_countdown_;
  const uint32_t size = index_to_units_[index] * kUnitSize;
  // The last resort takes units off the top of the text area, lowering both text_limit and
  // units_base_. A return of 0 makes the model's callers restart it.
  if (text_limit - text_ptr > size) {
    text_limit -= size;
    units_base_ -= size;
    return units_base_;
  }
  return 0;
}

void Heap::SplitFreeBlock(Ref block, int old_index, int new_index) {
  // A remainder that fits no list is split into the largest smaller list plus a tail under four
  // units, which lists 0..3 fit exactly. For example, 28 units cut to 8 leave 20, pushed as 18 and
  // 2.
  uint32_t diff = index_to_units_[old_index] - index_to_units_[new_index];
  Ref p = block + index_to_units_[new_index] * kUnitSize;
  int i = units_to_index_[diff - 1];
  if (index_to_units_[i] != diff) {
    --i;
    PushFree(p, i);
    p += index_to_units_[i] * kUnitSize;
    diff -= index_to_units_[i];
  }
  PushFree(p, units_to_index_[diff - 1]);
}

Ref Heap::GrowBlock(Ref block, uint32_t units) {
  // A block of units full units needs to move only when units + 1 falls in a larger list. With 5
  // units in a 6-unit block it stays; with 4 units it moves to a new 6-unit block and the old one
  // is freed.
  const int i0 = units_to_index_[units - 1];
  const int i1 = units_to_index_[units];
  if (i0 == i1) return block;
  const Ref grown = TakeUnits(units + 1);
  if (grown == 0) return 0;
  std::memmove(At(grown), At(block), units * kUnitSize);
  PushFree(block, i0);
  return grown;
}

Ref Heap::ShrinkBlock(Ref block, uint32_t old_units, uint32_t new_units) {
  const int i0 = units_to_index_[old_units - 1];
  const int i1 = units_to_index_[new_units - 1];
  if (i0 == i1) return block;
  if (free_lists_[i1] != 0) {
    const Ref moved = PopFree(i1);
    std::memmove(At(moved), At(block), new_units * kUnitSize);
    PushFree(block, i0);
    return moved;
  }
  SplitFreeBlock(block, i0, i1);
  return block;
}

void Heap::MergeFreeBlocks() {
  // Ring header of a free block: stamp, unit count, next, previous.
  auto count = [this](Ref b) -> uint32_t { return U16(b + 2); };
  auto next = [this](Ref b) -> Ref { return U32(b + 4); };
  auto prev = [this](Ref b) -> Ref { return U32(b + 8); };
  auto unlink = [&](Ref b) {
    SetU32(prev(b) + 4, next(b));
    SetU32(next(b) + 8, prev(b));
  };
  if (low_edge_ != high_edge_) SetByte(low_edge_, 0);
  SetU32(kSentinel + 4, kSentinel);
  SetU32(kSentinel + 8, kSentinel);
  for (int i = 0; i < kFreeListCount; ++i) {
    while (free_lists_[i] != 0) {
      const Ref b = PopFree(i);
      const Ref after = next(kSentinel);
      SetU32(b + 4, after);
      SetU32(b + 8, kSentinel);
      SetU32(after + 8, b);
      SetU32(kSentinel + 4, b);
      SetU16(b, kFreeStamp);
      SetU16(b + 2, index_to_units_[i]);
    }
  }
  // Each ring block absorbs the free blocks that follow it in memory while the sum still fits 16
  // bits. Past the last heap block, the zeroed extra unit and tail slack read as no stamp.
  for (Ref p = next(kSentinel); p != kSentinel; p = next(p)) {
    for (;;) {
      const Ref follower = p + count(p) * kUnitSize;
      if (U16(follower) != kFreeStamp || count(p) + count(follower) >= 0x10000) break;
      unlink(follower);
      SetU16(p + 2, static_cast<uint16_t>(count(p) + count(follower)));
    }
  }
  // Merged blocks go back to the lists as 128-unit pieces plus a remainder. A remainder of 20
  // units becomes an 18-unit block in list 9 and a 2-unit tail in list 1.
  while (next(kSentinel) != kSentinel) {
    Ref p = next(kSentinel);
    unlink(p);
    uint32_t size = count(p);
    for (; size > 128; size -= 128, p += 128 * kUnitSize) PushFree(p, kFreeListCount - 1);
    int i = units_to_index_[size - 1];
    if (index_to_units_[i] != size) {
      --i;
      const uint32_t k = size - index_to_units_[i];
      PushFree(p + (size - k) * kUnitSize, static_cast<int>(k) - 1);
    }
    PushFree(p, i);
  }
}

}  // namespace ppmenc
