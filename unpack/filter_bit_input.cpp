// Variable-length numbers of filter code and filter definitions.
// Reads through FilterBitInput, which keeps every read inside its bytes.
#include "unpack/filter_bit_input.h"

uint32_t ReadFilterNumber(FilterBitInput& in) {
  uint32_t v = in.Peek16();
  switch (v & 0xC000) {
    case 0x0000:
      in.Skip(6);
      return (v >> 10) & 0xF;
    case 0x4000:
      if ((v & 0x3C00) == 0) {  // 01 0000 xxxxxxxx: -256..-1
        in.Skip(14);
        return 0xFFFFFF00u | ((v >> 2) & 0xFF);
      }
      in.Skip(10);
      return (v >> 6) & 0xFF;
    case 0x8000:
      in.Skip(2);
      return in.Read(16);
    default: {
      in.Skip(2);
      uint32_t high = in.Read(16);
      return (high << 16) | in.Read(16);
    }
  }
}
