// Faults in the password-to-key derivation: wrong password bytes, salt placement, round
// counter, vector sampling or key byte order, and the two hashing modes mixed up (old
// archives with long passwords need the schedule write-back). Expected keys were computed
// independently from the description of the derivation.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "crypt/aes_context.h"
#include "crypt/key_derivation.h"

namespace {

// A fixed 8-byte salt; the pinned key values below depend on it.
const uint8_t kSalt[8] = {1, 2, 3, 4, 5, 6, 7, 8};

// Lowercase hex with two digits per byte, high nibble first, to match the pinned strings.
std::string HexOf(const uint8_t* bytes, size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < size; i++) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

// Key and vector as the derivation leaves them: round key 0 is the key itself.
std::string Derive(const std::string& password, const uint8_t* salt, bool keep_input) {
  AesContext aes;
  // keep_input is passed through, old_only is false and the encrypt flag is false, so the context
  // must end up in the decrypt direction.
  DeriveKeys(aes, password.c_str(), salt, keep_input, false, false);
  EXPECT_EQ(aes.Direction, AesDecryptDirection);
  // The result is 32 hex digits of key, a space, then 32 hex digits of IV.
  return HexOf(aes.RoundKeys[0], 16) + " " + HexOf(aes.ChainBlock, 16);
}

}  // namespace

TEST(DerivedKeys, PinnedKeysInBothModes) {
  struct Case { std::string password; bool salted; bool keep_input; const char* key_and_iv; };
  // Rows that differ only in keep_input share a key only when the password is short. The
  // 126-character row pins the value the next test expects for longer passwords.
  const Case cases[] = {
      {"password", false, true, "9bde0a0b8000e732fe25f1ba7e77012c 353b447f82c586792fc594e64c4e67f9"},
      {"password", true, true, "413960312dec09cdfb250251fe1be37c e32ca60bca0ab1c28908804ee237a3a8"},
      {"correct horse battery staple!", true, true, "1846edf38c1833cdb5f77b7700568046 b9abe1c00c347ffcef481e19b117602c"},
      {"correct horse battery staple!", true, false, "98807e10abf05b356d9480017231f397 b9e901c61f18d5ab896f2363a664237d"},
      {"abcdefghijklmnopqrstuvwxyz0123456", false, true, "fcd79308e925c45ca198210223a93c86 63532311e9f87e626e95a2bbd07a7234"},
      {"abcdefghijklmnopqrstuvwxyz0123456", false, false, "9fc4e6f9decb0b56205dc077db1a256a 63f50cbcd2315b361e3ed6e4fd64f28c"},
      {"abcdefghijklmnopqrstuvwxyz012345", false, false, "036f38caeb0107c1906ce24cf8b53cc3 8e7ba4b5e2e515387415a6c02a876a82"},
      {std::string(126, 'x'), true, false, "121efc287adb05f06c71dcfbe212b47a 0d2df734c9f3d9ef35bcd21b625133eb"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Derive(c.password, c.salted ? kSalt : nullptr, c.keep_input), c.key_and_iv)
        << c.password.size() << " characters, salt " << c.salted << ", keep " << c.keep_input;
  }
}

TEST(DerivedKeys, ModesAgreeExactlyWhilePasswordBytesFitInOneBlock) {
  struct Case { size_t characters; bool salted; bool modes_agree; };
  // The boundaries match two bytes per character plus the salt filling 64 bytes: 28*2+8 = 64 and
  // 32*2 = 64. One more character makes the two modes differ.
  const Case cases[] = {{28, true, true}, {29, true, false}, {32, false, true}, {33, false, false}};
  for (const Case& c : cases) {
    const std::string password(c.characters, 'q');
    const uint8_t* salt = c.salted ? kSalt : nullptr;
    EXPECT_EQ(Derive(password, salt, true) == Derive(password, salt, false), c.modes_agree)
        << c.characters << " characters, salt " << c.salted;
  }
}

TEST(DerivedKeys, PasswordBeyond126CharactersIsCutThere) {
  // 126 units and the terminator fill the conversion limit; a longer password keeps those.
  const std::string long_password(127, 'x');
  // This is the same value as the 126-character row of the pinned table, so the 127th character
  // has no effect.
  EXPECT_EQ(Derive(long_password, kSalt, false), "121efc287adb05f06c71dcfbe212b47a 0d2df734c9f3d9ef35bcd21b625133eb");
  EXPECT_EQ(Derive(std::string(300, 'x'), kSalt, false), Derive(long_password, kSalt, false));
}

TEST(DerivedKeys, EmptyPasswordOrOldVersionLeavesTheContextAsItWas) {
  const uint8_t key[16] = {9, 9, 9};
  const uint8_t iv[16] = {7, 7, 7};
  struct Case { const char* password; bool old_only; };
  // An empty password, a null password and old_only each must leave the key and IV exactly as
  // AesInit set them.
  const Case cases[] = {{"", false}, {nullptr, false}, {"password", true}};
  for (const Case& c : cases) {
    AesContext aes;
    aes.AesInit(AesDecryptDirection, key, iv);
    DeriveKeys(aes, c.password, kSalt, true, c.old_only, false);
    // After AesInit, round key 0 is the key itself, so comparing it with key shows the derivation
    // did not run.
    EXPECT_EQ(HexOf(aes.RoundKeys[0], 16), HexOf(key, 16));
    EXPECT_EQ(HexOf(aes.ChainBlock, 16), HexOf(iv, 16));
  }
}

TEST(DerivedKeys, EncryptFlagGivesTheSameKeyForTheOtherDirection) {
  AesContext aes;
  DeriveKeys(aes, "password", nullptr, true, false, true);
  EXPECT_EQ(aes.Direction, AesEncryptDirection);
  // The pinned value is the unsalted keep_input "password" row above, so only the direction
  // differs.
  EXPECT_EQ(HexOf(aes.RoundKeys[0], 16) + " " + HexOf(aes.ChainBlock, 16),
            "9bde0a0b8000e732fe25f1ba7e77012c 353b447f82c586792fc594e64c4e67f9");
}
