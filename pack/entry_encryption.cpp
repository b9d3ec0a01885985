// The writer's one way into the cipher: salt from the system's random source, key
// derivation and CBC through the encryption side's CbcEncryptor.
#include "pack/entry_encryption.h"

#include "pack/crypt_cipher.h"
#include "pack/crypt_random.h"

namespace pack {

void EncryptUnderFreshSalt(const char* password, int version, std::vector<uint8_t>& data, Salt& salt) {
  if (!NewSalt(salt.data())) throw PackError(Exit::Fatal, "the system's random source failed; nothing encrypted");
  CbcEncryptor encryptor;
  if (!encryptor.Start(password, salt.data(), version) || !encryptor.EncryptPadded(data))
    throw PackError(Exit::Fatal, "cannot encrypt with this password");
}

}  // namespace pack
