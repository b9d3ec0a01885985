// The terminal host of `qel` (and of Windows test programs): log lines on stdout, error
// lines on stderr, a progress line with percent and MB/s only when stderr is a terminal,
// the write-retry question answered from a flag, Ctrl+C as a cancel request, the password
// prompt answered by the function the program installs.
#pragma once
#include <cstddef>
#include <cstdint>

#include "shell/ui_host.h"

class ConsoleHost final : public UiHost {
 public:
  // Asks for the password of shown_name; the contract of UiHost::AskPassword.
  using PasswordPrompt = bool (*)(char* answer, size_t size, const char* shown_name);

  // retryWrites: answer the write-retry question with Retry (a few times, so that a full
  // disk cannot loop forever); otherwise with Cancel.
  explicit ConsoleHost(bool retryWrites);

  // Makes Ctrl+C request a cancel (seen at the next PumpOneMessage).
  void CatchBreak();
  // Without a prompt (the default) every password question is answered with Cancel.
  void SetPasswordPrompt(PasswordPrompt prompt) { AskPasswordWith = prompt; }

  void AppendLogLine(bool isError, const char* text) override;
  void SetProgressBar(uint64_t total, uint64_t processed) override;
  bool AskWriteRetry(const char* message, const char* caption) override;
  bool AskPassword(char* answer, size_t size, const char* shown_name) override;
  void FinishAfterFatalError() override;
  void PumpOneMessage() override;

 private:
  void ClearProgressLine();

  PasswordPrompt AskPasswordWith = nullptr;
  bool RetryWrites;
  int RetriesLeft;
  bool ProgressToTerminal;
  bool ProgressShown = false;
  uint32_t FirstProgressTick = 0;
  uint32_t LastProgressTick = 0;
  uint64_t FirstProgressBytes = 0;
  bool ProgressStarted = false;
};
