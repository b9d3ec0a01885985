// Chooses the long-match symbols for a given length and distance (slot search over the
// format's tables), so window-scale tests can state matches plainly. Never sends
// low-offset symbol 16, so the low-offset code is read for every slot above 9.
#pragma once
#include "tests/unit/lz_decoder/lz_test_model.h"
#include "tests/unit/lz_decoder/lz_test_stream.h"

namespace lztest {

// Slot bases written out from the format description.
inline uint32_t LengthBase(int slot) {
  static const uint32_t base[28] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 20,
                                    24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
  return base[slot];
}
inline int LengthBits(int slot) { return slot < 8 ? 0 : (slot - 4) / 4; }
inline int DistanceBits(int slot) {
  if (slot < 4) return 0;
  if (slot < 34) return (slot - 2) / 2;
  return slot < 48 ? 16 : 18;
}
inline uint32_t DistanceBase(int slot) {
  uint32_t base = 0;
  for (int s = 0; s < slot; s++) base += 1u << DistanceBits(s);
  return base;
}

// length is the number of bytes copied, bonus included (the coded length is 3..258).
inline void EmitLongMatch(LzStreamWriter& w, ExpectedOutput& expect, uint32_t length, uint32_t distance) {
  uint32_t coded = length - (distance >= 0x2000) - (distance >= 0x40000);
  int ls = 27;
  while (LengthBase(ls) + 3 > coded) ls--;
  w.Main(271 + ls);
  if (LengthBits(ls) > 0) w.bits.Put(coded - 3 - LengthBase(ls), LengthBits(ls));
  int ds = 59;
  while (DistanceBase(ds) + 1 > distance) ds--;
  uint32_t extra = distance - 1 - DistanceBase(ds);
  w.Dist(ds);
  if (ds > 9) {
    if (DistanceBits(ds) > 4) w.bits.Put(extra >> 4, DistanceBits(ds) - 4);
    w.Low(int(extra & 15));
  } else if (DistanceBits(ds) > 0) {
    w.bits.Put(extra, DistanceBits(ds));
  }
  expect.Match(length, distance);
}

}  // namespace lztest
