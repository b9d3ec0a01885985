// Writer-side CBC encryption, keyed through the reader's own derivation so that what the
// writer encrypts is exactly what the module will decrypt. Refuses to encrypt before a successful Start.
#include "pack/crypt_cipher.h"

#include <algorithm>

#include "crypt/aes_encrypt.h"
#include "crypt/key_derivation.h"

bool IsEncryptableVersion(int version) { return version >= 29 && version <= 36; }

bool CbcEncryptor::Start(const char* password, const uint8_t* salt, int version) {
  started_ = false;
  if (password == nullptr || password[0] == 0 || !IsEncryptableVersion(version)) return false;
  DeriveKeys(aes_, password, salt, version >= 36, false, true);
  started_ = true;
  return true;
}

bool CbcEncryptor::EncryptPadded(std::vector<uint8_t>& data) {
  if (!started_) return false;
  data.resize((data.size() + 15) / 16 * 16, 0);
  // AesEncryptCbc takes a signed 32-bit length; large buffers go through in pieces.
  constexpr size_t kPiece = size_t{1} << 30;
  for (size_t at = 0; at < data.size(); at += kPiece) {
    const size_t n = std::min(kPiece, data.size() - at);
    AesEncryptCbc(aes_, data.data() + at, static_cast<int32_t>(n), data.data() + at);
  }
  return true;
}
