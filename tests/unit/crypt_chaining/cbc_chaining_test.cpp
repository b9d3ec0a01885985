// Faults in CBC chaining and buffer handling: a chain not carried across calls, ciphertext
// overwritten before it is saved (in-place use), partial blocks touched, and the two block
// paths drifting apart on the lane boundaries of the instruction path.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "crypt/aes_context.h"
#include "crypt/aes_encrypt.h"
#include "crypt/aes_paths.h"

namespace {

// The generator is seeded with a fixed value in each test, so the keys and data repeat from run to
// run.
std::vector<uint8_t> RandomBytes(std::mt19937& random, size_t size) {
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

struct Keyed {
  std::vector<uint8_t> key, iv;
};

Keyed RandomKey(std::mt19937& random) { return {RandomBytes(random, 16), RandomBytes(random, 16)}; }

// Takes data by value and encrypts it in place. The return must count only whole blocks, for
// example 4800 for 300 blocks.
std::vector<uint8_t> Encrypt(const Keyed& k, std::vector<uint8_t> data) {
  AesContext aes;
  aes.AesInit(AesEncryptDirection, k.key.data(), k.iv.data());
  EXPECT_EQ(AesEncryptCbc(aes, data.data(), static_cast<int32_t>(data.size()), data.data()),
            static_cast<int>(data.size() / 16 * 16));
  return data;
}

}  // namespace

TEST(CbcChaining, RoundTripInOneCallAndInPiecesOfWholeBlocks) {
  std::mt19937 random(1);
  const Keyed k = RandomKey(random);
  const std::vector<uint8_t> plain = RandomBytes(random, 16 * 300);
  const std::vector<uint8_t> cipher = Encrypt(k, plain);
  // This guards against an encryptor that leaves data unchanged, which would make every round trip
  // below pass without testing anything.
  ASSERT_NE(cipher, plain);

  // Pieces straddle the eight-block lanes of the instruction path on purpose.
  const std::vector<std::vector<size_t>> splits = {{300}, {1, 1, 1, 297}, {7, 8, 9, 16, 260}, {4, 4, 4, 4, 284}};
  // Each split's block counts add up to 300. A fresh context per split starts the chain from the
  // IV, so the output only matches if the chain carries over from call to call.
  for (const auto& split : splits) {
    AesContext aes;
    aes.AesInit(AesDecryptDirection, k.key.data(), k.iv.data());
    std::vector<uint8_t> out(cipher.size());
    size_t at = 0;
    for (size_t blocks : split) {
      EXPECT_EQ(aes.AesDecryptCbc(cipher.data() + at, static_cast<int32_t>(16 * blocks), out.data() + at),
                static_cast<int>(16 * blocks));
      at += 16 * blocks;
    }
    EXPECT_EQ(out, plain) << split.size() << " pieces";
  }

  // The writer side chains across calls the same way.
  AesContext enc;
  enc.AesInit(AesEncryptDirection, k.key.data(), k.iv.data());
  std::vector<uint8_t> pieces = plain;
  // The plain text is encrypted in two calls, 13 blocks and then the remaining 287, and must give
  // the same cipher text as one call.
  AesEncryptCbc(enc, pieces.data(), 16 * 13, pieces.data());
  AesEncryptCbc(enc, pieces.data() + 16 * 13, static_cast<int32_t>(pieces.size() - 16 * 13), pieces.data() + 16 * 13);
  EXPECT_EQ(pieces, cipher);
}

TEST(CbcChaining, InPlaceEqualsSeparateOutput) {
  std::mt19937 random(2);
  const Keyed k = RandomKey(random);
  // The block counts are 1, 8, 9 and 77: below one eight-block lane, exactly one lane, just past
  // it, and many lanes with a remainder of 5.
  for (size_t blocks : {size_t{1}, size_t{8}, size_t{9}, size_t{77}}) {
    const std::vector<uint8_t> cipher = RandomBytes(random, 16 * blocks);
    AesContext separate_aes;
    separate_aes.AesInit(AesDecryptDirection, k.key.data(), k.iv.data());
    std::vector<uint8_t> separate(cipher.size());
    separate_aes.AesDecryptCbc(cipher.data(), static_cast<int32_t>(cipher.size()), separate.data());

    AesContext in_place_aes;
    in_place_aes.AesInit(AesDecryptDirection, k.key.data(), k.iv.data());
    std::vector<uint8_t> in_place = cipher;
    in_place_aes.AesDecryptCbc(in_place.data(), static_cast<int32_t>(in_place.size()), in_place.data());
    EXPECT_EQ(in_place, separate) << blocks;
    // The chain is the last ciphertext block, not the last plaintext one.
    EXPECT_EQ(std::vector<uint8_t>(in_place_aes.ChainBlock, in_place_aes.ChainBlock + 16),
              std::vector<uint8_t>(cipher.end() - 16, cipher.end()));
  }
}

TEST(CbcChaining, PartialAndEmptyLengthsTouchNothingBeyondWholeBlocks) {
  std::mt19937 random(3);
  const Keyed k = RandomKey(random);
  const std::vector<uint8_t> cipher = RandomBytes(random, 48);
  struct Case { const uint8_t* input; int32_t length; int result; };
  // Lengths of 31 and 47 round down to 16 and 32. Lengths of 15 and 0, a negative length and a
  // null input all process nothing.
  const Case cases[] = {
      {cipher.data(), 31, 16}, {cipher.data(), 15, 0}, {cipher.data(), 0, 0},
      {cipher.data(), -16, 0}, {nullptr, 32, 0},       {cipher.data(), 47, 32},
  };
  for (const Case& c : cases) {
    AesContext aes;
    aes.AesInit(AesDecryptDirection, k.key.data(), k.iv.data());
    std::vector<uint8_t> out(48, 0xA5);
    EXPECT_EQ(aes.AesDecryptCbc(c.input, c.length, out.data()), c.result) << c.length;
    // Every byte past the reported count must keep the 0xA5 filler.
    for (size_t i = static_cast<size_t>(c.result); i < out.size(); i++) ASSERT_EQ(out[i], 0xA5) << c.length << " at " << i;
    // After a call the chain is the last cipher block processed; for a length of 31 that is cipher
    // bytes 0 to 15. When nothing is processed, the chain stays the IV.
    const uint8_t* expected_chain = c.result == 0 ? k.iv.data() : cipher.data() + c.result - 16;
    EXPECT_EQ(std::vector<uint8_t>(aes.ChainBlock, aes.ChainBlock + 16), std::vector<uint8_t>(expected_chain, expected_chain + 16))
        << c.length;
  }
}

TEST(CbcChaining, ContextWithoutKeyDecryptsWithoutFault) {
  // Entries of versions below 29 run their data through a context no key was set for.
  const uint8_t cipher[32] = {1, 2, 3};
  uint8_t out[32];
  AesContext aes;
  // AesInit is never called here; the test only checks that all 32 bytes are reported as
  // processed.
  EXPECT_EQ(aes.AesDecryptCbc(cipher, 32, out), 32);
}

TEST(CbcChaining, HardwareAndPortablePathsAgreeOnRandomData) {
  if (!AesHardwareAvailable()) GTEST_SKIP() << "no AES instructions on this processor";
  std::mt19937 random(4);
  for (size_t blocks = 0; blocks <= 40; blocks++) {
    const Keyed k = RandomKey(random);
    AesContext aes;
    aes.AesInit(AesDecryptDirection, k.key.data(), k.iv.data());
    // Blocks run from 0 to 40, and the last round uses 40 + 1000 = 1040 blocks, so long runs cross
    // many lanes.
    const std::vector<uint8_t> cipher = RandomBytes(random, 16 * blocks + 16 * 1000 * (blocks == 40));
    const size_t count = cipher.size() / 16;

    std::vector<uint8_t> portable(cipher.size());
    // Each path gets its own copy of the IV as its chain, which the call updates in place, so the
    // two final chains can be compared.
    std::vector<uint8_t> portable_chain = k.iv;
    AesPortableDecryptCbc(aes.RoundKeys, portable_chain.data(), cipher.data(), count, portable.data());
    std::vector<uint8_t> hardware(cipher.size());
    std::vector<uint8_t> hardware_chain = k.iv;
    AesHardwareDecryptCbc(aes.RoundKeys, hardware_chain.data(), cipher.data(), count, hardware.data());
    ASSERT_EQ(hardware, portable) << count << " blocks";
    ASSERT_EQ(hardware_chain, portable_chain) << count << " blocks";

    // Either path may continue the stream the other began.
    const std::vector<uint8_t> more = RandomBytes(random, 16 * 11);
    std::vector<uint8_t> a(more.size()), b(more.size());
    // The chains are swapped: the portable path continues from the hardware chain and the hardware
    // path from the portable one. This is valid because the two chains were just asserted equal.
    AesPortableDecryptCbc(aes.RoundKeys, hardware_chain.data(), more.data(), 11, a.data());
    AesHardwareDecryptCbc(aes.RoundKeys, portable_chain.data(), more.data(), 11, b.data());
    ASSERT_EQ(a, b);
  }
}
