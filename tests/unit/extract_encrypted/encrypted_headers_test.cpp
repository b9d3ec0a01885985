// Archives whose headers are encrypted: each block after the main header is a clear salt
// and the AES-encrypted header padded to 16 bytes. The right password walks it; a wrong one
// stops at the first header with the message naming the archive; a header cut off inside
// its cipher text counts only the bytes that were really read and decrypted. The password
// is asked for while the archive is located, once for the whole run; Cancel ends the process.
#include <gtest/gtest.h>

#include "archive/archive_reader.h"
#include "archive/header_buffer.h"
#include "archive_builder.h"
#include "crypt/aes_encrypt.h"
#include "crypt/key_derivation.h"
#include "platform/memory.h"
#include "platform/strings.h"
#include "shell/run_state.h"
#include "test_session.h"

namespace {

using namespace testarc;

constexpr char kPassword[] = "header key";

// A block as stored with encrypted headers; `data` follows the encrypted header unchanged.
Bytes EncryptedBlock(Bytes block, size_t header_size, const Bytes& salt) {
  Bytes header(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(header_size));
  const Bytes data(block.begin() + static_cast<std::ptrdiff_t>(header_size), block.end());
  header.resize((header.size() + 15) / 16 * 16, 0);
  AesContext encryptor;
  DeriveKeys(encryptor, kPassword, salt.data(), true, false, true);
  AesEncryptCbc(encryptor, header.data(), static_cast<int32_t>(header.size()), header.data());
  Bytes out = salt;
  Append(out, header);
  Append(out, data);
  return out;
}

Bytes EncryptedArchive() {
  BlockSpec main;  // in clear: encrypted_headers with encrypt_version 36
  main.type = 0x73;
  main.flags = 0x0080 | 0x0200;
  Put16(main.body, 0);
  Put32(main.body, 0);
  Put8(main.body, 36);
  Entry file;
  file.name = "inner.txt";
  file.data = ToBytes("behind encrypted headers");
  const Bytes file_block = BuildEntry(file);
  Bytes out = kMarkerBytes;
  Append(out, BuildBlock(main));
  Append(out, EncryptedBlock(file_block, file_block.size() - file.data.size(), {1, 1, 2, 3, 5, 8, 13, 21}));
  Append(out, EncryptedBlock(EndBlock(0), 7, {2, 7, 1, 8, 2, 8, 1, 8}));
  return out;
}

TEST(EncryptedHeaders, RightPasswordWalksTheArchive) {
  Session session;
  StrCopyBounded(SessionPassword, kPassword, sizeof SessionPassword);
  ExtractionRun run(session, EncryptedArchive());
  EXPECT_EQ(ReadFile(run.Path("inner.txt")), "behind encrypted headers");
  EXPECT_EQ(run.exit_code, 0) << session.host.AllErrors();
}

TEST(EncryptedHeaders, HeaderOccupiesSaltPlusPaddedSize) {
  Session session;
  StrCopyBounded(SessionPassword, kPassword, sizeof SessionPassword);
  const std::string path = session.Write("enc.qel", EncryptedArchive());
  ArchiveReader reader(nullptr);
  ASSERT_TRUE(reader.OpenArchive(path.c_str(), nullptr));
  EXPECT_TRUE(reader.headers_encrypted);
  const int32_t size = reader.ReadNextHeader();
  ASSERT_GT(size, 0);
  const int64_t padded = (size + 15) / 16 * 16;
  EXPECT_EQ(reader.data_start, 21 + 8 + padded);
  EXPECT_EQ(reader.next_block, reader.data_start + 24);
}

TEST(EncryptedHeaders, WrongPasswordNamesTheArchiveAndStops) {
  Session session;
  StrCopyBounded(SessionPassword, "not it", sizeof SessionPassword);
  ExtractionRun run(session, EncryptedArchive());
  EXPECT_TRUE(run.Files().empty());
  const std::string expected = "CRC failed in the encrypted file " + session.folder + "/a.qel (wrong password ?)";
  EXPECT_TRUE(session.host.HasError(expected)) << session.host.AllErrors();
  EXPECT_EQ(run.exit_code, 3);
}

TEST(EncryptedHeaders, CipherTextCutShortIsRejectedLikeAWrongPassword) {
  Session session;
  StrCopyBounded(SessionPassword, kPassword, sizeof SessionPassword);
  Bytes bytes = EncryptedArchive();
  bytes.resize(21 + 8 + 40);  // the file header's cipher text ends after two and a half blocks
  const std::string path = session.Write("cut.qel", bytes);
  ArchiveReader reader(nullptr);
  ASSERT_TRUE(reader.OpenExisting(path.c_str(), nullptr));
  ASSERT_TRUE(reader.LocateArchive(true));
  EXPECT_TRUE(session.host.HasError("CRC failed in the encrypted file " + path + " (wrong password ?)"));
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_EQ(Session::ExitCode(), 3);
}

// The buffer itself: bytes that were not read, or a final block cut short, never count.
TEST(EncryptedHeaders, BufferCountsOnlyWholeDecryptedBlocksThatWereRead) {
  Session session;
  const std::string path = session.Write("raw.bin", Bytes(40, 0xAB));
  DiskFile file;
  ASSERT_TRUE(file.OpenExisting(path.c_str(), nullptr));
  AesContext cipher;
  const uint8_t key[16] = {}, iv[16] = {};
  cipher.AesInit(AesDecryptDirection, key, iv);
  HeaderBuffer header(file, &cipher);
  header.Fill(7);
  EXPECT_EQ(header.filled, 7u);
  EXPECT_EQ(header.Padding(), 9u);
  header.Fill(60);  // needs 64 more bytes; 24 remain in the file, one whole block of them
  EXPECT_EQ(header.filled, 32u);
  EXPECT_EQ(header.Padding(), 0u);
}

// The start dialog reads the setup script first: that is where the prompt appears, and the
// extraction after it needs no second one.
TEST(EncryptedHeaders, PasswordIsAskedWhileLocatingAndOnlyOnceInARun) {
  Session session;
  session.host.password_answer = kPassword;
  const std::string path = session.Write("a.qel", EncryptedArchive());
  uint32_t length = 0;
  MemFree(ReadModuleComment(path.c_str(), &length));
  EXPECT_EQ(session.host.password_prompts, std::vector<std::string>{path});
  ExtractionRun run(session, EncryptedArchive());
  EXPECT_EQ(session.host.password_prompts.size(), 1u);
  EXPECT_EQ(ReadFile(run.Path("inner.txt")), "behind encrypted headers");
  EXPECT_EQ(run.exit_code, 0) << session.host.AllErrors();
}

TEST(EncryptedHeaders, CancelledPromptEndsTheProcessAsAUserBreak) {
  Session session;
  session.host.password_answer = nullptr;
  const std::string path = session.Write("a.qel", EncryptedArchive());
  uint32_t length = 0;
  EXPECT_EXIT(ReadModuleComment(path.c_str(), &length), ::testing::ExitedWithCode(255), "");
}

}  // namespace
