// Catches a fatal exit that a test or fuzz run cannot survive: with a handler installed,
// FatalExit sets its code and ends through the handler, and after the error state's
// reset the next fatal exit does the same instead of ending the process at once.
#include <gtest/gtest.h>

#include <csetjmp>

#include "shell/error_state.h"

namespace {

jmp_buf jump;
int32_t endedWith;

void JumpBack(int32_t code) {
  endedWith = code;
  longjmp(jump, 1);
}

int32_t EndCodeOf(Exit code) {
  endedWith = -1;
  if (setjmp(jump) == 0) FatalExit(code);
  return endedWith;
}

TEST(FatalEndHandler, EachFatalExitEndsThroughTheHandlerWithItsCode) {
  SetFatalEndHandler(JumpBack);
  for (Exit code : {Exit::Fatal, Exit::OutOfMemory, Exit::WriteFailed}) {
    ResetErrorStateToStart();
    ResetErrorState();
    EXPECT_EQ(EndCodeOf(code), static_cast<int32_t>(code));
    EXPECT_EQ(ErrorState.ExitCode, static_cast<int32_t>(code));
  }
  SetFatalEndHandler(nullptr);
  ResetErrorStateToStart();
}

}  // namespace
