// Faults in the four-entry key cache: a hit that recomputes (or returns another entry's
// key), entries that ignore the salt or the hashing mode, and eviction that replaces
// anything but the oldest entry.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "crypt/aes_context.h"
#include "crypt/key_derivation.h"

namespace {

const uint8_t kSalt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
const uint8_t kOtherSalt[8] = {1, 2, 3, 4, 5, 6, 7, 9};

// A key no derivation produces, planted into an entry: getting it back proves a cache hit.
const uint8_t kPlanted[16] = {0xC0, 0xFF, 0xEE, 0xC0, 0xFF, 0xEE, 0xC0, 0xFF, 0xEE, 0xC0, 0xFF, 0xEE, 0, 1, 2, 3};

bool Derive(const char* password, const uint8_t* salt, bool keep_input) {
  AesContext aes;
  DeriveKeys(aes, password, salt, keep_input, false, false);
  return std::memcmp(aes.RoundKeys[0], kPlanted, 16) == 0;
}

class KeyCacheTest : public testing::Test {
 protected:
  void SetUp() override { WipeKeyCache(); }
  void TearDown() override { WipeKeyCache(); }
};

}  // namespace

TEST_F(KeyCacheTest, SamePasswordSaltAndModeIsServedFromTheCache) {
  EXPECT_FALSE(Derive("secret", kSalt, true));
  EXPECT_EQ(KeyCache.NextSlot, 1u);
  EXPECT_STREQ(KeyCache.Entries[0].Password, "secret");
  std::memcpy(KeyCache.Entries[0].Key, kPlanted, 16);

  EXPECT_TRUE(Derive("secret", kSalt, true));
  EXPECT_EQ(KeyCache.NextSlot, 1u) << "a hit must not take a new entry";
}

TEST_F(KeyCacheTest, SaltModeAndPasswordEachTakeTheirOwnEntry) {
  Derive("secret", kSalt, true);
  std::memcpy(KeyCache.Entries[0].Key, kPlanted, 16);
  struct Case { const char* password; const uint8_t* salt; bool keep_input; };
  const Case misses[] = {
      {"secret", nullptr, true},     // no salt
      {"secret", kOtherSalt, true},  // last salt byte differs
      {"secret", kSalt, false},      // other hashing mode
  };
  uint32_t expected_slot = 1;
  for (const Case& c : misses) {
    EXPECT_FALSE(Derive(c.password, c.salt, c.keep_input)) << c.salt << " " << c.keep_input;
    expected_slot = (expected_slot + 1) & 3;
    EXPECT_EQ(KeyCache.NextSlot, expected_slot);
  }
  // Every variant still finds its own entry, and the planted one is still the first.
  EXPECT_TRUE(Derive("secret", kSalt, true));
  EXPECT_EQ(KeyCache.NextSlot, 0u);
}

TEST_F(KeyCacheTest, FifthKeyReplacesTheOldestEntry) {
  const char* passwords[] = {"one", "two", "three", "four"};
  for (const char* password : passwords) Derive(password, nullptr, true);
  for (int slot = 0; slot < 4; slot++) {
    EXPECT_STREQ(KeyCache.Entries[slot].Password, passwords[slot]);
    std::memcpy(KeyCache.Entries[slot].Key, kPlanted, 16);
  }
  EXPECT_EQ(KeyCache.NextSlot, 0u);

  EXPECT_FALSE(Derive("five", nullptr, true));
  EXPECT_STREQ(KeyCache.Entries[0].Password, "five");
  EXPECT_EQ(KeyCache.NextSlot, 1u);
  EXPECT_FALSE(Derive("one", nullptr, true)) << "the oldest key was evicted and is derived afresh";
  EXPECT_STREQ(KeyCache.Entries[1].Password, "one");
  EXPECT_TRUE(Derive("three", nullptr, true));
  EXPECT_TRUE(Derive("four", nullptr, true));
}

TEST_F(KeyCacheTest, WipeLeavesNoPasswordOrKeyBehind) {
  Derive("secret", kSalt, true);
  WipeKeyCache();
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&KeyCache);
  for (size_t i = 0; i < sizeof(KeyCache); i++) ASSERT_EQ(bytes[i], 0) << i;
}
