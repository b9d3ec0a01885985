// Exit code and error reporting. SetExitCode is the only way the exit code changes;
// the Report* routines write error lines through the installed UI host; fatal conditions
// end the process through FatalExit after closing files and removing unfinished outputs.
#pragma once
#include <cstdint>

#include "format/compiler.h"
#include "format/exit_codes.h"

struct ErrorStateRecord {
  int32_t ExitCode;     // the code of a normal end; changed only by SetExitCode
  bool UserBreakExits;  // false: FatalExit(UserBreak) is ignored
};
extern ErrorStateRecord ErrorState;

// Warning and UserBreak are stored only over Success, Fatal only over Success or
// Warning, every other code always.
void SetExitCode(Exit code);
// ExitCode := 0 and user breaks end the process; run at the start of every archive pass.
void ResetErrorState();
// Everything here back to zero, as at process start: the record, a fatal exit in
// progress and the break check's grace period. For tests and fuzz targets, which run
// many times in one process.
void ResetErrorStateToStart();
// Sets the code, runs the registered cleanup (the platform's: closes every open file and
// removes unfinished outputs), lets the UI show its final state and ends the process with
// `code`. Returns only for UserBreak while UserBreakExits is false.
void FatalExit(Exit code);
// The layer that owns open resources registers how a fatal exit closes them; the file
// layer does so when it opens its first file. Registering again replaces the routine.
void SetFatalExitCleanup(bool (*cleanup)());
// The last step of a fatal exit, EndProcess unless replaced. Tests and fuzz targets that
// run many inputs in one process install one that jumps back to their own entry; it
// must not return either. Null restores EndProcess.
using FatalEndHandler = void (*)(int32_t exitCode);
void SetFatalEndHandler(FatalEndHandler handler);

// Logs an error line (nothing while a cancel is in progress or for an empty format).
// Keeps the system's last-error value.
void ReportError(const char* format, ...) QEL_PRINTF_FORMAT(1, 2);
[[noreturn]] void ReportMemoryError();           // "Not enough memory", exit code 8
void ReportOpenError(const char* name);          // "Cannot open %s", code unchanged
void ReportCreateError(const char* name);        // "Cannot create %s", code unchanged
[[noreturn]] void ReportReadError(const char* name);   // exit code 2
[[noreturn]] void ReportWriteError(const char* name);  // exit code 5
[[noreturn]] void ReportCloseError(const char* name);  // exit code 2
[[noreturn]] void ReportSeekError(const char* name);   // exit code 2, logs nothing
// The write-failure question (Retry / Cancel); true for Retry.
bool AskWriteRetry(const char* name);
// Dispatches at most one waiting UI message; never blocks.
void PumpOneMessage();
// Called for every block read or written: after the first 100 ms of the process it pumps
// one message per call, and ends the process with 255 once a cancel was requested.
void CheckForBreak();
