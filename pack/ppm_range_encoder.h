// Carry-less range encoder matching the PPM block's range decoder: the same Low and Range
// evolve on both sides, so a byte leaves here exactly when the decoder takes one in.
#pragma once
#include <cstdint>
#include <vector>

namespace ppmenc {

class RangeEncoder {
 public:
  explicit RangeEncoder(std::vector<uint8_t>& out) : out_(out) {}

  // The sub-range [low_count, high_count) of scale.
  void Encode(uint32_t low_count, uint32_t high_count, uint32_t scale) {
    range_ /= scale;
    low_ += range_ * low_count;
    range_ *= high_count - low_count;
  }
  // The same with a scale of 2^14 (binary contexts).
  void EncodeShift14(uint32_t low_count, uint32_t high_count) {
    range_ >>= 14;
    low_ += range_ * low_count;
    range_ *= high_count - low_count;
  }

  // The decoder normalises after every coded event; so does this side.
  void Normalize() {
    for (;;) {
      if ((low_ ^ (low_ + range_)) >= kTop) {
        if (range_ >= kBottom) return;
        range_ = (0u - low_) & (kBottom - 1);
      }
      out_.push_back(static_cast<uint8_t>(low_ >> 24));
      low_ <<= 8;
      range_ <<= 8;
    }
  }

  // Four bytes of Low: the decoder's four-byte code window then lies inside the last range,
  // and it has read exactly up to the end of them after its last normalisation.
  void Flush() {
    for (int i = 0; i < 4; ++i) {
      out_.push_back(static_cast<uint8_t>(low_ >> 24));
      low_ <<= 8;
    }
  }

 private:
  static constexpr uint32_t kTop = 1u << 24;
  static constexpr uint32_t kBottom = 1u << 15;

  std::vector<uint8_t>& out_;
  uint32_t low_ = 0;
  uint32_t range_ = 0xFFFFFFFF;
};

}  // namespace ppmenc
