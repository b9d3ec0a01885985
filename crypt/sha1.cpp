// SHA-1 with the format's schedule write-back. Trusts callers for buffer sizes; data is
// read and, without keep-input, written only within the blocks given.
#include "crypt/sha1.h"

#include <cstring>

#include "crypt/secure_wipe.h"

namespace {

// The copy of a block hashed in keep-input mode, so the caller's data stays as it was.
uint8_t Sha1Workspace[64];

inline uint32_t Rotl(uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

inline uint32_t LoadBigEndian(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

inline void StoreLittleEndian(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
  p[2] = static_cast<uint8_t>(value >> 16);
  p[3] = static_cast<uint8_t>(value >> 24);
}

// Rounds run on a local copy of the schedule; what they leave in it is written back to the
// block at the end, which gives the same bytes as storing each word in place as it is made:
// the block ends up holding W64..W79 as little-endian words.
void Transform(uint32_t state[5], uint8_t* block, bool keep_input) {
  uint8_t* words = block;
  if (keep_input) {
    std::memcpy(Sha1Workspace, block, 64);
    words = Sha1Workspace;
  }
  uint32_t w[16];
  for (int t = 0; t < 16; t++) w[t] = LoadBigEndian(words + 4 * t);

  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  // Schedule word t; from 16 on it replaces word t - 16 in the block's slot t mod 16.
  auto schedule = [&w](int t) {
    if (t < 16) return w[t];
    const uint32_t wt = Rotl(w[(t - 3) & 15] ^ w[(t - 8) & 15] ^ w[(t - 14) & 15] ^ w[t & 15], 1);
    w[t & 15] = wt;
    return wt;
  };
  auto round = [&](uint32_t f, uint32_t k, uint32_t wt) {
    const uint32_t next = Rotl(a, 5) + f + e + k + wt;
    e = d;
    d = c;
    c = Rotl(b, 30);
    b = a;
    a = next;
  };
  int t = 0;
  for (; t < 20; t++) round((b & c) | (~b & d), 0x5A827999, schedule(t));
  for (; t < 40; t++) round(b ^ c ^ d, 0x6ED9EBA1, schedule(t));
  for (; t < 60; t++) round((b & c) | (b & d) | (c & d), 0x8F1BBCDC, schedule(t));
  for (; t < 80; t++) round(b ^ c ^ d, 0xCA62C1D6, schedule(t));
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;

  for (int t = 0; t < 16; t++) StoreLittleEndian(words + 4 * t, w[t]);
}

}  // namespace

void Sha1Init(Sha1Context& context) {
  context.State[0] = 0x67452301;
  context.State[1] = 0xEFCDAB89;
  context.State[2] = 0x98BADCFE;
  context.State[3] = 0x10325476;
  context.State[4] = 0xC3D2E1F0;
  context.BitCount[0] = 0;
  context.BitCount[1] = 0;
}

void Sha1Update(Sha1Context& context, uint8_t* data, uint32_t length, bool keep_input) {
  uint32_t j = (context.BitCount[0] >> 3) & 63;
  const uint32_t old_low = context.BitCount[0];
  context.BitCount[0] += length << 3;
  if (context.BitCount[0] < old_low) context.BitCount[1]++;
  context.BitCount[1] += length >> 29;

  uint32_t i = 0;
  if (j + length > 63) {
    i = 64 - j;
    std::memcpy(context.Buffer + j, data, i);
    Transform(context.State, context.Buffer, keep_input);
    // Whole blocks straight from the caller's data: the only ones the write-back reaches.
    for (; i + 63 < length; i += 64) Transform(context.State, data + i, keep_input);
    j = 0;
  }
  if (i < length) std::memcpy(context.Buffer + j, data + i, length - i);
}

void Sha1Final(Sha1Context& context, uint32_t digest[5], bool keep_input) {
  uint8_t length_bytes[8];
  for (int k = 0; k < 8; k++) {
    const uint32_t word = context.BitCount[k < 4 ? 1 : 0];
    length_bytes[k] = static_cast<uint8_t>(word >> ((3 - (k & 3)) * 8));
  }
  uint8_t pad = 0x80;
  Sha1Update(context, &pad, 1, keep_input);
  while ((context.BitCount[0] & 0x1F8) != 0x1C0) {
    pad = 0;
    Sha1Update(context, &pad, 1, keep_input);
  }
  Sha1Update(context, length_bytes, 8, keep_input);
  for (int k = 0; k < 5; k++) digest[k] = context.State[k];

  SecureWipe(length_bytes, sizeof(length_bytes));
  SecureWipe(&context, sizeof(context));
  // The workspace still holds the schedule of the last block; hashing the zeroed buffer
  // overwrites it with zeros.
  if (keep_input) Transform(context.State, context.Buffer, true);
}
