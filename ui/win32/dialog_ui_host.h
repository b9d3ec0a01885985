// The module's UI host: log lines, progress, the write-retry question and the fatal-error
// state all go to the start dialog.
#pragma once

#include "ui/ui_host.h"

class DialogUiHost final : public UiHost {
 public:
  void AppendLogLine(bool isError, const char* text) override;
  void SetProgressBar(uint64_t total, uint64_t processed) override;
  bool AskWriteRetry(const char* message, const char* caption) override;
  void FinishAfterFatalError() override;
  void PumpOneMessage() override;
};
