// UiHost: how the shell and the extraction code reach the user. One host is installed at
// start-up (the start dialog on Windows, the terminal for `qel`); the free functions
// below are what the rest of the program calls, and they forward to it. Without an
// installed host lines are dropped and questions answered "no".
#pragma once
#include <cstddef>
#include <cstdint>

#include "format/compiler.h"

class UiHost {
 public:
  // One finished line of the message log; error lines stand out (dark red, bold).
  virtual void AppendLogLine(bool isError, const char* text) = 0;
  // How much of the archive has been read; total 0 when unknown.
  virtual void SetProgressBar(uint64_t total, uint64_t processed) = 0;
  // The write-failure question with its caption; true for Retry.
  virtual bool AskWriteRetry(const char* message, const char* caption) = 0;
  // The password prompt for an encrypted file or archive (shown_name). True for OK with the
  // typed text, possibly empty, terminated in answer (size bytes); false for Cancel. Only
  // the session rules of RequestPassword call it.
  virtual bool AskPassword(char* answer, size_t size, const char* shown_name) = 0;
  // A fatal error is ending the process: show the final state and let the user read it.
  virtual void FinishAfterFatalError() = 0;
  // Handles at most one waiting event (a window message, a break from the terminal);
  // never blocks. This is where a cancel request becomes RunState 1.
  virtual void PumpOneMessage() = 0;

 protected:
  ~UiHost() = default;
};

// Installs the host for the rest of the process (null restores the quiet default).
void InstallUiHost(UiHost* host);
UiHost& CurrentUiHost();

// Formats (at most 1,024 bytes) and logs a normal line.
void LogMessage(const char* format, ...) QEL_PRINTF_FORMAT(1, 2);
// Null format: only counts an error. Empty format: nothing. Otherwise logs an error line;
// both count in LoggedErrorCount.
void LogError(const char* format, ...) QEL_PRINTF_FORMAT(1, 2);
void LogText(const char* text);  // the text as the whole line, unformatted
void NotifyMessageShown();       // hooks for hosts that pause after a shown message;
void NotifyErrorShown();         // the current hosts need none
// Logs "Extracting %s" or "Skipping %s", pumps one message; false once a cancel is requested.
bool ReportFileProgress(const char* name, bool skipping);
// Archive size and read position (low, high); the entry's sizes are passed but unused.
void ReportDataProgress(uint32_t archiveSizeLow, uint32_t archiveSizeHigh, uint32_t readPosLow,
                        uint32_t readPosHigh, uint32_t entrySizeLow, uint32_t entrySizeHigh,
                        uint32_t writtenLow, uint32_t writtenHigh);
// processed * 100 / total, truncated, in 0..100 (0 when total is 0).
uint32_t ProgressPercent(uint32_t processed, uint32_t total);
