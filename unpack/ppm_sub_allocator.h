// Heap of the PPM model: one allocation carved into a text area at the bottom and 12-byte
// units above it, handed out in blocks of 1..128 units from 38 size-class free lists. When
// allocations fail is part of the stream format, so the partition, block sizes, list order
// and merging follow the format exactly. All addresses are offsets from the heap start.
#pragma once
#include <cstdint>

#include "unpack/ppm_heap.h"

constexpr uint32_t kPpmUnitSize = 12;
constexpr uint32_t kPpmIndexCount = 38;
constexpr uint32_t kPpmMaxBlockUnits = 128;
// Heaps of 1..256 MB: 256 << 20 still fits the 32-bit offsets with room for the spare unit.
constexpr uint32_t kPpmMaxHeapMegabytes = 256;

struct PpmUnitTables {
  uint8_t index_to_units[kPpmIndexCount];        // block size of each free list
  uint8_t units_to_index[kPpmMaxBlockUnits];  // n units at n - 1: smallest list that fits
};

// Sizes 1-4 in steps of 1, then four steps of 2, four of 3 and the rest in steps of 4 up to 128.
constexpr PpmUnitTables MakePpmUnitTables() {
  PpmUnitTables t{};
  uint32_t units = 0;
  for (uint32_t i = 0; i < kPpmIndexCount; i++) {
    units += i < 4 ? 1 : i < 8 ? 2 : i < 12 ? 3 : 4;
    t.index_to_units[i] = uint8_t(units);
  }
  for (uint32_t n = 1, i = 0; n <= kPpmMaxBlockUnits; n++) {
    if (t.index_to_units[i] < n) i++;
    t.units_to_index[n - 1] = uint8_t(i);
  }
  return t;
}
inline constexpr PpmUnitTables kPpmUnits = MakePpmUnitTables();
static_assert(kPpmUnits.index_to_units[kPpmIndexCount - 1] == kPpmMaxBlockUnits);

class PpmAllocator {
 public:
  PpmAllocator() = default;
  ~PpmAllocator() { StopAllocator(); }
  PpmAllocator(const PpmAllocator&) = delete;
  PpmAllocator& operator=(const PpmAllocator&) = delete;

  // A heap of megabytes MB (1..256); the same size again keeps the heap as it is. False when
  // the allocation fails (no heap is held then) or the size is outside 1..256 (the heap held
  // so far is kept).
  bool StartAllocator(uint32_t megabytes);
  void StopAllocator();
  // Empties the heap for a new model.
  void ResetAllocator();

  // Each returns a block offset, or 0 when the heap is exhausted (the model then restarts).
  // The common cases, a cut from the gap or a free-list pop, are inline: they run for most
  // symbols.
  uint32_t AllocContextUnit() {
    if (high_edge_ != low_edge_) return high_edge_ -= kPpmUnitSize;
    if (free_lists_[0] != 0) return PopFree(0);
    return TakeUnitsSlow(0);
  }
  uint32_t TakeUnits(uint32_t units) {
    uint32_t index = kPpmUnits.units_to_index[units - 1];
    if (free_lists_[index] != 0) return PopFree(index);
    uint32_t block = low_edge_;
    low_edge_ += kPpmUnits.index_to_units[index] * kPpmUnitSize;
    if (low_edge_ <= high_edge_) return block;
    low_edge_ = block;
    return TakeUnitsSlow(index);
  }
  // Room for units + 1 units; the old block stays in place on failure. Most often the
  // block's size class has the room already (inline).
  uint32_t GrowBlock(uint32_t block, uint32_t units) {
    if (units - 1 < kPpmMaxBlockUnits - 1 && kPpmUnits.units_to_index[units - 1] == kPpmUnits.units_to_index[units]) {
      return block;
    }
    return GrowBlockMoving(block, units);
  }
  // Keeps the first new_units units.
  uint32_t ShrinkBlock(uint32_t block, uint32_t old_units, uint32_t new_units);
  void ReleaseUnits(uint32_t block, uint32_t units);

  uint8_t* Heap() const { return heap_; }
  uint32_t HeapSize() const { return heap_size_; }
  // Last offset at which a context (12 bytes) still lies inside the allocation.
  uint32_t HeapEnd() const { return heap_end_; }

  // Text area: the model writes one byte per symbol at text_ptr and must stay below
  // text_limit, which is also the lowest offset of the units area.
  uint32_t text_ptr = 0;
  uint32_t text_limit = 0;

  // Views for tests of the partition and the lists.
  uint32_t LowEdge() const { return low_edge_; }
  uint32_t HighEdge() const { return high_edge_; }
  uint32_t FreeListHead(uint32_t index) const { return free_lists_[index]; }

 private:
  uint32_t TakeUnitsSlow(uint32_t index);
  uint32_t GrowBlockMoving(uint32_t block, uint32_t units);
  void SplitFreeBlock(uint32_t block, uint32_t old_index, uint32_t new_index);
  void MergeFreeBlocks();
  void PushFree(uint32_t block, uint32_t index);
  uint32_t PopFree(uint32_t index) {
    uint32_t block = free_lists_[index];
    free_lists_[index] = HeapLoad32(heap_ + block);
    return block;
  }

  uint8_t* heap_ = nullptr;
  uint32_t heap_size_ = 0;  // requested size in bytes; 0 while no heap is held
  uint32_t heap_end_ = 0;
  uint32_t low_edge_ = 0;   // untouched gap of the units area: blocks are cut upwards from here
  uint32_t high_edge_ = 0;  // and contexts downwards from here
  uint8_t glue_countdown_ = 0;  // slow allocations left before the next merge
  uint32_t free_lists_[kPpmIndexCount] = {};
};
