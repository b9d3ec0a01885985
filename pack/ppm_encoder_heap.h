// The PPM encoder's heap: the decoder's sub-allocator rebuilt on this side, 12-byte units,
// 38 free lists, merging of free blocks. The model restarts whenever an allocation here
// fails, so it must run out of memory at exactly the moments the decoder's heap does.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>

namespace ppmenc {

// A reference inside the heap: a byte offset from the heap's base; 0 is null.
using Ref = uint32_t;

inline constexpr uint32_t kUnitSize = 12;
inline constexpr int kFreeListCount = 38;

class Heap {
 public:
  // Takes megabytes × 2^20 bytes; keeps the heap when the size is unchanged.
  void Start(uint32_t megabytes);
  // Empties the heap for a new model.
  void Reset();

  Ref AllocContextUnit();
  Ref TakeUnits(uint32_t units);
  Ref GrowBlock(Ref block, uint32_t units);
  Ref ShrinkBlock(Ref block, uint32_t old_units, uint32_t new_units);
  void ReleaseUnits(Ref block, uint32_t units) { PushFree(block, units_to_index_[units - 1]); }

  uint8_t* At(Ref ref) { return bytes_.get() + ref; }
  uint8_t Byte(Ref ref) const { return bytes_[ref]; }
  uint16_t U16(Ref ref) const {
    uint16_t v;
    std::memcpy(&v, bytes_.get() + ref, 2);
    return v;
  }
  uint32_t U32(Ref ref) const {
    uint32_t v;
    std::memcpy(&v, bytes_.get() + ref, 4);
    return v;
  }
  void SetByte(Ref ref, uint8_t v) { bytes_[ref] = v; }
  void SetU16(Ref ref, uint16_t v) { std::memcpy(bytes_.get() + ref, &v, 2); }
  void SetU32(Ref ref, uint32_t v) { std::memcpy(bytes_.get() + ref, &v, 4); }

  // The text area (symbols the model has seen) grows from the bottom of the heap.
  Ref text_ptr = 0;
  Ref text_limit = 0;
  Ref heap_end = 0;

 private:
  void PushFree(Ref block, int index);
  Ref PopFree(int index);
  Ref TakeUnitsSlow(int index);
  void SplitFreeBlock(Ref block, int old_index, int new_index);
  void MergeFreeBlocks();

  // Left uninitialised but for the edges: the model writes every byte before reading it,
  // so untouched pages of a large heap cost nothing.
  std::unique_ptr<uint8_t[]> bytes_;
  uint32_t heap_size_ = 0;
  Ref heap_start_ = 0;
  Ref low_edge_ = 0;
  Ref high_edge_ = 0;
  Ref units_base_ = 0;
  Ref free_lists_[kFreeListCount] = {};
  uint8_t index_to_units_[kFreeListCount] = {};
  uint8_t units_to_index_[128] = {};
  uint8_t glue_countdown_ = 0;
};

}  // namespace ppmenc
