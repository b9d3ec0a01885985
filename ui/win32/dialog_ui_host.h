// The module's UI host: log lines, progress, the write-retry question and the fatal-error
// state go to the start dialog; the password prompt is a dialog owned by it.
#pragma once

#include "shell/ui_host.h"

class DialogUiHost final : public UiHost {
 public:
  void AppendLogLine(bool isError, const char* text) override;
  void SetProgressBar(uint64_t total, uint64_t processed) override;
  bool AskWriteRetry(const char* message, const char* caption) override;
  bool AskPassword(char* answer, size_t size, const char* shown_name) override;
  void FinishAfterFatalError() override;
  void PumpOneMessage() override;
};
