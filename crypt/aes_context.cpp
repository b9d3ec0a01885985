// AES-128 key set-up and the CBC decryption entry, which picks the processor's AES
// instructions when CPUID offers them and the portable rounds otherwise.
// Trusts callers for buffer sizes; a negative or short length decrypts nothing.
#include "crypt/aes_context.h"

#include <cstring>

#include "crypt/aes_paths.h"
#include "crypt/aes_tables.h"
#include "crypt/secure_wipe.h"

namespace {

bool UseHardware = false;

uint32_t SubWord(uint32_t word) {
  return PackColumn(AesTable.Sbox[word & 255], AesTable.Sbox[(word >> 8) & 255], AesTable.Sbox[(word >> 16) & 255],
                    AesTable.Sbox[word >> 24]);
}

uint32_t InvMixColumn(uint32_t column) {
  uint8_t b[4];
  StoreColumn(b, column);
  uint8_t out[4];
  for (int r = 0; r < 4; r++) {
    out[r] = static_cast<uint8_t>(GfMultiply(b[r], 14) ^ GfMultiply(b[(r + 1) & 3], 11) ^
                                  GfMultiply(b[(r + 2) & 3], 13) ^ GfMultiply(b[(r + 3) & 3], 9));
  }
  return LoadColumn(out);
}

}  // namespace

AesContext::AesContext() {
  static bool checked = false;
  if (!checked) {
    AesBuildTables();
    UseHardware = AesHardwareAvailable();
    checked = true;
  }
}

AesContext::~AesContext() {
  SecureWipe(ChainBlock, sizeof(ChainBlock));
  SecureWipe(RoundKeys, sizeof(RoundKeys));
}

void AesContext::AesInit(AesDirection direction, const uint8_t key[16], const uint8_t iv[16]) {
  Direction = direction;
  std::memcpy(ChainBlock, iv, 16);

  uint32_t words[44];
  for (int i = 0; i < 4; i++) words[i] = LoadColumn(key + 4 * i);
  uint8_t round_constant = 1;
  for (int i = 4; i < 44; i++) {
    uint32_t temp = words[i - 1];
    if (i % 4 == 0) {
      temp = SubWord(RotateLeft32(temp, 24)) ^ round_constant;
      round_constant = static_cast<uint8_t>((round_constant << 1) ^ ((round_constant & 0x80) ? 0x1B : 0));
    }
    words[i] = words[i - 4] ^ temp;
  }
  // The equivalent inverse cipher runs InvMixColumns on the inner round keys once here
  // instead of on the state in every round.
  if (direction == AesDecryptDirection)
    for (int i = 4; i < 40; i++) words[i] = InvMixColumn(words[i]);
  for (int i = 0; i < 44; i++) StoreColumn(RoundKeys[i / 4] + 4 * (i % 4), words[i]);
  SecureWipe(words, sizeof(words));
}

int AesContext::AesDecryptCbc(const uint8_t* input, int32_t length, uint8_t* output) {
  if (input == nullptr || length <= 0) return 0;
  const size_t blocks = static_cast<size_t>(length) / 16;
  if (blocks == 0) return 0;
  if (UseHardware)
    AesHardwareDecryptCbc(RoundKeys, ChainBlock, input, blocks, output);
  else
    AesPortableDecryptCbc(RoundKeys, ChainBlock, input, blocks, output);
  return static_cast<int>(blocks * 16);
}
