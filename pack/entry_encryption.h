// Encryption of file data, sub-block data and headers under a fresh random salt each
// time, as readers derive a key per salt.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "pack/pack_error.h"

namespace pack {

using Salt = std::array<uint8_t, 8>;

// Pads data to whole AES blocks and encrypts it in place for a reader of unpack version
// `version`; the salt used is returned in salt. Throws when the random source or the
// password fails.
void EncryptUnderFreshSalt(const char* password, int version, std::vector<uint8_t>& data, Salt& salt);

}  // namespace pack
