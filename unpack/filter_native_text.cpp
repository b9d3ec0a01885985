// Native filter for text with escaped capitals: byte 2 introduces a byte that stands 32
// lower (a capital) or, when it is 2 again, itself. Input at memory[0, length), output after
// it; lengths at or above kTextBlockLimit are left alone.
#include "unpack/filter_layout.h"
#include "unpack/filter_native.h"

namespace {
constexpr uint32_t kTextBlockLimit = kFilterGlobalAddress / 2;
constexpr uint8_t kEscape = 2;
}  // namespace

void NativeUpcase(uint8_t* memory, uint32_t length) {
  if (length >= kTextBlockLimit) return;
  uint32_t src = 0, dst = length;
  while (src < length) {
    uint8_t b = memory[src++];
    // An escape as the last input byte takes memory[length], the first output byte: below
    // 2 * length, so still inside memory.
    if (b == kEscape) {
      uint8_t next = memory[src++];
      b = next == kEscape ? kEscape : uint8_t(next - 32);
    }
    memory[dst++] = b;
  }
  StoreLe32(memory + kFilterGlobalAddress + kGlobalBlockLength, dst - length);
  StoreLe32(memory + kFilterGlobalAddress + kGlobalOutputPos, length);
}
