// The program-wide log and progress routines, forwarding to the installed UiHost. The
// rules that do not depend on the host (error counting, the cancel answer of the file
// report, the percentage) live here so that every host follows them.
#include <cstdarg>

#include "platform/strings.h"
#include "shell/error_state.h"
#include "shell/messages.h"
#include "shell/run_state.h"
#include "shell/ui_host.h"

namespace {

// The host used until one is installed: drops lines, declines questions.
class QuietHost final : public UiHost {
 public:
  void AppendLogLine(bool, const char*) override {}
  void SetProgressBar(uint64_t, uint64_t) override {}
  bool AskWriteRetry(const char*, const char*) override { return false; }
  bool AskPassword(char*, size_t, const char*) override { return false; }
  void FinishAfterFatalError() override {}
  void PumpOneMessage() override {}
};

QuietHost quietHost;
UiHost* installedHost;

}  // namespace

void InstallUiHost(UiHost* host) { installedHost = host; }

UiHost& CurrentUiHost() { return installedHost != nullptr ? *installedHost : quietHost; }

void LogMessage(const char* format, ...) {
  char line[kFormatLimit];
  va_list args;
  va_start(args, format);
  FormatTextV(line, format, args);
  va_end(args);
  CurrentUiHost().AppendLogLine(false, line);
}

void LogError(const char* format, ...) {
  if (format == nullptr) {
    LoggedErrorCount++;
    return;
  }
  if (format[0] == 0) return;
  char line[kFormatLimit];
  va_list args;
  va_start(args, format);
  FormatTextV(line, format, args);
  va_end(args);
  CurrentUiHost().AppendLogLine(true, line);
  LoggedErrorCount++;
}

void LogText(const char* text) { CurrentUiHost().AppendLogLine(false, text); }

void NotifyMessageShown() {}

void NotifyErrorShown() {}

bool ReportFileProgress(const char* name, bool skipping) {
  char format[kMessageBufferSize];
  StrCopyBounded(format, GetMessage(skipping ? MsgSkipping : MsgExtracting), sizeof format);
  LogMessage(format, name);
  PumpOneMessage();
  return RunState == RunStateRunning;
}

void ReportDataProgress(uint32_t archiveSizeLow, uint32_t archiveSizeHigh, uint32_t readPosLow,
                        uint32_t readPosHigh, uint32_t, uint32_t, uint32_t, uint32_t) {
  uint64_t total = (uint64_t{archiveSizeHigh} << 32) | archiveSizeLow;
  uint64_t processed = (uint64_t{readPosHigh} << 32) | readPosLow;
  CurrentUiHost().SetProgressBar(total, processed);
  PumpOneMessage();
}

uint32_t ProgressPercent(uint32_t processed, uint32_t total) {
  // 64-bit arithmetic instead of scaling both values down: no overflow, and no rounding
  // loss (scaling made 2,000,000 of 4,000,000 come out as 49 %).
  if (total == 0) return 0;
  if (processed > total) return 100;
  return static_cast<uint32_t>(uint64_t{processed} * 100 / total);
}
