// The exit-code rule: warnings and user breaks only over success, fatal only over
// success or a warning, every specific failure always.
#include <gtest/gtest.h>

#include <initializer_list>

#include "shell/error_state.h"

namespace {

int32_t After(std::initializer_list<Exit> codes) {
  ResetErrorState();
  for (Exit code : codes) SetExitCode(code);
  return ErrorState.ExitCode;
}

TEST(ExitCodeRule, OrderTable) {
  EXPECT_EQ(After({}), 0);
  EXPECT_EQ(After({Exit::Warning, Exit::CrcFailed}), 3);
  EXPECT_EQ(After({Exit::CrcFailed, Exit::Warning}), 3);
  EXPECT_EQ(After({Exit::CrcFailed, Exit::CreateFailed}), 9);
  EXPECT_EQ(After({Exit::CrcFailed, Exit::UserBreak}), 3);
  EXPECT_EQ(After({Exit::UserBreak, Exit::Warning}), 255);
  EXPECT_EQ(After({Exit::Warning, Exit::UserBreak}), 1);
  EXPECT_EQ(After({Exit::Warning, Exit::Fatal}), 2);
  EXPECT_EQ(After({Exit::UserBreak, Exit::Fatal}), 255);
  EXPECT_EQ(After({Exit::CrcFailed, Exit::Fatal}), 3);
  EXPECT_EQ(After({Exit::Fatal, Exit::Warning}), 2);
  EXPECT_EQ(After({Exit::CreateFailed, Exit::CrcFailed}), 3);
  EXPECT_EQ(After({Exit::UserBreak, Exit::OutOfMemory}), 8);
  EXPECT_EQ(After({Exit::OpenFailed, Exit::WriteFailed}), 5);
}

TEST(ExitCodeRule, ResetRestoresSuccessAndUserBreaks) {
  SetExitCode(Exit::CrcFailed);
  ErrorState.UserBreakExits = false;
  ResetErrorState();
  EXPECT_EQ(ErrorState.ExitCode, 0);
  EXPECT_TRUE(ErrorState.UserBreakExits);
}

TEST(ExitCodeRuleDeathTest, FatalExitEndsWithItsOwnCodeNotTheStoredOne) {
  // After a CRC failure a read failure still ends the process with 2.
  EXPECT_EXIT(
      {
        ResetErrorState();
        SetExitCode(Exit::CrcFailed);
        FatalExit(Exit::Fatal);
      },
      ::testing::ExitedWithCode(2), "");
}

}  // namespace
