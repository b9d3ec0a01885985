// Process-wide AES tables, computed once from GF(2^8) arithmetic (polynomial 0x11B,
// generator 3) instead of being stored, which keeps the module file small.
// Round-table words hold one state column with row 0 in the low byte.
#pragma once
#include <cstdint>

struct AesTables {
  uint8_t Sbox[256];
  uint8_t InvSbox[256];
  // Inverse round: InvSbox followed by InvMixColumns of a byte in row r (rotated left 8r).
  uint32_t Decrypt[4][256];
};
extern AesTables AesTable;

// Multiplication in GF(2^8) through the logarithm tables.
uint8_t GfMultiply(uint8_t a, uint8_t b);
// Builds the S-boxes and decryption tables on the first call; later calls return at once.
void AesBuildTables();

inline uint32_t RotateLeft32(uint32_t value, int bits) { return (value << bits) | (value >> ((32 - bits) & 31)); }

inline uint32_t LoadColumn(const uint8_t* p) {
  return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

inline void StoreColumn(uint8_t* p, uint32_t column) {
  p[0] = static_cast<uint8_t>(column);
  p[1] = static_cast<uint8_t>(column >> 8);
  p[2] = static_cast<uint8_t>(column >> 16);
  p[3] = static_cast<uint8_t>(column >> 24);
}

inline uint32_t PackColumn(uint8_t row0, uint8_t row1, uint8_t row2, uint8_t row3) {
  return row0 | (uint32_t{row1} << 8) | (uint32_t{row2} << 16) | (uint32_t{row3} << 24);
}
