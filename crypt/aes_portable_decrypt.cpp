// CBC decryption with the table rounds of the equivalent inverse cipher. Trusts the caller
// for blocks * 16 readable input and writable output bytes (they may be the same bytes).
#include <cstring>

#include "crypt/aes_paths.h"
#include "crypt/aes_tables.h"

void AesPortableDecryptCbc(const uint8_t round_keys[11][16], uint8_t chain[16], const uint8_t* input,
                           size_t blocks, uint8_t* output) {
  const uint32_t (&table)[4][256] = AesTable.Decrypt;
  const uint8_t* inv_sbox = AesTable.InvSbox;
  uint32_t rk[11][4];
  for (int r = 0; r < 11; r++)
    for (int c = 0; c < 4; c++) rk[r][c] = LoadColumn(round_keys[r] + 4 * c);
  uint32_t chain_col[4];
  for (int c = 0; c < 4; c++) chain_col[c] = LoadColumn(chain + 4 * c);

  for (size_t n = 0; n < blocks; n++, input += 16, output += 16) {
    uint32_t cipher[4];
    for (int c = 0; c < 4; c++) cipher[c] = LoadColumn(input + 4 * c);
    uint32_t s0 = cipher[0] ^ rk[10][0], s1 = cipher[1] ^ rk[10][1];
    uint32_t s2 = cipher[2] ^ rk[10][2], s3 = cipher[3] ^ rk[10][3];
    // InvShiftRows: row r of output column c comes from column c - r.
    for (int r = 9; r >= 1; r--) {
      const uint32_t t0 = table[0][s0 & 255] ^ table[1][(s3 >> 8) & 255] ^ table[2][(s2 >> 16) & 255] ^
                          table[3][s1 >> 24] ^ rk[r][0];
      const uint32_t t1 = table[0][s1 & 255] ^ table[1][(s0 >> 8) & 255] ^ table[2][(s3 >> 16) & 255] ^
                          table[3][s2 >> 24] ^ rk[r][1];
      const uint32_t t2 = table[0][s2 & 255] ^ table[1][(s1 >> 8) & 255] ^ table[2][(s0 >> 16) & 255] ^
                          table[3][s3 >> 24] ^ rk[r][2];
      const uint32_t t3 = table[0][s3 & 255] ^ table[1][(s2 >> 8) & 255] ^ table[2][(s1 >> 16) & 255] ^
                          table[3][s0 >> 24] ^ rk[r][3];
      s0 = t0;
      s1 = t1;
      s2 = t2;
      s3 = t3;
    }
    const uint32_t s[4] = {s0, s1, s2, s3};
    for (int c = 0; c < 4; c++) {
      const uint32_t plain = PackColumn(inv_sbox[s[c] & 255], inv_sbox[(s[(c + 3) & 3] >> 8) & 255],
                                        inv_sbox[(s[(c + 2) & 3] >> 16) & 255], inv_sbox[s[(c + 1) & 3] >> 24]);
      // The ciphertext was read above, so writing over it here is safe.
      StoreColumn(output + 4 * c, plain ^ rk[0][c] ^ chain_col[c]);
      chain_col[c] = cipher[c];
    }
  }
  for (int c = 0; c < 4; c++) StoreColumn(chain + 4 * c, chain_col[c]);
}
