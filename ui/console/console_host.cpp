// ConsoleHost: the UiHost of the terminal. stderr carries errors and the progress line,
// stdout the normal log, so `qel ... > list.txt` keeps a clean log.
#include "ui/console/console_host.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "platform/process.h"
#include "shell/run_state.h"
#include "ui/console/terminal_text.h"

namespace {

// How often the progress line is redrawn at most, and how many times a failed write is
// retried before the answer turns to Cancel.
constexpr uint32_t kProgressRedrawMs = 200;
constexpr int kMaxWriteRetries = 3;

volatile sig_atomic_t breakRequested;

void OnBreak(int) { breakRequested = 1; }

}  // namespace

ConsoleHost::ConsoleHost(bool retryWrites)
    : RetryWrites(retryWrites), RetriesLeft(kMaxWriteRetries), ProgressToTerminal(isatty(2) != 0) {}

void ConsoleHost::CatchBreak() { signal(SIGINT, OnBreak); }

void ConsoleHost::ClearProgressLine() {
  if (!ProgressShown) return;
  fputs("\r\033[K", stderr);
  ProgressShown = false;
}

void ConsoleHost::AppendLogLine(bool isError, const char* text) {
  ClearProgressLine();
  FILE* out = isError ? stderr : stdout;
  // Log lines carry entry names from the archive.
  WriteTerminalText(out, text, strlen(text), false);
  fputc('\n', out);
  fflush(out);
}

void ConsoleHost::SetProgressBar(uint64_t total, uint64_t processed) {
  if (!ProgressToTerminal || total == 0) return;
  uint32_t now = TickCountMs();
  if (!ProgressStarted) {
    ProgressStarted = true;
    FirstProgressTick = now;
    LastProgressTick = now;
    FirstProgressBytes = processed;
    return;
  }
  if (now - LastProgressTick < kProgressRedrawMs && processed < total) return;
  LastProgressTick = now;
  uint64_t percent = processed >= total ? 100 : processed * 100 / total;
  double seconds = (now - FirstProgressTick) / 1000.0;
  double megabytes = static_cast<double>(processed - FirstProgressBytes) / (1024.0 * 1024.0);
  double rate = seconds > 0 ? megabytes / seconds : 0;
  fprintf(stderr, "\r%3u%%  %.1f MB/s\033[K", static_cast<unsigned>(percent), rate);
  fflush(stderr);
  ProgressShown = true;
}

bool ConsoleHost::AskWriteRetry(const char* message, const char* caption) {
  ClearProgressLine();
  bool retry = RetryWrites && RetriesLeft > 0;
  if (retry) RetriesLeft--;
  fprintf(stderr, "%s: ", caption);
  WriteTerminalText(stderr, message, strlen(message), false);  // names the output file
  fprintf(stderr, " (%s)\n", retry ? "retrying" : "cancelled");
  fflush(stderr);
  return retry;
}

bool ConsoleHost::AskPassword(char* answer, size_t size, const char* shown_name) {
  if (AskPasswordWith == nullptr) return false;
  ClearProgressLine();
  return AskPasswordWith(answer, size, shown_name);
}

void ConsoleHost::FinishAfterFatalError() {
  ClearProgressLine();
  fflush(stdout);
  fflush(stderr);
}

void ConsoleHost::PumpOneMessage() {
  if (breakRequested && RunState == RunStateRunning) {
    breakRequested = 0;
    RunState = RunStateCancel;
  }
}
