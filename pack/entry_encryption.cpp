// The writer's one way into the cipher: salt from the system's random source, key
// derivation and CBC through the encryption side's CbcEncryptor.
#include "pack/entry_encryption.h"

#include "pack/crypt_cipher.h"
#include "pack/crypt_random.h"

namespace pack {

bool EncryptUnderFreshSalt(const char* password, int version, std::vector<uint8_t>& data, Salt& salt,
                           PackFailure& failure) {
  if (!NewSalt(salt.data())) {
    failure.Set(Exit::Fatal, "the system's random source failed; nothing encrypted");
    return false;
  }
  CbcEncryptor encryptor;
  if (!encryptor.Start(password, salt.data(), version) || !encryptor.EncryptPadded(data)) {
    failure.Set(Exit::Fatal, "cannot encrypt with this password");
    return false;
  }
  return true;
}

}  // namespace pack
