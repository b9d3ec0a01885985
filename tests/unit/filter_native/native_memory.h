// A whole filter-machine memory for calling native filters directly.
#pragma once
#include <cstdint>
#include <vector>

#include "unpack/filter_layout.h"

namespace filtertest {

// NativeMemory is a plain byte image of the filter memory that test code hands to native filters
// through data() and then inspects.
struct NativeMemory {
  // It is zero-filled at construction and sized kFilterMemorySize plus kFilterMemorySpare bytes,
  // so the image extends past the filter memory by the spare bytes.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kFilterMemorySize + kFilterMemorySpare, 0);

  uint8_t* data() { return bytes.data(); }
  // Load copies the block to address 0 and leaves every later byte as it was; the block must fit
  // in bytes, since std::copy does no bounds check.
  void Load(const std::vector<uint8_t>& block) { std::copy(block.begin(), block.end(), bytes.begin()); }
  std::vector<uint8_t> Range(uint32_t start, uint32_t length) const {
    return std::vector<uint8_t>(bytes.begin() + start, bytes.begin() + start + length);
  }
  // Global and SetGlobal access a little-endian 32-bit word at kFilterGlobalAddress plus offset,
  // with no masking of the offset.
  uint32_t Global(uint32_t offset) const { return LoadLe32(bytes.data() + kFilterGlobalAddress + offset); }
  void SetGlobal(uint32_t offset, uint32_t value) { StoreLe32(bytes.data() + kFilterGlobalAddress + offset, value); }
};

}  // namespace filtertest
