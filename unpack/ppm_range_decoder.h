// Carry-less range decoder of PPM blocks. It reads its bytes through the bit input's byte
// interface, which never leaves its buffer; a count is only as good as the data, so the
// model checks every count against its scale.
#pragma once
#include <cstdint>

#include "unpack/bit_reader.h"

class PpmRangeDecoder {
 public:
  // Bounds of the carry-less coder: bytes are shifted in while the top byte of the interval
  // is undecided, and the range never stays below kBottom.
  static constexpr uint32_t kTop = 1u << 24;
  static constexpr uint32_t kBottom = 1u << 15;
  static constexpr uint32_t kBinaryShift = 14;

  void Start(BitReader* reader) {
    input = reader;
    low = 0;
    range = 0xFFFFFFFF;
    code = 0;
    for (int i = 0; i < 4; i++) code = code << 8 | input->NextInputByte();
  }

  // Splits the range into scale parts; false when that leaves nothing (a damaged stream can
  // leave the range smaller than scale) or scale is 0.
  bool SetScale(uint32_t scale) {
    if (scale == 0) return false;
    range /= scale;
    return range != 0;
  }
  // Splits the range into 2^14 parts (binary contexts).
  void SetShift() { range >>= kBinaryShift; }
  // The position inside the parts; the caller rejects one at or past the scale.
  uint32_t Count() const { return (code - low) / range; }
  // Whether Count() is below n, without the division (range * n never exceeds the range
  // before the split for n up to the scale).
  bool CountBelow(uint32_t n) const { return code - low < range * n; }
  bool CountWithScale(uint32_t scale, uint32_t& count) {
    if (!SetScale(scale)) return false;
    count = Count();
    return true;
  }

  // Narrows the interval to [low_count, high_count) of the last count's scale.
  void Decode() {
    low += range * low_count;
    range *= high_count - low_count;
  }

  void Normalize() {
    for (;;) {
      if ((low ^ (low + range)) >= kTop) {
        if (range >= kBottom) return;
        range = (0 - low) & (kBottom - 1);
      }
      code = code << 8 | input->NextInputByte();
      range <<= 8;
      low <<= 8;
    }
  }

  uint32_t low = 0, code = 0, range = 0;
  uint32_t low_count = 0, high_count = 0;  // sub-range chosen by the model for Decode

  // The byte source given to Start (the model's run of symbols reads its buffer directly).
  BitReader* Input() const { return input; }

 private:
  BitReader* input = nullptr;
};
