// Password-to-key derivation and its cache. Trusts the password to be NUL-terminated within
// 128 bytes at most as far as it reads (it never reads beyond 127 bytes) and the salt, when
// given, to hold 8 bytes. Every local copy of the password or its hash is wiped before return.
#include "crypt/key_derivation.h"

#include <cstring>

#include "crypt/secure_wipe.h"
#include "crypt/sha1.h"
#include "platform/strings.h"

KeyCacheTable KeyCache;

namespace {

constexpr uint32_t kRounds = 0x40000;
constexpr uint32_t kIvStep = kRounds / 16;
constexpr size_t kPasswordUnits = 128;  // the last unit is always the terminator

bool Matches(const KeyCacheEntry& entry, const char* password, const uint8_t* salt, bool keep_input) {
  if (std::strcmp(entry.Password, password) != 0) return false;
  if (entry.HasSalt != (salt != nullptr) || entry.KeepInput != keep_input) return false;
  return salt == nullptr || std::memcmp(entry.Salt, salt, 8) == 0;
}

// Fills key and iv from the UTF-16 password and salt: 262144 rounds of hashing the password
// bytes and a 3-byte round counter, one vector byte taken every 16384 rounds.
void ComputeKeys(const char* password, const uint8_t* salt, bool keep_input, uint8_t key[16], uint8_t iv[16]) {
  char16_t units[kPasswordUnits] = {};
  // A password needing more units than the limit is cut there by the conversion.
  AnsiToWide(password, units, kPasswordUnits - 1);
  units[kPasswordUnits - 1] = 0;

  uint8_t p[kPasswordUnits * 2 + 8];
  uint32_t length = 0;
  for (size_t u = 0; units[u] != 0; u++) {
    p[length++] = static_cast<uint8_t>(units[u]);
    p[length++] = static_cast<uint8_t>(units[u] >> 8);
  }
  if (salt != nullptr) {
    std::memcpy(p + length, salt, 8);
    length += 8;
  }

  Sha1Context context;
  Sha1Init(context);
  uint32_t digest[5];
  for (uint32_t i = 0; i < kRounds; i++) {
    // Without keep-input this may rewrite whole blocks of p, and later rounds hash the result.
    Sha1Update(context, p, length, keep_input);
    uint8_t counter[3] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i >> 16)};
    Sha1Update(context, counter, 3, keep_input);
    if (i % kIvStep == 0) {
      Sha1Context snapshot = context;
      Sha1Final(snapshot, digest, keep_input);
      iv[i / kIvStep] = static_cast<uint8_t>(digest[4]);
    }
  }
  Sha1Final(context, digest, keep_input);
  for (int k = 0; k < 4; k++)
    for (int j = 0; j < 4; j++) key[4 * k + j] = static_cast<uint8_t>(digest[k] >> (8 * j));

  SecureWipe(units, sizeof(units));
  SecureWipe(p, sizeof(p));
  SecureWipe(digest, sizeof(digest));
}

}  // namespace

void DeriveKeys(AesContext& aes, const char* password, const uint8_t* salt, bool keep_input, bool old_only,
                bool encrypt) {
  if (password == nullptr || password[0] == 0 || old_only) return;
  char narrow[sizeof(KeyCacheEntry::Password)] = {};
  for (size_t n = 0; n + 1 < sizeof(narrow) && password[n] != 0; n++) narrow[n] = password[n];

  uint8_t key[16];
  uint8_t iv[16];
  bool found = false;
  for (const KeyCacheEntry& entry : KeyCache.Entries) {
    if (Matches(entry, narrow, salt, keep_input)) {
      std::memcpy(key, entry.Key, 16);
      std::memcpy(iv, entry.Iv, 16);
      found = true;
      break;
    }
  }
  if (!found) {
    ComputeKeys(narrow, salt, keep_input, key, iv);
    KeyCacheEntry& entry = KeyCache.Entries[KeyCache.NextSlot];
    std::memcpy(entry.Key, key, 16);
    std::memcpy(entry.Iv, iv, 16);
    std::memcpy(entry.Password, narrow, sizeof(narrow));
    entry.HasSalt = salt != nullptr;
    if (salt != nullptr)
      std::memcpy(entry.Salt, salt, 8);
    else
      std::memset(entry.Salt, 0, 8);
    entry.KeepInput = keep_input;
    KeyCache.NextSlot = (KeyCache.NextSlot + 1) & 3;
  }
  aes.AesInit(encrypt ? AesEncryptDirection : AesDecryptDirection, key, iv);
  SecureWipe(narrow, sizeof(narrow));
  SecureWipe(key, sizeof(key));
  SecureWipe(iv, sizeof(iv));
}

void WipeKeyCache() { SecureWipe(&KeyCache, sizeof(KeyCache)); }
