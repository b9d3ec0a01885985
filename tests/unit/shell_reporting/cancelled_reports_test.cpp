// Reports: what reaches the log, what is counted, what a cancel suppresses, and the
// system error value that callers may still want to read afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/process.h"
#include "shell/error_state.h"
#include "shell/messages.h"
#include "shell/run_state.h"
#include "shell/ui_host.h"

namespace {

// Checks the reporting functions against a recording host that stores log lines, retry questions
// and progress values instead of showing them, and that can turn a pump into a cancel request.
// Each fixture test installs the host and resets the run and error state before it runs.
// Afterwards it removes the host and resets the run state, so counts and cancel flags do not carry
// into the next test. Progress percentages and password wiping are checked without the host.
class RecordingHost final : public UiHost {
 public:
  // The "E:" or "N:" prefix lets a test check the kind and the text of a line in one comparison.
  void AppendLogLine(bool isError, const char* text) override { lines.push_back((isError ? "E:" : "N:") + std::string(text)); }
  void SetProgressBar(uint64_t total, uint64_t processed) override {
    lastTotal = total;
    lastProcessed = processed;
  }
  bool AskWriteRetry(const char* message, const char* caption) override {
    questions.push_back(std::string(caption) + "|" + message);
    // Always agrees to retry, so the tests see the question without any loop.
    return true;
  }
  bool AskPassword(char*, size_t, const char*) override { return false; }
  void FinishAfterFatalError() override {}
  void PumpOneMessage() override {
    pumps++;
    // This sets the global run state, so the reporting function that pumped sees a cancel when it
    // returns.
    if (cancelOnPump) RunState = RunStateCancel;
  }

  std::vector<std::string> lines;
  std::vector<std::string> questions;
  uint64_t lastTotal = 0, lastProcessed = 0;
  int pumps = 0;
  bool cancelOnPump = false;
};

class Reports : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallUiHost(&host_);
    ResetRunStateToStart();
    ResetErrorState();
  }
  void TearDown() override {
    // The host is removed before the member host_ is destroyed, so no installed pointer outlives
    // the fixture.
    InstallUiHost(nullptr);
    ResetRunStateToStart();
  }
  RecordingHost host_;
};

TEST_F(Reports, OpenAndCreateErrorsAreLoggedWithoutChangingTheCode) {
  ReportOpenError("a.txt");
  ReportCreateError("b.txt");
  ASSERT_EQ(host_.lines.size(), 2u);
  EXPECT_EQ(host_.lines[0], "E:Cannot open a.txt");
  EXPECT_EQ(host_.lines[1], "E:Cannot create b.txt");
  EXPECT_EQ(LoggedErrorCount, 2);
  // Logging these errors counts them but leaves the exit code at success.
  EXPECT_EQ(ErrorState.ExitCode, 0);
}

TEST_F(Reports, NothingIsLoggedDuringACancelOrForAnEmptyText) {
  ReportError("%s", "");  // formats to nothing but the format itself is not empty
  const char* empty = "";
  // An empty format adds no line, so the single line comes from the call above.
  ReportError(empty);
  EXPECT_EQ(host_.lines.size(), 1u);
  RunState = RunStateCancel;
  ReportOpenError("late.txt");
  EXPECT_EQ(host_.lines.size(), 1u);
  // The count stays at 1: neither the empty text nor the report during the cancel was counted.
  EXPECT_EQ(LoggedErrorCount, 1);
}

TEST_F(Reports, ReportsKeepTheSystemError) {
  SetSystemError(5);
  ReportOpenError("x");
  EXPECT_EQ(GetSystemError(), 5u);
  SetSystemError(32);
  EXPECT_TRUE(AskWriteRetry("disk.bin"));
  EXPECT_EQ(GetSystemError(), 32u);
  ASSERT_EQ(host_.questions.size(), 1u);
  // The caption is message 126 and the text is the write-error message with the file name put in
  // for %s.
  EXPECT_EQ(host_.questions[0], "Error|Write error in the file disk.bin. Probably the disk is full");
}

TEST_F(Reports, CountOnlyErrorsAddNoLine) {
  LogError(nullptr);
  const char* empty = "";
  LogError(empty);
  // Of the null and the empty call exactly one is counted, and neither adds a line.
  EXPECT_EQ(LoggedErrorCount, 1);
  EXPECT_TRUE(host_.lines.empty());
  LogText("100%% literal");
  LogMessage("%d files", 3);
  // LogText does not format, so "%%" stays doubled, while LogMessage formats its arguments.
  EXPECT_EQ(host_.lines[0], "N:100%% literal");
  EXPECT_EQ(host_.lines[1], "N:3 files");
}

TEST_F(Reports, FileProgressLogsAndAnswersTheCancel) {
  EXPECT_TRUE(ReportFileProgress("a.txt", false));
  host_.cancelOnPump = true;
  EXPECT_FALSE(ReportFileProgress("b.txt", true));  // the line is still logged
  ASSERT_EQ(host_.lines.size(), 2u);
  EXPECT_EQ(host_.lines[0], "N:Extracting a.txt");
  EXPECT_EQ(host_.lines[1], "N:Skipping b.txt");
  // Each file progress report pumps exactly one message.
  EXPECT_EQ(host_.pumps, 2);
}

TEST_F(Reports, DataProgressPassesTheArchivePosition) {
  ReportDataProgress(0x10, 0x1, 0x20, 0x0, 7, 7, 7, 7);
  // The high word 0x1 is shifted 32 bits over the low word 0x10, giving 0x100000010. The trailing
  // 7s never reach the host.
  EXPECT_EQ(host_.lastTotal, 0x100000010ull);
  EXPECT_EQ(host_.lastProcessed, 0x20u);
  EXPECT_EQ(host_.pumps, 1);
}

TEST_F(Reports, BreakCheckPumpsOneMessagePerCallOnceTheGraceIsOver) {
  auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(150)) CheckForBreak();
  int before = host_.pumps;
  EXPECT_GT(before, 0);
  CheckForBreak();
  CheckForBreak();
  EXPECT_EQ(host_.pumps, before + 2);
}

TEST(ProgressPercent, EdgeCases) {
  // A zero total gives 0 and a processed value above the total stops at 100. 0xFFFFFFFF over
  // itself still gives 100, and 999999 of 1000000 rounds down to 99.
  EXPECT_EQ(ProgressPercent(5, 0), 0u);
  EXPECT_EQ(ProgressPercent(11, 10), 100u);
  EXPECT_EQ(ProgressPercent(2000000, 4000000), 50u);
  EXPECT_EQ(ProgressPercent(0xFFFFFFFF, 0xFFFFFFFF), 100u);
  EXPECT_EQ(ProgressPercent(999999, 1000000), 99u);
}

TEST(SessionPassword, WipedToZeros) {
  SessionPassword[0] = 's';
  // The first and last of the 128 bytes are set, so the check covers both ends.
  SessionPassword[127] = 'x';
  WipeSessionPassword();
  for (char c : SessionPassword) ASSERT_EQ(c, 0);
}

}  // namespace
