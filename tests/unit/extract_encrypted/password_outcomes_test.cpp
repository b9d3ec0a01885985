// Encrypted stored entries through the whole driver: the right password gives the data,
// a wrong one is a CRC failure naming the password as the likely cause, and the output is
// removed. The cipher text is made with the writer-side AES, independent of the reader.
#include <gtest/gtest.h>

#include <cstring>

#include "archive_builder.h"
#include "crypt/aes_encrypt.h"
#include "crypt/key_derivation.h"
#include "platform/strings.h"
#include "shell/run_state.h"
#include "test_session.h"

namespace {

using namespace testarc;

Bytes EncryptPadded(const std::string& plain, const char* password, const Bytes& salt) {
  Bytes data(plain.begin(), plain.end());
  data.resize((data.size() + 15) / 16 * 16, 0);
  AesContext encryptor;
  DeriveKeys(encryptor, password, salt.data(), true, false, true);
  AesEncryptCbc(encryptor, data.data(), static_cast<int32_t>(data.size()), data.data());
  return data;
}

Entry EncryptedStored(const std::string& name, const std::string& plain, const char* password) {
  const Bytes salt = {9, 8, 7, 6, 5, 4, 3, 2};
  Entry entry;
  entry.name = name;
  entry.flags = 0x8000 | 0x0004 | 0x0400;
  entry.salt = salt;
  entry.unpack_version = 36;
  entry.data = EncryptPadded(plain, password, salt);
  entry.unpacked_size = static_cast<uint32_t>(plain.size());
  entry.crc_of_data = false;
  entry.data_crc = BitwiseCrc32(plain);
  return entry;
}

TEST(PasswordOutcomes, RightPasswordGivesTheData) {
  Session session;
  StrCopyBounded(SessionPassword, "opensesame", sizeof SessionPassword);
  ExtractionRun run(session, Archive({BuildEntry(EncryptedStored("s.txt", "the secret text", "opensesame"))}));
  EXPECT_EQ(ReadFile(run.Path("s.txt")), "the secret text");
  EXPECT_EQ(run.exit_code, 0) << session.host.AllErrors();
}

TEST(PasswordOutcomes, WrongPasswordIsACrcFailureAndRemovesEveryOutput) {
  Session session;
  StrCopyBounded(SessionPassword, "guess", sizeof SessionPassword);
  ExtractionRun run(session, Archive({BuildEntry(EncryptedStored("a.txt", "alpha", "right")),
                                      BuildEntry(EncryptedStored("b.txt", "beta", "right"))}));
  EXPECT_TRUE(run.Files().empty());
  EXPECT_TRUE(session.host.HasError("CRC failed in the encrypted file a.txt (wrong password ?)"));
  EXPECT_TRUE(session.host.HasError("CRC failed in the encrypted file b.txt (wrong password ?)"));
  EXPECT_EQ(run.exit_code, 3);
}

}  // namespace
