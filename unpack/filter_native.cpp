// Dispatch from a native-filter call to its routine; unknown numbers do nothing.
#include "unpack/filter_native.h"

#include "unpack/filter_program.h"

// The block length comes from reg[4]. E8, E8E9 and Itanium also take the file offset from reg[6],
// the others take parameters from reg[0] and reg[1], and Upcase takes the length alone.
void RunNativeFilter(uint32_t number, uint8_t* memory, const uint32_t reg[8]) {
  const uint32_t length = reg[4];
  switch (number) {
    case kNativeE8: NativeE8(memory, length, reg[6], false); break;
    case kNativeE8E9: NativeE8(memory, length, reg[6], true); break;
    case kNativeItanium: NativeItanium(memory, length, reg[6]); break;
    case kNativeDelta: NativeDelta(memory, length, reg[0]); break;
    case kNativeRgb: NativeRgb(memory, length, reg[0], reg[1]); break;
    case kNativeAudio: NativeAudio(memory, length, reg[0]); break;
    case kNativeUpcase: NativeUpcase(memory, length); break;
    // Unknown numbers leave memory unchanged.
    default: break;
  }
}
