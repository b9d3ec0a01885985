// Table-driven CRC-32; the tables are built on first use and live for the whole process.
// Eight bytes a step through eight derived tables: the same value as the byte-at-a-time
// loop, at a fraction of its dependency chain.
#include "unpack/crc32.h"

#include <cstring>

namespace {

// crc_tables[0] is the classic byte table; crc_tables[k][i] advances crc_tables[0][i]
// by k further zero bytes, so eight lookups fold eight input bytes at once.
uint32_t crc_tables[8][256];

void BuildTablesOnce() {
  if (crc_tables[0][1] != 0) return;  // entry 1 is non-zero once the tables are built
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; bit++) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    crc_tables[0][i] = c;
  }
  for (uint32_t i = 0; i < 256; i++)
    for (int k = 1; k < 8; k++)
      crc_tables[k][i] = crc_tables[0][crc_tables[k - 1][i] & 0xFF] ^ (crc_tables[k - 1][i] >> 8);
}

inline uint32_t Step(uint32_t crc, uint8_t byte) { return crc_tables[0][(crc ^ byte) & 0xFF] ^ (crc >> 8); }

}  // namespace

uint32_t Crc32(uint32_t crc, const void* data, size_t length) {
  BuildTablesOnce();
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (; length > 0 && (reinterpret_cast<uintptr_t>(p) & 7) != 0; length--, p++) crc = Step(crc, *p);
  // Two little-endian words a step: the first is folded into the register.
  for (; length >= 8; length -= 8, p += 8) {
    uint32_t low, high;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + 4, 4);
    low ^= crc;
    crc = crc_tables[7][low & 0xFF] ^ crc_tables[6][(low >> 8) & 0xFF] ^ crc_tables[5][(low >> 16) & 0xFF] ^
          crc_tables[4][low >> 24] ^ crc_tables[3][high & 0xFF] ^ crc_tables[2][(high >> 8) & 0xFF] ^
          crc_tables[1][(high >> 16) & 0xFF] ^ crc_tables[0][high >> 24];
  }
  for (; length > 0; length--, p++) crc = Step(crc, *p);
  return crc;
}
