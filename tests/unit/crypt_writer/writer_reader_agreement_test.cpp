// Faults where what the writer encrypts is not what the module decrypts: the wrong hashing
// mode for a version, padding that is not zeros to whole blocks, a chain that restarts
// between pieces, and keys or salts handed out when they must not be.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "crypt/aes_context.h"
#include "crypt/key_derivation.h"
#include "pack/crypt_cipher.h"
#include "pack/crypt_random.h"

namespace {

// 29 characters with a salt: long enough for the two hashing modes to give different keys.
const char kPassword[] = "correct horse battery staple!";
const uint8_t kSalt[8] = {1, 2, 3, 4, 5, 6, 7, 8};

std::vector<uint8_t> Payload(size_t size) {
  std::mt19937 random(static_cast<unsigned>(size));
  std::vector<uint8_t> data(size);
  for (uint8_t& b : data) b = static_cast<uint8_t>(random());
  return data;
}

std::vector<uint8_t> ReaderDecrypts(std::vector<uint8_t> data, int version) {
  AesContext aes;
  DeriveKeys(aes, kPassword, kSalt, version >= 36, version < 29, false);
  aes.AesDecryptCbc(data.data(), static_cast<int32_t>(data.size()), data.data());
  return data;
}

}  // namespace

TEST(WriterReaderAgreement, EachVersionDecryptsWithItsOwnModeOnly) {
  const std::vector<uint8_t> plain = Payload(100);
  std::vector<uint8_t> expected = plain;
  expected.resize(112, 0);
  for (int version : {29, 36}) {
    CbcEncryptor encryptor;
    ASSERT_TRUE(encryptor.Start(kPassword, kSalt, version));
    std::vector<uint8_t> data = plain;
    ASSERT_TRUE(encryptor.EncryptPadded(data));
    ASSERT_EQ(data.size(), 112u) << "padded to whole blocks";
    EXPECT_EQ(ReaderDecrypts(data, version), expected) << version;
    EXPECT_NE(ReaderDecrypts(data, version == 29 ? 36 : 29), expected) << version;
  }
}

TEST(WriterReaderAgreement, StreamInPiecesEqualsOneCall) {
  const std::vector<uint8_t> plain = Payload(16 * 9 + 5);
  CbcEncryptor whole;
  ASSERT_TRUE(whole.Start(kPassword, kSalt, 36));
  std::vector<uint8_t> one_call = plain;
  whole.EncryptPadded(one_call);

  CbcEncryptor pieces;
  ASSERT_TRUE(pieces.Start(kPassword, kSalt, 36));
  std::vector<uint8_t> first(plain.begin(), plain.begin() + 16 * 4);
  std::vector<uint8_t> rest(plain.begin() + 16 * 4, plain.end());
  pieces.EncryptPadded(first);
  pieces.EncryptPadded(rest);
  first.insert(first.end(), rest.begin(), rest.end());
  EXPECT_EQ(first, one_call);
}

TEST(WriterReaderAgreement, NoCipherWithoutPasswordOrForUnsupportedVersions) {
  struct Case { const char* password; int version; };
  const Case refused[] = {{"", 36}, {nullptr, 36}, {kPassword, 20}, {kPassword, 28}, {kPassword, 37}};
  for (const Case& c : refused) {
    CbcEncryptor encryptor;
    EXPECT_FALSE(encryptor.Start(c.password, kSalt, c.version)) << c.version;
    std::vector<uint8_t> data = Payload(20);
    EXPECT_FALSE(encryptor.EncryptPadded(data));
    EXPECT_EQ(data, Payload(20)) << "nothing may be encrypted with a key that was never set";
  }
  // A refused Start also ends a cipher that had been started before.
  CbcEncryptor encryptor;
  ASSERT_TRUE(encryptor.Start(kPassword, kSalt, 36));
  EXPECT_FALSE(encryptor.Start("", kSalt, 36));
  std::vector<uint8_t> data = Payload(16);
  EXPECT_FALSE(encryptor.EncryptPadded(data));
}

TEST(WriterReaderAgreement, SaltsComeFromTheSystemSourceAndDiffer) {
  std::set<std::vector<uint8_t>> salts;
  for (int i = 0; i < 16; i++) {
    uint8_t salt[8] = {};
    ASSERT_TRUE(NewSalt(salt));
    salts.insert(std::vector<uint8_t>(salt, salt + 8));
  }
  EXPECT_EQ(salts.size(), 16u);
}
