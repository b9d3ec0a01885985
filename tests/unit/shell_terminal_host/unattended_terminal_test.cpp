// The terminal host when nobody watches: lines go to the right stream, no progress line
// is drawn into a file, a full disk cannot make the retry answer loop forever, Ctrl+C
// turns into a cancel request at the next pump, and archive text cannot drive the terminal.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "shell/error_state.h"
#include "shell/run_state.h"
#include "ui/console/console_host.h"
#include "ui/console/terminal_text.h"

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

// Entry names and comments come from the archive: their control characters must not reach
// the terminal, where they would set the title, move the cursor or rewrite the line.
TEST(UnattendedTerminal, ControlCharactersFromArchivesAreShownAsQuestionMarks) {
  struct Case {
    std::string text;
    bool keep_layout;
    std::string shown;
  };
  const Case cases[] = {
      {"Extracting a\x1b]0;title\x07.txt", false, "Extracting a?]0;title?.txt"},
      {"Extracting hidden\rshown.txt", false, "Extracting hidden?shown.txt"},
      {"Extracting \x7f\b\n\t.txt", false, "Extracting ????.txt"},
      {"Extracting caf\xc3\xa9 \xe9.txt", false, "Extracting caf\xc3\xa9 \xe9.txt"},
      {"line one\r\n\tline two\x1b[2J", true, "line one\r\n\tline two?[2J"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStdout();
    WriteTerminalText(stdout, c.text.data(), c.text.size(), c.keep_layout);
    fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.shown);
    if (c.keep_layout) continue;
    ConsoleHost host(false);
    ::testing::internal::CaptureStdout();
    host.AppendLogLine(false, c.text.c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.shown + "\n");
  }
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
