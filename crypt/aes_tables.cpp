// Builds the AES tables once per process from the field arithmetic; nothing here depends
// on input, so the tables are trusted by every round that reads them.
#include "crypt/aes_tables.h"

AesTables AesTable;

namespace {

uint8_t Exp[256];  // Exp[i] = 3^i
uint8_t Log[256];  // Log[3^i] = i; Log[0] unused
bool Built = false;

uint8_t MultiplyByThree(uint8_t x) {
  const uint8_t doubled = static_cast<uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0));
  return static_cast<uint8_t>(doubled ^ x);
}

}  // namespace

uint8_t GfMultiply(uint8_t a, uint8_t b) {
  if (a == 0 || b == 0) return 0;
  return Exp[(Log[a] + Log[b]) % 255];
}

void AesBuildTables() {
  if (Built) return;
  uint8_t x = 1;
  for (int i = 0; i < 255; i++) {
    Exp[i] = x;
    Log[x] = static_cast<uint8_t>(i);
    x = MultiplyByThree(x);
  }
  for (int value = 0; value < 256; value++) {
    const uint8_t inverse = value == 0 ? 0 : Exp[(255 - Log[value]) % 255];
    uint8_t s = inverse;
    uint8_t rotated = inverse;
    for (int k = 0; k < 4; k++) {
      rotated = static_cast<uint8_t>((rotated << 1) | (rotated >> 7));
      s ^= rotated;
    }
    s ^= 0x63;
    AesTable.Sbox[value] = s;
    AesTable.InvSbox[s] = static_cast<uint8_t>(value);
  }
  for (int value = 0; value < 256; value++) {
    const uint8_t s = AesTable.InvSbox[value];
    const uint32_t column = PackColumn(GfMultiply(s, 14), GfMultiply(s, 9), GfMultiply(s, 13), GfMultiply(s, 11));
    for (int row = 0; row < 4; row++) AesTable.Decrypt[row][value] = RotateLeft32(column, 8 * row);
  }
  Built = true;
}
