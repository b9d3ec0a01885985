// Fatal errors end the process with their code after closing every open file and removing
// the outputs this run had not finished; finished outputs and inputs stay.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "platform/disk_file.h"
#include "platform/file_system.h"
#include "scratch_folder.h"
#include "shell/error_state.h"
#include "shell/run_state.h"
#include "shell/ui_host.h"

namespace {

// Writes what the user would see to stderr, where the death-test assertions read it.
class StderrHost final : public UiHost {
 public:
  // retries is how many write-retry prompts get a yes; every later prompt gets a no.
  explicit StderrHost(int retries) : retries_(retries) {}
  // Counts the lines so the FINISHED line the death tests match can report how many were logged.
  void AppendLogLine(bool isError, const char* text) override {
    lines_++;
    fprintf(stderr, "LOGGED[%s]: %s\n", isError ? "error" : "normal", text);
  }
  void SetProgressBar(uint64_t, uint64_t) override {}
  bool AskWriteRetry(const char* message, const char* caption) override {
    asks_++;
    fprintf(stderr, "ASKED[%s]: %s\n", caption, message);
    // The first `retries` asks return true; with 2, the third returns false, which is why the
    // cancelled-write test expects asks=3.
    return asks_ <= retries_;
  }
  bool AskPassword(char*, size_t, const char*) override { return false; }
  // Prints the counters; the death tests read this line to see what reached the user before the
  // process ended.
  void FinishAfterFatalError() override { fprintf(stderr, "FINISHED lines=%d asks=%d\n", lines_, asks_); }
  void PumpOneMessage() override {}

 private:
  int retries_;
  int lines_ = 0;
  int asks_ = 0;
};

class FatalExitCleanup : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    unfinished_ = Narrow("unfinished.bin");
    finished_ = Narrow("finished.bin");
    input_ = Narrow("input.bin");
    // The finished output and the input are written and closed in the parent before any child
    // runs, so cleanup must leave them; only the unfinished output is created in the child.
    for (const std::string* name : {&finished_, &input_}) {
      DiskFile maker;
      ASSERT_TRUE(maker.CreateNew(name->c_str(), nullptr));
      maker.WriteBlock("done", 4);
      maker.CloseFile();
    }
  }

  // Runs in the child: an open input, an output half-written, then the fatal statement.
  void OpenFilesThen(int retries, void (*fatal)(DiskFile& input, DiskFile& output)) {
    // Heap-allocated and never deleted, so the host outlives whatever the fatal path runs.
    static StderrHost* host;
    host = new StderrHost(retries);
    InstallUiHost(host);
    // Starts the child in a clean error state and a running run state, as a real run would be.
    ResetErrorState();
    RunState = RunStateRunning;
    // Both files are heap objects left open on purpose: only the fatal path closes them and
    // removes the output.
    DiskFile* input = new DiskFile;
    DiskFile* output = new DiskFile;
    // If either open fails, the statement returns instead of exiting, and the death test reports
    // that as a failure.
    if (!input->OpenExisting(input_.c_str(), nullptr) || !output->CreateNew(unfinished_.c_str(), nullptr)) return;
    // A partly written output is the unfinished file that cleanup must delete.
    output->WriteBlock("partial", 7);
    fatal(*input, *output);
  }

  void ExpectCleanedUp() {
    EXPECT_FALSE(PathExists(unfinished_.c_str(), nullptr));
    EXPECT_TRUE(PathExists(finished_.c_str(), nullptr));
    EXPECT_TRUE(PathExists(input_.c_str(), nullptr));
  }

  std::string unfinished_, finished_, input_;
};

TEST_F(FatalExitCleanup, FatalExitEndsWithItsCodeAndRemovesTheUnfinishedOutput) {
  // Exit::Fatal ends the process with code 2, and nothing is logged on the way.
  EXPECT_EXIT(OpenFilesThen(0, [](DiskFile&, DiskFile&) { FatalExit(Exit::Fatal); }), ::testing::ExitedWithCode(2),
              "FINISHED lines=0");
  ExpectCleanedUp();
}

TEST_F(FatalExitCleanup, SeekFailureEndsWith2WithoutALogLine) {
  // A seek to -1 from the start fails; that failure ends the run with 2 but writes no log line.
  EXPECT_EXIT(OpenFilesThen(0, [](DiskFile& input, DiskFile&) { input.SeekTo(-1, FromStart); }),
              ::testing::ExitedWithCode(2), "FINISHED lines=0");
  ExpectCleanedUp();
}

TEST_F(FatalExitCleanup, ReadFailureIsLoggedAndEndsWith2) {
  EXPECT_EXIT(OpenFilesThen(0,
                            [](DiskFile& input, DiskFile&) {
                              // A handle that can be written but not read.
#ifdef _WIN32
                              HANDLE writeOnly = CreateFileA(input.Name, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                                             OPEN_EXISTING, 0, nullptr);
                              // On Windows the second, write-only handle is opened before the
                              // first is closed, since CreateFileA needs the name while input is
                              // still valid.
                              input.CloseFile();
                              input.Handle = reinterpret_cast<FileHandle>(writeOnly);
#else
                              input.CloseFile();
                              // A write-only descriptor makes the following ReadBlock fail on an
                              // otherwise valid handle.
                              input.Handle = open("/dev/null", O_WRONLY);
#endif
                              char buffer[16];
                              input.ReadBlock(buffer, sizeof buffer);
                            }),
              ::testing::ExitedWithCode(2), "LOGGED\\[error\\]: Read error in the file .*input.bin");
  ExpectCleanedUp();
}

TEST_F(FatalExitCleanup, CancelledWriteRetryEndsWith5AfterTheRetriesAsked) {
  // The input was opened without the update flag, so writing to it fails; two retries are
  // accepted, the third prompt declines, and the run ends with 5 after one logged line.
  EXPECT_EXIT(OpenFilesThen(2, [](DiskFile& input, DiskFile&) { input.WriteBlock("x", 1); }),
              ::testing::ExitedWithCode(5), "FINISHED lines=1 asks=3");
  ExpectCleanedUp();
}

TEST_F(FatalExitCleanup, UserBreakDuringTransferRemovesThePartialFile) {
  EXPECT_EXIT(OpenFilesThen(0,
                            [](DiskFile&, DiskFile&) {
                              // With the run already cancelled, CheckForBreak is called every 5 ms
                              // for about 2.5 s, well past the 100 ms it waits before acting, so
                              // the break is taken and exits with 255.
                              RunState = RunStateCancel;
                              // The break check waits out its first 100 ms.
                              for (int i = 0; i < 500; i++) {
                                CheckForBreak();
                                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                              }
                            }),
              ::testing::ExitedWithCode(255), "FINISHED lines=0");
  ExpectCleanedUp();
}

TEST_F(FatalExitCleanup, OutOfMemoryIsLoggedEvenAfterACancel) {
  EXPECT_EXIT(OpenFilesThen(0,
                            [](DiskFile&, DiskFile&) {
                              RunState = RunStateCancel;
                              // The memory error is still logged and ends with 8, although the
                              // cancel state is set before it.
                              ReportMemoryError();
                            }),
              ::testing::ExitedWithCode(8), "LOGGED\\[error\\]: Not enough memory");
  ExpectCleanedUp();
}

TEST_F(FatalExitCleanup, AFatalErrorWhileFinishingEndsTheProcessAtOnce) {
  // The host's final state itself runs into a read error: no second cleanup, no recursion.
  class FailingFinishHost final : public UiHost {
   public:
    void AppendLogLine(bool, const char* text) override { fprintf(stderr, "LOGGED: %s\n", text); }
    void SetProgressBar(uint64_t, uint64_t) override {}
    bool AskWriteRetry(const char*, const char*) override { return false; }
    bool AskPassword(char*, size_t, const char*) override { return false; }
    // Raises a read error from inside the final step; the process ends with 2, that error's code,
    // rather than the code FatalExit was given.
    void FinishAfterFatalError() override { ReportReadError("again.bin"); }
    void PumpOneMessage() override {}
  };
  EXPECT_EXIT(
      {
        static FailingFinishHost host;
        InstallUiHost(&host);
        ResetErrorState();
        FatalExit(Exit::WriteFailed);
      },
      ::testing::ExitedWithCode(2), "LOGGED: Read error in the file again.bin");
}

TEST_F(FatalExitCleanup, UserBreakIsIgnoredUntilTheFirstReset) {
  // Runs in the test process itself: while UserBreakExits is false, FatalExit with UserBreak
  // returns and leaves the exit code at 0.
  ErrorState.ExitCode = 0;
  ErrorState.UserBreakExits = false;
  FatalExit(Exit::UserBreak);  // returns: nothing to end yet
  EXPECT_EQ(ErrorState.ExitCode, 0);
  ResetErrorState();
  EXPECT_TRUE(ErrorState.UserBreakExits);
}

}  // namespace
