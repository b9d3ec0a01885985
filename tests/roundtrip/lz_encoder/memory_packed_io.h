// PackedIo over memory for round trips: packed bytes served in reads of a chosen size,
// unpacked bytes collected in order.
#pragma once
#include <algorithm>
#include <cstring>
#include <vector>

#include "unpack/packed_io.h"

class MemoryPackedIo final : public PackedIo {
 public:
  explicit MemoryPackedIo(const std::vector<uint8_t>& packed) : packed_(packed) {}

  int ReadPacked(uint8_t* buffer, int count) override {
    const size_t n = std::min(static_cast<size_t>(count), packed_.size() - read_);
    if (n != 0) std::memcpy(buffer, packed_.data() + read_, n);
    read_ += n;
    return static_cast<int>(n);
  }
  void WriteUnpacked(const uint8_t* buffer, size_t count) override {
    unpacked_.insert(unpacked_.end(), buffer, buffer + count);
  }

  // The next entry's packed data; the unpacked output starts afresh.
  void NextEntry(const std::vector<uint8_t>& packed) {
    packed_ = packed;
    read_ = 0;
    unpacked_.clear();
  }
  const std::vector<uint8_t>& unpacked() const { return unpacked_; }

 private:
  std::vector<uint8_t> packed_;
  size_t read_ = 0;
  std::vector<uint8_t> unpacked_;
};
