// Published SHA-1 (FIPS 180) and AES-128 (FIPS-197, SP 800-38A) results: a wrong table,
// round, key schedule, byte order or padding rule shows here.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "crypt/aes_context.h"
#include "crypt/aes_encrypt.h"
#include "crypt/aes_paths.h"
#include "crypt/sha1.h"

namespace {

// Reads the text two characters at a time as hex bytes, so a trailing odd character is dropped,
// and std::stoi throws on a pair that is not hex.
std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
  return bytes;
}

// Each snprintf call writes eight digits plus a terminating NUL at offset 8 * k, and the next call
// overwrites that NUL. The last one lands at text[40], so the 41-byte buffer ends terminated.
std::string DigestHex(const uint32_t digest[5]) {
  char text[41];
  for (int k = 0; k < 5; k++) std::snprintf(text + 8 * k, 9, "%08x", digest[k]);
  return text;
}

// Takes the message by value because, without keep_input, Sha1Update may overwrite whole blocks it
// hashes in place, and a caller's vector must survive for the next mode and split. The last piece
// is whatever is left: for 1000000 bytes in pieces of 63 that is 15873 calls of 63 and one of 1.
std::string Sha1Of(std::vector<uint8_t> data, bool keep_input, size_t piece) {
  Sha1Context context;
  Sha1Init(context);
  for (size_t at = 0; at < data.size(); at += piece) {
    const size_t n = std::min(piece, data.size() - at);
    Sha1Update(context, data.data() + at, static_cast<uint32_t>(n), keep_input);
  }
  uint32_t digest[5];
  Sha1Final(context, digest, keep_input);
  return DigestHex(digest);
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

// Four messages times two modes times five split sizes gives forty digests, and every one must
// match the published value.
TEST(Sha1PublishedVectors, BothModesAndAnySplitGiveTheStandardDigest) {
  struct Case { std::vector<uint8_t> message; const char* digest; };
  const Case cases[] = {
      {Bytes(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {Bytes("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {Bytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"), "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::vector<uint8_t>(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const Case& c : cases) {
    for (bool keep_input : {true, false}) {
      // Pieces of 1, 63 and 64 push the context's buffer across block boundaries at different
      // points. 1 << 20 is larger than every message, so the whole message goes in one call.
      for (size_t piece : {size_t{1}, size_t{63}, size_t{64}, size_t{1000}, size_t{1} << 20}) {
        EXPECT_EQ(Sha1Of(c.message, keep_input, piece), c.digest)
            << c.message.size() << " bytes, keep " << keep_input << ", piece " << piece;
      }
    }
  }
}

// With a zero IV, CBC decryption of a single block equals plain block decryption, so the FIPS-197
// single-block vector applies. AesDecryptCbc returns the number of bytes it handled.
TEST(AesPublishedVectors, Fips197BlockDecryptsWithZeroChain) {
  const std::vector<uint8_t> key = Hex("000102030405060708090a0b0c0d0e0f");
  const std::vector<uint8_t> cipher = Hex("69c4e0d86a7b0430d8cdb78070b4c55a");
  const uint8_t zero_iv[16] = {};
  AesContext aes;
  aes.AesInit(AesDecryptDirection, key.data(), zero_iv);
  uint8_t plain[16];
  ASSERT_EQ(aes.AesDecryptCbc(cipher.data(), 16, plain), 16);
  EXPECT_EQ(std::vector<uint8_t>(plain, plain + 16), Hex("00112233445566778899aabbccddeeff"));
}

// SP 800-38A F.1.1 (ECB, run as CBC with a zero chain one block at a time) and F.2.1 (CBC).
TEST(AesPublishedVectors, Sp80038aEcbAndCbcBothDirections) {
  const std::vector<uint8_t> key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
  const std::vector<uint8_t> plain = Hex(
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
  const std::vector<uint8_t> ecb = Hex(
      "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
      "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4");
  const std::vector<uint8_t> cbc = Hex(
      "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
      "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
  const std::vector<uint8_t> iv = Hex("000102030405060708090a0b0c0d0e0f");
  const uint8_t zero_iv[16] = {};

  // Fresh contexts for each block keep the chain at zero, so each CBC step reduces to ECB and the
  // F.1.1 blocks can be checked one by one.
  for (size_t block = 0; block < 4; block++) {
    AesContext decrypt;
    decrypt.AesInit(AesDecryptDirection, key.data(), zero_iv);
    AesContext encrypt;
    encrypt.AesInit(AesEncryptDirection, key.data(), zero_iv);
    uint8_t out[16];
    decrypt.AesDecryptCbc(ecb.data() + 16 * block, 16, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 16), std::vector<uint8_t>(plain.begin() + 16 * block, plain.begin() + 16 * block + 16));
    AesEncryptCbc(encrypt, plain.data() + 16 * block, 16, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 16), std::vector<uint8_t>(ecb.begin() + 16 * block, ecb.begin() + 16 * block + 16));
  }

  AesContext decrypt;
  decrypt.AesInit(AesDecryptDirection, key.data(), iv.data());
  std::vector<uint8_t> out(64);
  EXPECT_EQ(decrypt.AesDecryptCbc(cbc.data(), 64, out.data()), 64);
  EXPECT_EQ(out, plain);
  // After the call, ChainBlock holds the last cipher block, which is what lets a later call
  // continue the same chain.
  EXPECT_EQ(std::vector<uint8_t>(decrypt.ChainBlock, decrypt.ChainBlock + 16), std::vector<uint8_t>(cbc.end() - 16, cbc.end()));

  // Each block path on its own, whichever one the context picked at run time.
  std::vector<uint8_t> chain = iv;
  // Clearing out first means a path that writes nothing cannot pass on bytes left by the earlier
  // decryption.
  std::fill(out.begin(), out.end(), 0);
  // The block paths take the round keys, a chain buffer they update, and a count of 16-byte blocks
  // (4 here, so 64 bytes). chain is reset to the IV before each path runs.
  AesPortableDecryptCbc(decrypt.RoundKeys, chain.data(), cbc.data(), 4, out.data());
  EXPECT_EQ(out, plain);
  // The hardware path is only exercised where the processor reports it. Elsewhere, only the
  // portable path is checked.
  if (AesHardwareAvailable()) {
    chain = iv;
    std::fill(out.begin(), out.end(), 0);
    AesHardwareDecryptCbc(decrypt.RoundKeys, chain.data(), cbc.data(), 4, out.data());
    EXPECT_EQ(out, plain);
  }

  AesContext encrypt;
  encrypt.AesInit(AesEncryptDirection, key.data(), iv.data());
  EXPECT_EQ(AesEncryptCbc(encrypt, plain.data(), 64, out.data()), 64);
  EXPECT_EQ(out, cbc);
}

TEST(AesPublishedVectors, Fips197KeyExpansionLastRoundKey) {
  // FIPS-197 A.1: the last round key of 2b7e1516...; the decrypt schedule keeps rounds 0 and 10.
  const std::vector<uint8_t> key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
  const uint8_t iv[16] = {};
  // Both directions are checked because the decrypt schedule differs from the encrypt one, yet
  // both must keep the same first and last round keys.
  for (AesDirection direction : {AesEncryptDirection, AesDecryptDirection}) {
    AesContext aes;
    aes.AesInit(direction, key.data(), iv);
    EXPECT_EQ(std::vector<uint8_t>(aes.RoundKeys[10], aes.RoundKeys[10] + 16), Hex("d014f9a8c9ee2589e13f0cc8b6630ca6"));
    EXPECT_EQ(std::vector<uint8_t>(aes.RoundKeys[0], aes.RoundKeys[0] + 16), key);
  }
}
