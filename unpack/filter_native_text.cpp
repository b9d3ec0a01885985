// Native filter for text with escaped capitals: byte 2 introduces a byte that stands 32
// lower (a capital) or, when it is 2 again, itself. Input at memory[0, length), output after
// it; lengths at or above kTextBlockLimit are left alone.
#include <cstring>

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
    // Bytes up to the next escape pass unchanged; source and output never overlap.
    const void* escape = memchr(memory + src, kEscape, length - src);
    uint32_t run = escape != nullptr ? uint32_t(static_cast<const uint8_t*>(escape) - memory) - src : length - src;
    memcpy(memory + dst, memory + src, run);
    src += run;
    dst += run;
    if (src == length) break;
    // An escape as the last input byte takes memory[length], the first output byte: below
    // 2 * length, so still inside memory.
    uint8_t next = memory[src + 1];
    src += 2;
    memory[dst++] = next == kEscape ? kEscape : uint8_t(next - 32);
  }
  StoreLe32(memory + kFilterGlobalAddress + kGlobalBlockLength, dst - length);
  StoreLe32(memory + kFilterGlobalAddress + kGlobalOutputPos, length);
}
