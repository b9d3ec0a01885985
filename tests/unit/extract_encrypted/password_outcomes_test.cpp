// Encrypted stored entries through the whole driver: the right password gives the data,
// a wrong one is a CRC failure naming the password as the likely cause, and the output is
// removed. The prompt is shown once per run; Cancel or an empty answer stops the archive.
// The cipher text is made with the writer-side AES, independent of the reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/password_request.h"
#include "archive_builder.h"
#include "crypt/aes_encrypt.h"
#include "crypt/key_derivation.h"
#include "platform/strings.h"
#include "shell/run_state.h"
#include "test_session.h"
#include "ui/console/console_host.h"

namespace {

using namespace testarc;

// Copies the plain text, pads it with zero bytes to whole 16-byte blocks, derives the key from the
// password and salt, and encrypts the buffer in place with AES-CBC.
Bytes EncryptPadded(const std::string& plain, const char* password, const Bytes& salt) {
  Bytes data(plain.begin(), plain.end());
  // Rounds up to a multiple of 16: 15 bytes become 16, 16 stay 16, and 0 stays 0.
  data.resize((data.size() + 15) / 16 * 16, 0);
  AesContext encryptor;
  DeriveKeys(encryptor, password, salt.data(), true, false, true);
  AesEncryptCbc(encryptor, data.data(), static_cast<int32_t>(data.size()), data.data());
  return data;
}

// Every entry uses the same fixed salt, so only the password decides the key.
Entry EncryptedStored(const std::string& name, const std::string& plain, const char* password) {
  const Bytes salt = {9, 8, 7, 6, 5, 4, 3, 2};
  Entry entry;
  entry.name = name;
  entry.flags = 0x8000 | 0x0004 | 0x0400;
  entry.salt = salt;
  entry.unpack_version = 36;
  entry.data = EncryptPadded(plain, password, salt);
  // Holds the plain length, not the padded one: "the secret text" is 15 bytes, while its data is
  // 16.
  entry.unpacked_size = static_cast<uint32_t>(plain.size());
  entry.crc_of_data = false;
  // The CRC is taken over the plain text, so a wrong key decrypts to other bytes and fails the
  // check instead of going unnoticed.
  entry.data_crc = BitwiseCrc32(plain);
  return entry;
}

TEST(PasswordOutcomes, RightPasswordGivesTheData) {
  Session session;
  // The password is set before the run, so the driver reads it from SessionPassword.
  StrCopyBounded(SessionPassword, "opensesame", sizeof SessionPassword);
  ExtractionRun run(session, Archive({BuildEntry(EncryptedStored("s.txt", "the secret text", "opensesame"))}));
  EXPECT_EQ(ReadFile(run.Path("s.txt")), "the secret text");
  EXPECT_EQ(run.exit_code, 0) << session.host.AllErrors();
}

// Both entries fail on their own, and neither output is kept, so the folder ends up empty and the
// exit code is 3.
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

// Both entries are encrypted with "right", so one answer can serve both.
Bytes TwoEncryptedFiles() {
  return Archive({BuildEntry(EncryptedStored("a.txt", "alpha", "right")),
                  BuildEntry(EncryptedStored("b.txt", "beta", "right"))});
}

using Names = std::vector<std::string>;

// The answer is kept in SessionPassword, so b.txt reuses it and the prompt list names only a.txt.
TEST(PasswordOutcomes, PromptIsShownOnceAndItsAnswerServesEveryEntry) {
  Session session;
  session.host.password_answer = "right";
  ExtractionRun run(session, TwoEncryptedFiles());
  EXPECT_EQ(session.host.password_prompts, Names{"a.txt"});
  EXPECT_EQ(ReadFile(run.Path("a.txt")), "alpha");
  EXPECT_EQ(ReadFile(run.Path("b.txt")), "beta");
  EXPECT_STREQ(SessionPassword, "right");
  EXPECT_EQ(run.exit_code, 0) << session.host.AllErrors();
}

// The wrong answer is also kept, so b.txt fails with its own CRC error instead of prompting again.
TEST(PasswordOutcomes, WrongAnswerAtThePromptFailsEveryEntryWithoutAskingAgain) {
  Session session;
  session.host.password_answer = "guess";
  ExtractionRun run(session, TwoEncryptedFiles());
  EXPECT_EQ(session.host.password_prompts, Names{"a.txt"});
  EXPECT_TRUE(run.Files().empty());
  EXPECT_TRUE(session.host.HasError("CRC failed in the encrypted file b.txt (wrong password ?)"));
  EXPECT_EQ(run.exit_code, 3);
}

// Cancel and an empty answer both stop the archive at the first encrypted entry; only
// Cancel asks the run to end.
TEST(PasswordOutcomes, DeclinedPromptStopsTheArchive) {
  // A null answer is how the host plays Cancel, and "" is an empty answer; only the expected run
  // state differs.
  const struct {
    const char* answer;
    int32_t run_state;
  } cases[] = {{nullptr, RunStateCancel}, {"", RunStateRunning}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer == nullptr ? "Cancel" : "empty answer");
    Session session;
    session.host.password_answer = c.answer;
    ExtractionRun run(session, TwoEncryptedFiles());
    EXPECT_EQ(session.host.password_prompts, Names{"a.txt"});
    EXPECT_TRUE(run.Files().empty());
    // Exactly one error is listed, because the archive stops at a.txt and b.txt is never tried.
    EXPECT_EQ(session.host.errors, Names{"Wrong password for a.txt"});
    EXPECT_EQ(RunState, c.run_state);
    // A declined prompt leaves no password behind.
    EXPECT_EQ(SessionPassword[0], 0);
    EXPECT_EQ(run.exit_code, 1);  // nothing was extracted
  }
}

// Calls RequestPassword directly: an empty answer returns false, clears the buffer ("stale"
// becomes ""), and is asked again.
TEST(PasswordOutcomes, EmptyAnswerIsNotRememberedButAPasswordIs) {
  Session session;
  char password[kSessionPasswordSize] = "stale";
  session.host.password_answer = "";
  EXPECT_FALSE(RequestPassword(password, sizeof password, "one"));
  EXPECT_STREQ(password, "");
  EXPECT_FALSE(RequestPassword(password, sizeof password, "two"));
  session.host.password_answer = "typed";
  EXPECT_TRUE(RequestPassword(password, sizeof password, "three"));
  // The buffer already holds "typed", so "four" returns true without a prompt, and the list stops
  // at "three".
  EXPECT_TRUE(RequestPassword(password, sizeof password, "four"));
  EXPECT_STREQ(password, "typed");
  EXPECT_EQ(session.host.password_prompts, (Names{"one", "two", "three"}));
  EXPECT_EQ(RunState, RunStateRunning);
}

// A console host without a prompt callback cannot ask, so the request fails and sets RunState to
// Cancel.
TEST(PasswordOutcomes, TerminalHostAsksThroughTheProgramsPromptOrCancels) {
  Session session;
  ConsoleHost terminal(false);
  InstallUiHost(&terminal);
  char password[kSessionPasswordSize];
  EXPECT_FALSE(RequestPassword(password, sizeof password, "a.txt"));  // no prompt installed
  EXPECT_EQ(RunState, RunStateCancel);
  // Resets the global run state so the next request starts as running.
  RunState = RunStateRunning;
  // Static, so the lambda can set it without a capture.
  static std::string asked_for;
  terminal.SetPasswordPrompt([](char* answer, size_t size, const char* shown_name) {
    asked_for = shown_name;
    return StrCopyBounded(answer, "from the terminal", size);
  });
  EXPECT_TRUE(RequestPassword(password, sizeof password, "b.txt"));
  EXPECT_STREQ(password, "from the terminal");
  EXPECT_EQ(asked_for, "b.txt");
  // Reinstalls the session's host, since the terminal object is local and ends with this test.
  InstallUiHost(&session.host);
}

}  // namespace
