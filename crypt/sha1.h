// SHA-1 as the key derivation uses it: the standard hash, plus the format's mode without
// keep-input, in which whole blocks hashed straight from the caller's data are left holding
// the last sixteen schedule words. Old archives' keys depend on that side effect.
#pragma once
#include <cstdint>

struct Sha1Context {
  uint32_t State[5];     // chaining values H0..H4
  uint32_t BitCount[2];  // message bits hashed so far, low word first
  uint8_t Buffer[64];    // bytes of the current, incomplete block
};

void Sha1Init(Sha1Context& context);
// Without keep_input, whole 64-byte blocks of data are hashed where they lie and rewritten
// (hence the non-const pointer); with keep_input the data is never changed.
void Sha1Update(Sha1Context& context, uint8_t* data, uint32_t length, bool keep_input);
// Delivers H0..H4 as words (not bytes) and wipes the context.
void Sha1Final(Sha1Context& context, uint32_t digest[5], bool keep_input);
