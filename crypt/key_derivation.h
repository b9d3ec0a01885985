// Password-to-key derivation of the format (262144 SHA-1 rounds over the UTF-16 password and
// an optional 8-byte salt) with the process-wide four-entry cache that spares repeating it.
// Passwords arrive narrow, in the ANSI code page, NUL-terminated; at most 127 bytes are used.
#pragma once
#include <cstdint>

#include "crypt/aes_context.h"

struct KeyCacheEntry {
  uint8_t Key[16];
  uint8_t Iv[16];
  char Password[128];  // narrow, NUL-terminated
  bool HasSalt;
  uint8_t Salt[8];
  bool KeepInput;  // the hashing mode the key was derived with
};
static_assert(sizeof(KeyCacheEntry) == 170);

// Lives for the whole process; replaced round-robin, oldest entry first.
struct KeyCacheTable {
  KeyCacheEntry Entries[4];
  uint32_t NextSlot;
};
extern KeyCacheTable KeyCache;

// Sets up aes with the key and vector for password and salt (null = no salt). keep_input is
// true when the governing version is 36 or more. An empty password or old_only (versions
// below 29, which have no cipher here) leaves aes untouched. encrypt selects the direction.
void DeriveKeys(AesContext& aes, const char* password, const uint8_t* salt, bool keep_input,
                bool old_only, bool encrypt);

// Wipes every cached password and key; for the shutdown sequence, after the last derivation.
void WipeKeyCache();
