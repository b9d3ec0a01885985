// Portable AES-128 CBC encryption for the writer. Its round tables are built here, on first
// use, so the module (which never encrypts) neither links nor fills them.
// Trusts the caller for a context set up with AesEncryptDirection and for buffer sizes.
#include "crypt/aes_encrypt.h"

#include "crypt/aes_tables.h"

namespace {

// SubBytes followed by MixColumns of a byte in row r (rotated left 8r).
uint32_t EncryptTable[4][256];
bool EncryptTableBuilt = false;

void BuildEncryptTable() {
  if (EncryptTableBuilt) return;
  AesBuildTables();
  for (int value = 0; value < 256; value++) {
    const uint8_t s = AesTable.Sbox[value];
    const uint32_t column = PackColumn(GfMultiply(s, 2), s, s, GfMultiply(s, 3));
    for (int row = 0; row < 4; row++) EncryptTable[row][value] = RotateLeft32(column, 8 * row);
  }
  EncryptTableBuilt = true;
}

}  // namespace

int AesEncryptCbc(AesContext& context, const uint8_t* input, int32_t length, uint8_t* output) {
  if (input == nullptr || length <= 0) return 0;
  BuildEncryptTable();
  const uint8_t* sbox = AesTable.Sbox;
  const uint32_t (&table)[4][256] = EncryptTable;
  uint32_t rk[11][4];
  for (int r = 0; r < 11; r++)
    for (int c = 0; c < 4; c++) rk[r][c] = LoadColumn(context.RoundKeys[r] + 4 * c);
  uint32_t chain[4];
  for (int c = 0; c < 4; c++) chain[c] = LoadColumn(context.ChainBlock + 4 * c);

  const int32_t blocks = length / 16;
  for (int32_t n = 0; n < blocks; n++, input += 16, output += 16) {
    uint32_t s[4];
    for (int c = 0; c < 4; c++) s[c] = LoadColumn(input + 4 * c) ^ chain[c] ^ rk[0][c];
    // ShiftRows: row r of output column c comes from column c + r.
    for (int r = 1; r <= 9; r++) {
      uint32_t t[4];
      for (int c = 0; c < 4; c++) {
        t[c] = table[0][s[c] & 255] ^ table[1][(s[(c + 1) & 3] >> 8) & 255] ^
               table[2][(s[(c + 2) & 3] >> 16) & 255] ^ table[3][s[(c + 3) & 3] >> 24] ^ rk[r][c];
      }
      for (int c = 0; c < 4; c++) s[c] = t[c];
    }
    for (int c = 0; c < 4; c++) {
      chain[c] = PackColumn(sbox[s[c] & 255], sbox[(s[(c + 1) & 3] >> 8) & 255], sbox[(s[(c + 2) & 3] >> 16) & 255],
                            sbox[s[(c + 3) & 3] >> 24]) ^
                 rk[10][c];
    }
    for (int c = 0; c < 4; c++) StoreColumn(output + 4 * c, chain[c]);
  }
  for (int c = 0; c < 4; c++) StoreColumn(context.ChainBlock + 4 * c, chain[c]);
  return blocks * 16;
}
