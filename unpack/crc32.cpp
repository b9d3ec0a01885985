// Table-driven CRC-32; the table is built on first use and lives for the whole process.
#include "unpack/crc32.h"

#include <cstring>

namespace {

uint32_t crc_table[256];

void BuildTableOnce() {
  if (crc_table[1] != 0) return;  // entry 1 is non-zero once the table is built
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; bit++) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    crc_table[i] = c;
  }
}

inline uint32_t Step(uint32_t crc) { return crc_table[crc & 0xFF] ^ (crc >> 8); }

}  // namespace

uint32_t Crc32(uint32_t crc, const void* data, size_t length) {
  BuildTableOnce();
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (; length > 0 && (reinterpret_cast<uintptr_t>(p) & 7) != 0; length--, p++) crc = Step(crc ^ *p);
  // Eight bytes a step: two little-endian words folded into the register.
  for (; length >= 8; length -= 8, p += 8) {
    uint32_t low, high;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + 4, 4);
    crc ^= low;
    crc = Step(Step(Step(Step(crc))));
    crc ^= high;
    crc = Step(Step(Step(Step(crc))));
  }
  for (; length > 0; length--, p++) crc = Step(crc ^ *p);
  return crc;
}
