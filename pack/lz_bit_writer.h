// Bit output of the LZ stream: bits are sent most significant first, bytes in order,
// the way the decoder's 16-bit peek reads them. Holds up to 32 bits per call.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lz {

class BitWriter {
 public:
  // The low `count` bits of value, first the highest of them. count is 0..32.
  void Write(uint32_t value, int count) {
    if (count == 0) return;
    const uint64_t bits = value & (~uint64_t{0} >> (64 - count));
    pending_ = (pending_ << count) | bits;
    pending_count_ += count;
    // Whole 32-bit words go out at once; fewer than 32 bits stay pending between calls.
    if (pending_count_ >= 32) {
      pending_count_ -= 32;
      const uint32_t word = static_cast<uint32_t>(pending_ >> pending_count_);
      if (used_ + 4 > bytes_.size()) Grow(4);
      uint8_t* at = bytes_.data() + used_;
      at[0] = static_cast<uint8_t>(word >> 24);
      at[1] = static_cast<uint8_t>(word >> 16);
      at[2] = static_cast<uint8_t>(word >> 8);
      at[3] = static_cast<uint8_t>(word);
      used_ += 4;
    }
  }

  // Zero bits up to the next byte boundary.
  void AlignToByte() {
    if (pending_count_ % 8 != 0) Write(0, 8 - pending_count_ % 8);
  }

  size_t BitCount() const { return used_ * 8 + static_cast<size_t>(pending_count_); }

  // Room for this many more bytes without moving the buffer.
  void Reserve(size_t bytes) {
    if (used_ + bytes > bytes_.size()) bytes_.resize(used_ + bytes);
  }

  // The bytes so far, the last one padded with zero bits.
  std::vector<uint8_t> Finish() {
    AlignToByte();
    Reserve(4);
    while (pending_count_ >= 8) {
      pending_count_ -= 8;
      bytes_[used_++] = static_cast<uint8_t>(pending_ >> pending_count_);
    }
    bytes_.resize(used_);
    return std::move(bytes_);
  }

 private:
  void Grow(size_t bytes) { bytes_.resize(used_ + bytes + bytes_.size() + 4096); }

  std::vector<uint8_t> bytes_;  // the first used_ bytes are output, the rest room
  size_t used_ = 0;
  uint64_t pending_ = 0;   // bits not yet in bytes_, the newest in the low end
  int pending_count_ = 0;  // below 32 between calls
};

}  // namespace lz
