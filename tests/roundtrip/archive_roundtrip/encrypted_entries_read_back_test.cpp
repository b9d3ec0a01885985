// Catches encrypted entries the reader cannot decrypt or checks wrongly: the writer's
// salts, padding and flags against the module's own key derivation and CBC decryption.
#include <gtest/gtest.h>

#include <algorithm>

#include "qel_runner.h"

namespace qel_test {
namespace {

// Both password files end in a newline, and the same right.txt is used to write and to read, so
// this test passes however that newline is treated.
TEST(EncryptedEntries, RightWrongAndMissingPassword) {
  const fs::path root = FreshFolder("encrypted");
  // The empty entry exercises encryption of zero bytes, next to the padded and whole-block sizes
  // below.
  WriteBytes(root / "in" / "empty", "");
  WriteBytes(root / "in" / "odd.txt", std::string(17, 'q'));        // padded to 32
  WriteBytes(root / "in" / "block.bin", std::string(4096, '\x5A'));  // whole blocks
  WriteBytes(root / "right.txt", "correct horse\n");
  WriteBytes(root / "wrong.txt", "incorrect horse\n");
  const QelRun add = RunQel({"a", "--password-file", "right.txt", "enc.qel", "in"}, root);
  ASSERT_EQ(add.exit_code, 0) << add.output;

  const QelRun list = RunQel({"l", "enc.qel"}, root);
  // Listing runs without a password here, since only file data is encrypted, but each entry must
  // still be marked as encrypted.
  EXPECT_NE(list.output.find("encrypted"), std::string::npos) << list.output;
  const std::vector<uint8_t> archive = ReadBytes(root / "enc.qel");
  const std::string clear(4096, '\x5A');
  // Only the first 64 bytes of the 4096-byte run are searched for, so finding them anywhere in the
  // archive means plaintext reached it.
  EXPECT_EQ(std::search(archive.begin(), archive.end(), clear.begin(), clear.begin() + 64), archive.end())
      << "file data is stored in the clear";

  EXPECT_EQ(RunQel({"t", "--password-file", "right.txt", "enc.qel"}, root).exit_code, 0);
  const QelRun extract = RunQel({"x", "-o", "out", "--password-file", "right.txt", "enc.qel"}, root);
  ASSERT_EQ(extract.exit_code, 0) << extract.output;
  // TreeContents compares names and bytes, so the empty entry and both padded sizes must come back
  // exactly.
  EXPECT_EQ(TreeContents(root / "out" / "in"), TreeContents(root / "in"));

  const QelRun wrong = RunQel({"t", "--password-file", "wrong.txt", "enc.qel"}, root);
  // A wrong password must be reported as such, with exit code 3.
  EXPECT_EQ(wrong.exit_code, 3) << wrong.output;
  EXPECT_NE(wrong.output.find("wrong password"), std::string::npos) << wrong.output;

  // Without any password the test command must fail; any nonzero code is accepted.
  EXPECT_NE(RunQel({"t", "enc.qel"}, root).exit_code, 0);
}

TEST(EncryptedEntries, EncryptedHeadersHideNamesAndComment) {
  const fs::path root = FreshFolder("encrypted-headers");
  WriteBytes(root / "in" / "secret-name.txt", std::string(40, 's'));
  WriteBytes(root / "comment.txt", "Title=hidden-title");
  WriteBytes(root / "right.txt", "correct horse\n");
  WriteBytes(root / "wrong.txt", "incorrect horse\n");
  const QelRun add = RunQel(
      {"a", "--password-file", "right.txt", "--encrypt-headers", "--comment", "comment.txt", "eh.qel", "in"}, root);
  ASSERT_EQ(add.exit_code, 0) << add.output;

  const std::vector<uint8_t> archive = ReadBytes(root / "eh.qel");
  // With headers encrypted, neither the entry name, the comment text nor the CMT string may appear
  // anywhere in the archive bytes.
  for (const std::string clear : {"secret-name", "hidden-title", "CMT"})
    EXPECT_EQ(std::search(archive.begin(), archive.end(), clear.begin(), clear.end()), archive.end()) << clear;
  // The test reads the 0x80 bit of byte 10 as the main header's encrypted-headers flag.
  EXPECT_EQ(archive[10] & 0x80, 0x80) << "main header flag";

  // The password is needed even to list, because names and comment are inside encrypted headers.
  const QelRun list = RunQel({"l", "--password-file", "right.txt", "eh.qel"}, root);
  EXPECT_EQ(list.exit_code, 0) << list.output;
  EXPECT_NE(list.output.find("secret-name.txt"), std::string::npos) << list.output;
  EXPECT_NE(list.output.find("Title=hidden-title"), std::string::npos) << list.output;
  EXPECT_EQ(RunQel({"t", "--password-file", "right.txt", "eh.qel"}, root).exit_code, 0);
  EXPECT_EQ(RunQel({"t", "--password-file", "wrong.txt", "eh.qel"}, root).exit_code, 3);
  // Asking for encrypted headers without giving a password is a usage error, exit code 2.
  EXPECT_EQ(RunQel({"a", "--encrypt-headers", "x.qel", "in"}, root).exit_code, 2);
}

// A long password hashes differently for readers of versions 29 and 36: an archive whose
// recorded version does not match the derivation its writer used fails every CRC.
TEST(EncryptedEntries, BothKeyDerivationsReadBackAsRecorded) {
  const fs::path root = FreshFolder("unpack-versions");
  WriteBytes(root / "in" / "data.txt", std::string(3000, 'v') + "tail");
  WriteBytes(root / "long.txt", std::string(40, 'L') + "\n");
  for (const char* version : {"29", "36"}) {
    SCOPED_TRACE(version);
    const std::string name = std::string("v") + version + ".qel";
    const QelRun add = RunQel({"a", "--unpack-version", version, "--password-file", "long.txt", "--encrypt-headers",
                               "-m3", name, "in"},
                              root);
    ASSERT_EQ(add.exit_code, 0) << add.output;
    const std::vector<uint8_t> archive = ReadBytes(root / name);
    ASSERT_GT(archive.size(), 20u);
    // Bit 0x02 of byte 11 says the main header carries an encrypt_version byte, which the test
    // expects at offset 20 with the requested value, 29 or 36.
    EXPECT_EQ(archive[11] & 0x02, 0x02) << "main header carries encrypt_version";
    EXPECT_EQ(archive[20], std::stoi(version)) << "encrypt_version";
    const QelRun test = RunQel({"t", "--password-file", "long.txt", name}, root);
    EXPECT_EQ(test.exit_code, 0) << test.output;
  }
  EXPECT_NE(ReadBytes(root / "v29.qel"), ReadBytes(root / "v36.qel"));
  // A version other than 29 or 36 is refused as a usage error, exit code 2.
  EXPECT_EQ(RunQel({"a", "--unpack-version", "30", "x.qel", "in"}, root).exit_code, 2);
}

TEST(EncryptedEntries, PasswordsThatMeanDifferentThingsElsewhereAreRefused) {
  const fs::path root = FreshFolder("password-rules");
  WriteBytes(root / "f.txt", "x");
  const std::string long_password(128, 'p');
  // Three passwords are refused: the empty one, one with non-ASCII bytes, and one of 128
  // characters.
  for (const std::string& password : {std::string(""), std::string("caf\xC3\xA9"), long_password}) {
    WriteBytes(root / "pw.txt", password + "\n");
    const QelRun run = RunQel({"a", "--password-file", "pw.txt", "out.qel", "f.txt"}, root);
    EXPECT_EQ(run.exit_code, 2) << password << run.output;
    // A refused password must leave no archive behind, not even a partial one.
    EXPECT_FALSE(fs::exists(root / "out.qel"));
  }
}

}  // namespace
}  // namespace qel_test
