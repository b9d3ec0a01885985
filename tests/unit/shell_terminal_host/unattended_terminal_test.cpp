// The terminal host when nobody watches: lines go to the right stream, no progress line
// is drawn into a file, a full disk cannot make the retry answer loop forever, and
// Ctrl+C turns into a cancel request at the next pump.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "shell/error_state.h"
#include "shell/run_state.h"
#include "ui/console/console_host.h"

namespace {

TEST(UnattendedTerminal, LogLinesGoToStdoutAndErrorsToStderr) {
  ConsoleHost host(false);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  host.AppendLogLine(false, "Extracting a.txt");
  host.AppendLogLine(true, "CRC failed in a.txt");
  host.SetProgressBar(100, 50);  // stderr is captured into a file here: no progress line
  host.SetProgressBar(100, 100);
  std::string err = ::testing::internal::GetCapturedStderr();
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "Extracting a.txt\n");
  EXPECT_EQ(err, "CRC failed in a.txt\n");
}

TEST(UnattendedTerminal, WriteRetriesAreBounded) {
  ConsoleHost retrying(true);
  ::testing::internal::CaptureStderr();
  int retries = 0;
  while (retrying.AskWriteRetry("Write error in the file x", "Error") && retries < 100) retries++;
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(retries, 3);
  EXPECT_NE(err.find("Error: Write error in the file x (cancelled)"), std::string::npos);
  ConsoleHost refusing(false);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(refusing.AskWriteRetry("m", "c"));
  ::testing::internal::GetCapturedStderr();
}

TEST(UnattendedTerminal, BreakBecomesACancelAtTheNextPump) {
  ConsoleHost host(false);
  host.CatchBreak();
  RunState = RunStateRunning;
  host.PumpOneMessage();
  EXPECT_EQ(RunState, RunStateRunning);
  raise(SIGINT);
  EXPECT_EQ(RunState, RunStateRunning);  // nothing changes inside the signal itself
  host.PumpOneMessage();
  EXPECT_EQ(RunState, RunStateCancel);
  RunState = RunStateRunning;
  signal(SIGINT, SIG_DFL);
}

}  // namespace
