// Exit-code rule, report routines and the fatal exit. Reports go through the UI host;
// texts come from GetMessage at the moment of the report, so they are translated.
#include "shell/error_state.h"

#include <cstdarg>

#include "platform/process.h"
#include "platform/strings.h"
#include "shell/messages.h"
#include "shell/run_state.h"
#include "shell/ui_host.h"

ErrorStateRecord ErrorState;

namespace {

bool fatalExitRunning;  // a second fatal error while the first is shown ends at once
bool breakCheckStarted;
uint32_t breakCheckFirstTick;
FatalEndHandler fatalEnd;
bool (*fatalExitCleanup)();

[[noreturn]] void EndFatally(Exit code) {
  if (fatalEnd != nullptr) fatalEnd(static_cast<int32_t>(code));
  EndProcess(static_cast<int32_t>(code));
}

}  // namespace

void SetFatalExitCleanup(bool (*cleanup)()) { fatalExitCleanup = cleanup; }

void SetExitCode(Exit code) {
  int32_t value = static_cast<int32_t>(code);
  switch (code) {
    case Exit::Warning:
    case Exit::UserBreak:
      if (ErrorState.ExitCode == 0) ErrorState.ExitCode = value;
      break;
    case Exit::Fatal:
      if (ErrorState.ExitCode == 0 || ErrorState.ExitCode == 1) ErrorState.ExitCode = value;
      break;
    default:
      ErrorState.ExitCode = value;
      break;
  }
}

void ResetErrorState() {
  ErrorState.ExitCode = 0;
  ErrorState.UserBreakExits = true;
}

void ResetErrorStateToStart() {
  ErrorState = ErrorStateRecord{};
  fatalExitRunning = false;
  breakCheckStarted = false;
  breakCheckFirstTick = 0;
}

void FatalExit(Exit code) {
  if (code == Exit::UserBreak && !ErrorState.UserBreakExits) return;
  if (fatalExitRunning) EndFatally(code);
  fatalExitRunning = true;
  SetExitCode(code);
  if (fatalExitCleanup != nullptr) fatalExitCleanup();
  CurrentUiHost().FinishAfterFatalError();
  EndFatally(code);
}

void SetFatalEndHandler(FatalEndHandler handler) { fatalEnd = handler; }

namespace {

void ReportErrorV(const char* format, va_list args) {
  if (RunState != RunStateRunning || format == nullptr || format[0] == 0) return;
  uint32_t savedError = GetSystemError();
  char line[kFormatLimit];
  FormatTextV(line, format, args);
  LogError("%s", line);
  if (savedError != 0) SetSystemError(savedError);
}

void ReportWithName(int messageId, const char* name) {
  // Copied first: the text would otherwise sit in a rotating buffer that later calls reuse.
  char format[kMessageBufferSize];
  StrCopyBounded(format, GetMessage(messageId), sizeof format);
  ReportError(format, name);
}

}  // namespace

void ReportError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ReportErrorV(format, args);
  va_end(args);
}

void ReportMemoryError() {
  // Logged directly, not through ReportError, so that it appears even after a cancel.
  LogError("%s", GetMessage(MsgNotEnoughMemory));
  FatalExit(Exit::OutOfMemory);
  EndProcess(static_cast<int32_t>(Exit::OutOfMemory));  // FatalExit(8) does not return
}

void ReportOpenError(const char* name) { ReportWithName(MsgCannotOpen, name); }

void ReportCreateError(const char* name) { ReportWithName(MsgCannotCreate, name); }

void ReportReadError(const char* name) {
  ReportWithName(MsgReadError, name);
  FatalExit(Exit::Fatal);
  EndProcess(static_cast<int32_t>(Exit::Fatal));
}

void ReportWriteError(const char* name) {
  ReportWithName(MsgWriteError, name);
  FatalExit(Exit::WriteFailed);
  EndProcess(static_cast<int32_t>(Exit::WriteFailed));
}

void ReportCloseError(const char* name) {
  ReportWithName(MsgCloseError, name);
  FatalExit(Exit::Fatal);
  EndProcess(static_cast<int32_t>(Exit::Fatal));
}

void ReportSeekError(const char* name) {
  ReportWithName(MsgSeekError, name);
  FatalExit(Exit::Fatal);
  EndProcess(static_cast<int32_t>(Exit::Fatal));
}

bool AskWriteRetry(const char* name) {
  char message[kFormatLimit];
  char format[kMessageBufferSize];
  StrCopyBounded(format, GetMessage(MsgWriteError), sizeof format);
  FormatText(message, format, name);
  char caption[kMessageBufferSize];
  StrCopyBounded(caption, GetMessage(MsgError), sizeof caption);
  uint32_t savedError = GetSystemError();
  bool retry = CurrentUiHost().AskWriteRetry(message, caption);
  SetSystemError(savedError);
  return retry;
}

void PumpOneMessage() { CurrentUiHost().PumpOneMessage(); }

void CheckForBreak() {
  // The first call starts a 100 ms grace period that is never renewed.
  constexpr uint32_t kGraceMs = 100;
  if (!breakCheckStarted) {
    breakCheckStarted = true;
    breakCheckFirstTick = TickCountMs();
  }
  if (TickCountMs() - breakCheckFirstTick <= kGraceMs) return;
  if (RunState != RunStateRunning) {
    SetExitCode(Exit::UserBreak);
    FatalExit(Exit::UserBreak);
  } else {
    PumpOneMessage();
  }
}
