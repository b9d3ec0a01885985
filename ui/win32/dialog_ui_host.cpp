// DialogUiHost (see dialog_ui_host.h). One thread: messages dispatched here re-enter the
// dialog procedures, which only change run-state flags.
#include "ui/win32/dialog_ui_host.h"

#include "ui/win32/windows_api.h"

#include "shell/run_state.h"
#include "ui/win32/message_log.h"
#include "ui/win32/password_dialog.h"
#include "ui/win32/start_dialog.h"

void DialogUiHost::AppendLogLine(bool isError, const char* text) { AppendLogLineToDialog(isError, text); }

void DialogUiHost::SetProgressBar(uint64_t total, uint64_t processed) { SetDialogProgressBar(total, processed); }

// An unattended run answers Cancel without showing a box.
bool DialogUiHost::AskWriteRetry(const char* message, const char* caption) {
  if (RunsUnattended()) return false;
  // The last error is kept across the message box, so the caller can still read it after the
  // answer.
  DWORD saved_error = GetLastError();
  int answer = MessageBoxA(static_cast<HWND>(MessageOwner), message, caption, MB_RETRYCANCEL | MB_ICONWARNING);
  SetLastError(saved_error);
  return answer == IDRETRY;
}

bool DialogUiHost::AskPassword(char* answer, size_t size, const char* shown_name) {
  // In an unattended run the answer is Cancel and no dialog is shown.
  return !RunsUnattended() && AskPasswordInDialog(answer, size, shown_name);
}

void DialogUiHost::FinishAfterFatalError() { ::FinishAfterFatalError(); }

// Handles at most one message per call and returns at once when the queue is empty.
void DialogUiHost::PumpOneMessage() {
  MSG message;
  if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}
