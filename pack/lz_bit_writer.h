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
    pending_ = (pending_ << count) | (value & (count == 32 ? ~0u : ((1u << count) - 1)));
    pending_count_ += count;
    while (pending_count_ >= 8) {
      pending_count_ -= 8;
      bytes_.push_back(static_cast<uint8_t>(pending_ >> pending_count_));
    }
  }

  // Zero bits up to the next byte boundary.
  void AlignToByte() {
    if (pending_count_ > 0) Write(0, 8 - pending_count_);
  }

  size_t BitCount() const { return bytes_.size() * 8 + static_cast<size_t>(pending_count_); }

  // The bytes so far, the last one padded with zero bits.
  std::vector<uint8_t> Finish() {
    AlignToByte();
    return std::move(bytes_);
  }

 private:
  std::vector<uint8_t> bytes_;
  uint64_t pending_ = 0;  // bits not yet in bytes_, the newest in the low end
  int pending_count_ = 0;  // below 8 between calls
};

}  // namespace lz
