// AES-128 in CBC mode as the module uses it: key set-up for either direction, but only
// decryption of blocks. Encryption lives in crypt/aes_encrypt.h so the module links none of it.
// Trusts callers for buffer sizes; lengths are checked for sign and block count only.
#pragma once
#include <cstdint>

enum AesDirection : uint32_t { AesEncryptDirection = 0, AesDecryptDirection = 1 };

class AesContext {
 public:
  // Makes sure the process-wide tables exist; a context used before AesInit decrypts with
  // an all-zero schedule, which yields garbage but nothing undefined.
  AesContext();
  ~AesContext();
  AesContext(const AesContext&) = delete;
  AesContext& operator=(const AesContext&) = delete;

  // Expands the key; for decryption round keys 1..9 are stored in the form the equivalent
  // inverse cipher needs. ChainBlock starts as the vector.
  void AesInit(AesDirection direction, const uint8_t key[16], const uint8_t iv[16]);
  // Decrypts length / 16 whole blocks (a remainder is left untouched) and returns the bytes
  // decrypted; input and output may be the same buffer. Chaining continues across calls.
  int AesDecryptCbc(const uint8_t* input, int32_t length, uint8_t* output);

  uint32_t Direction = 0;
  alignas(16) uint8_t ChainBlock[16] = {};
  alignas(16) uint8_t RoundKeys[11][16] = {};
};
