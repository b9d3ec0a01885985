// Sub-allocator of the PPM heap: the list operations, the slow path that merges free blocks
// or borrows from the top of the text area, and growing and shrinking state arrays. It
// trusts the model to pass blocks with the sizes it was given them with.
#include "unpack/ppm_sub_allocator.h"

#include <cstdlib>
#include <cstring>
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "unpack/ppm_heap.h"

namespace {

// Seven eighths of the heap, in whole units, form the units area: 84 bytes (7 units) for
// every 96 (8 units); the rest is the text area.
constexpr uint32_t kUnitsAreaPer96Bytes = 84;
// Header of a free block while blocks are merged; 0xFFFF never starts a used block (a
// context starts with its symbol count, a state array with a symbol and a small frequency).
constexpr uint32_t kFreeStamp = 0xFFFF;
constexpr uint32_t kMaxMergedUnits = 0x10000;
constexpr uint32_t kStampAt = 0, kCountAt = 2, kNextAt = 4, kPrevAt = 8;
constexpr uint8_t kMergesEvery = 255;

inline uint32_t UnitsOf(uint32_t index) { return kPpmUnits.index_to_units[index]; }
// Copies whole units (at least one) between blocks that do not overlap, a unit at a time:
// state arrays are a few units long, where a string move's start-up costs more than the
// copy itself.
inline void CopyUnits(uint8_t* to, const uint8_t* from, uint32_t units) {
  for (; units != 0; units--) {
    uint64_t head;
    uint32_t tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + 8, 4);
    std::memcpy(to, &head, 8);
    std::memcpy(to + 8, &tail, 4);
    from += kPpmUnitSize;
    to += kPpmUnitSize;
  }
}

// Heaps start on a 2 MB boundary and, on Linux, are offered to the kernel for transparent
// huge pages: the model's contexts spread over megabytes of the heap, and with small pages
// most context reads would miss the TLB as well as the cache. Freed with std::free.
constexpr size_t kHugePageSize = size_t(1) << 21;
uint8_t* AllocateHeap(size_t bytes) {
#if defined(__linux__)
  void* memory = nullptr;
  if (posix_memalign(&memory, kHugePageSize, bytes) != 0) return nullptr;
  madvise(memory, bytes & ~(kHugePageSize - 1), MADV_HUGEPAGE);
  return static_cast<uint8_t*>(memory);
#else
  return static_cast<uint8_t*>(std::malloc(bytes));
#endif
}
inline uint32_t IndexFor(uint32_t units) { return kPpmUnits.units_to_index[units - 1]; }

}  // namespace

bool PpmAllocator::StartAllocator(uint32_t megabytes) {
  // Larger counts would overflow the 32-bit size (and the offsets) into a wrong heap.
  if (megabytes == 0 || megabytes > kPpmMaxHeapMegabytes) return false;
  uint32_t size = megabytes << 20;
  if (size == heap_size_) return true;
  StopAllocator();
  // One spare unit past the last whole unit: the top context may lie at heap_end_, and the
  // merge reads a stamp just past the units area.
  uint32_t allocation = size / kPpmUnitSize * kPpmUnitSize + kPpmUnitSize;
  heap_ = AllocateHeap(allocation);
  if (heap_ == nullptr) return false;
  // Nothing is ever stored past size; zeros there keep the merge from taking it for a free
  // block (what malloc leaves there could read as one).
  std::memset(heap_ + size, 0, allocation - size);
  heap_end_ = allocation - kPpmUnitSize;
  heap_size_ = size;
  return true;
}

void PpmAllocator::StopAllocator() {
  if (heap_size_ == 0) return;
  heap_size_ = 0;
  std::free(heap_);
  heap_ = nullptr;
}

void PpmAllocator::ResetAllocator() {
  std::memset(free_lists_, 0, sizeof free_lists_);
  text_ptr = 0;
  uint32_t units_part = kUnitsAreaPer96Bytes * (heap_size_ / 8 / kPpmUnitSize);
  low_edge_ = text_limit = heap_size_ - units_part;
  high_edge_ = low_edge_ + units_part;
  glue_countdown_ = 0;
}

void PpmAllocator::PushFree(uint32_t block, uint32_t index) {
  HeapStore32(heap_ + block, free_lists_[index]);
  free_lists_[index] = block;
}

uint32_t PpmAllocator::TakeUnitsSlow(uint32_t index) {
  if (glue_countdown_ == 0) {
    glue_countdown_ = kMergesEvery;
    MergeFreeBlocks();
    if (free_lists_[index] != 0) return PopFree(index);
  }
  for (uint32_t larger = index + 1; larger < kPpmIndexCount; larger++) {
    if (free_lists_[larger] == 0) continue;
    uint32_t block = PopFree(larger);
    SplitFreeBlock(block, larger, index);
    return block;
  }
  glue_countdown_--;
  // Last resort: units from the top of the text area, as long as they stay above the text.
  uint32_t size = UnitsOf(index) * kPpmUnitSize;
  if (text_limit > text_ptr && text_limit - text_ptr > size) return text_limit -= size;
  return 0;
}

void PpmAllocator::SplitFreeBlock(uint32_t block, uint32_t old_index, uint32_t new_index) {
  uint32_t rest = UnitsOf(old_index) - UnitsOf(new_index);
  uint32_t tail = block + UnitsOf(new_index) * kPpmUnitSize;
  uint32_t index = IndexFor(rest);
  if (UnitsOf(index) != rest) {
    // No list of exactly this size: the next smaller one, and the (1..3 unit) remainder.
    index--;
    PushFree(tail, index);
    tail += UnitsOf(index) * kPpmUnitSize;
    rest -= UnitsOf(index);
  }
  PushFree(tail, IndexFor(rest));
}

uint32_t PpmAllocator::GrowBlockMoving(uint32_t block, uint32_t units) {
  // A state array never outgrows 128 units (256 states), nor is it empty; asking for more
  // (or for nothing) is treated as an exhausted heap, which restarts the model.
  if (units - 1 >= kPpmMaxBlockUnits - 1) return 0;
  uint32_t old_index = IndexFor(units);
  if (old_index == IndexFor(units + 1)) return block;
  uint32_t grown = TakeUnits(units + 1);
  if (grown == 0) return 0;
  CopyUnits(heap_ + grown, heap_ + block, units);
  PushFree(block, old_index);
  return grown;
}

uint32_t PpmAllocator::ShrinkBlock(uint32_t block, uint32_t old_units, uint32_t new_units) {
  uint32_t old_index = IndexFor(old_units), new_index = IndexFor(new_units);
  if (old_index == new_index) return block;
  if (free_lists_[new_index] != 0) {
    uint32_t smaller = PopFree(new_index);
    CopyUnits(heap_ + smaller, heap_ + block, new_units);
    PushFree(block, old_index);
    return smaller;
  }
  SplitFreeBlock(block, old_index, new_index);
  return block;
}

void PpmAllocator::ReleaseUnits(uint32_t block, uint32_t units) { PushFree(block, IndexFor(units)); }

void PpmAllocator::MergeFreeBlocks() {
  uint8_t* const heap = heap_;
  // A zero at the gap's start keeps the gap from reading as a free block.
  if (low_edge_ != high_edge_) heap[low_edge_] = 0;

  // Ring of free blocks; offset 0 (never a block) stands for the sentinel, whose links live
  // here.
  uint32_t first = 0, last = 0;
  auto next_of = [&](uint32_t b) { return b == 0 ? first : HeapLoad32(heap + b + kNextAt); };
  auto set_next = [&](uint32_t b, uint32_t n) { b == 0 ? void(first = n) : HeapStore32(heap + b + kNextAt, n); };
  auto set_prev = [&](uint32_t b, uint32_t p) { b == 0 ? void(last = p) : HeapStore32(heap + b + kPrevAt, p); };
  auto unlink = [&](uint32_t b) {
    uint32_t n = HeapLoad32(heap + b + kNextAt), p = HeapLoad32(heap + b + kPrevAt);
    set_next(p, n);
    set_prev(n, p);
  };
  auto count_of = [&](uint32_t b) { return HeapLoad16(heap + b + kCountAt); };

  for (uint32_t index = 0; index < kPpmIndexCount; index++) {
    while (free_lists_[index] != 0) {
      uint32_t block = PopFree(index);
      HeapStore32(heap + block + kPrevAt, 0);
      HeapStore32(heap + block + kNextAt, first);
      set_prev(first, block);
      first = block;
      HeapStore16(heap + block + kStampAt, kFreeStamp);
      HeapStore16(heap + block + kCountAt, UnitsOf(index));
    }
  }
  for (uint32_t block = first; block != 0; block = next_of(block)) {
    for (;;) {
      uint32_t neighbour = block + count_of(block) * kPpmUnitSize;
      if (HeapLoad16(heap + neighbour + kStampAt) != kFreeStamp) break;
      uint32_t merged = count_of(block) + count_of(neighbour);
      if (merged >= kMaxMergedUnits) break;
      unlink(neighbour);
      HeapStore16(heap + block + kCountAt, merged);
    }
  }
  while (first != 0) {
    uint32_t block = first;
    uint32_t units = count_of(block);
    unlink(block);
    for (; units > kPpmMaxBlockUnits; units -= kPpmMaxBlockUnits) {
      PushFree(block, kPpmIndexCount - 1);
      block += kPpmMaxBlockUnits * kPpmUnitSize;
    }
    uint32_t index = IndexFor(units);
    if (UnitsOf(index) != units) {
      index--;
      uint32_t rest = units - UnitsOf(index);
      PushFree(block + (units - rest) * kPpmUnitSize, rest - 1);
    }
    PushFree(block, index);
  }
}
