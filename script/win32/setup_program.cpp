// Setup and Presetup programs: started through the shell in the destination folder, with
// the module's own switches appended. Pre-setup programs, and every program in temporary
// mode, are waited for, since what follows needs them finished (the extraction, or the
// removal of the folder they run from).
#include "script/win32/windows_setup_actions.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "script/program_command.h"
#include "script/script_syntax.h"
#include "shell/messages.h"
#include "shell/run_state.h"
#include "shell/ui_host.h"

namespace {

// Keep the process handle, connect network drives, wait for DDE, no error boxes.
constexpr ULONG kExecuteMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_CONNECTNETDRV | SEE_MASK_FLAG_DDEWAIT |
                               SEE_MASK_FLAG_NO_UI;  // 0x5C0
constexpr DWORD kInputIdleWaitMs = 2000;
constexpr DWORD kEndWaitStepMs = 100;
// A document's program may still be opening it when the shell returns: give it time
// before the next step (in temporary mode, before its folder is removed).
constexpr DWORD kDocumentPauseTempModeMs = 7000;
constexpr DWORD kDocumentPausePresetupMs = 200;
constexpr DWORD kDocumentPauseSetupMs = 1000;

// The dialog is hidden meanwhile; what it would have received is discarded, one message
// per step, so that nothing acts on it while the program runs.
void WaitForProgram(HANDLE process) {
  HWND dialog = static_cast<HWND>(MainDialog);
  bool hidden = dialog != nullptr && IsWindowVisible(dialog);
  if (hidden) ShowWindow(dialog, SW_HIDE);
  WaitForInputIdle(process, kInputIdleWaitMs);
  while (WaitForSingleObject(process, kEndWaitStepMs) == WAIT_TIMEOUT) {
    MSG discarded;
    PeekMessageA(&discarded, nullptr, 0, 0, PM_REMOVE);
  }
  if (hidden) ShowWindow(dialog, SW_SHOW);
}

bool PresetupFileExists(const char* file) {
  if (PathExists(file, nullptr)) return true;
  char with_extension[MAX_NAME_UNITS];
  if (StrLen(file) + 4 >= sizeof with_extension) return false;
  StrCopy(with_extension, file);
  StrAppend(with_extension, ".exe");
  return PathExists(with_extension, nullptr);
}

}  // namespace

void WindowsSetupActions::RunSetupProgram(char* command, bool presetup) {
  if (!AppendModuleSwitches(command, ScriptFieldSize, ModuleSwitches)) {
    LogMessage(GetMessage(MsgCommandTooLong), command);
    return;
  }
  ProgramCommand split = SplitProgramCommand(command);
  SHELLEXECUTEINFOA request = {};
  request.cbSize = sizeof request;
  request.fMask = kExecuteMask;
  request.nShow = SW_SHOWNORMAL;
  request.lpFile = split.File;
  request.lpParameters = split.Parameters;
  if (HasExtension(split.File, "inf")) request.lpVerb = "Install";

  char full[MAX_NAME_UNITS];
  if (PathExists(split.File, nullptr)) {
    FullPathName(split.File, full);
    request.lpFile = full;
  } else if (presetup && !PresetupFileExists(split.File)) {
    return;
  }

  if (!ShellExecuteExA(&request)) {
    // The second try lets the system explain a failure in its own box, unless nobody
    // is there to read it.
    if (!RunsUnattended()) request.fMask &= ~SEE_MASK_FLAG_NO_UI;
    request.lpFile = command;
    if (!ShellExecuteExA(&request)) return;
  }
  if (request.hProcess != nullptr) {
    if (TempModeActive || presetup) WaitForProgram(request.hProcess);
    CloseHandle(request.hProcess);
  }
  if (HasExtension(request.lpFile, "exe")) return;
  Sleep(TempModeActive && !presetup ? kDocumentPauseTempModeMs
                                    : (presetup ? kDocumentPausePresetupMs : kDocumentPauseSetupMs));
}
