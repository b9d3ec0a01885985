// Writer-side encryption of file data and headers: one CBC stream per key, keyed exactly as
// the reader derives it (same routine, same cache), padded with zeros to whole 16-byte blocks
// as the format stores encrypted data. The password is never copied here beyond the derivation.
#pragma once
#include <cstdint>
#include <vector>

#include "crypt/aes_context.h"

// The derivation mode follows the version the data is written for: 29 hashes without
// keep-input (the schedule write-back of old archives), 36 with it.
bool IsEncryptableVersion(int version);

class CbcEncryptor {
 public:
  // Derives key and vector for the password (ANSI code page, NUL-terminated, the bytes the
  // module's password prompt would produce), the 8-byte salt or null, and the version.
  // Returns false, and encrypts nothing, for an empty password or a version other than 29..36.
  bool Start(const char* password, const uint8_t* salt, int version);

  // Pads data with zero bytes to the next multiple of 16 and encrypts it in place. The chain
  // continues from the previous call, so a stream may be fed in pieces; every piece but the
  // last must then be a whole number of blocks. Returns false, changing nothing, when no
  // Start has succeeded.
  bool EncryptPadded(std::vector<uint8_t>& data);

 private:
  AesContext aes_;
  bool started_ = false;
};
