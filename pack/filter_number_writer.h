// The variable-length numbers of filter definitions and filter programs, written so the
// decoder's number reader gives them back: 6 bits for 0..15, 10 for 16..255, 14 for
// -256..-1, 18 for up to 16 bits and 34 bits for anything else.
#pragma once
#include <cstdint>

#include "pack/lz_bit_writer.h"

namespace pack {

inline void WriteFilterNumber(lz::BitWriter& out, uint32_t value) {
  if (value < 16) {
    out.Write(0, 2);
    out.Write(value, 4);
  } else if (value < 256) {
    out.Write(1, 2);
    out.Write(value, 8);
  } else if (value >= 0xFFFFFF00u) {
    out.Write(1, 2);
    out.Write(0, 4);  // the all-zero nibble marks the negative form
    out.Write(value & 0xFF, 8);
  } else if (value <= 0xFFFF) {
    out.Write(2, 2);
    out.Write(value, 16);
  } else {
    out.Write(3, 2);
    out.Write(value, 32);
  }
}

}  // namespace pack
