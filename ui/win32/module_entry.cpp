// The module's process entry and entry routine: start-up, the modal start dialog, and the
// shutdown that runs the Setup pass only after a complete, error-free run.
#include "ui/win32/windows_api.h"
#include <commctrl.h>

#include "crypt/key_derivation.h"
#include "htmlview/win32/html_viewer.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "resources/resource_ids.h"
#include "script/execute_script.h"
#include "script/script_host.h"
#include "script/script_state.h"
#include "script/win32/dialog_script_host.h"
#include "script/win32/windows_setup_actions.h"
#include "shell/error_state.h"
#include "shell/messages.h"
#include "shell/run_state.h"
#include "shell/startup.h"
#include "ui/win32/dialog_ui_host.h"
#include "ui/win32/start_dialog.h"
#include "ui/win32/system_libraries.h"

namespace {

constexpr DWORD kAllCommonControlClasses = 0x7FF;

void LoadDialogLibraries() {
  // A rich edit library that cannot be loaded leaves a null slot, which FreeDialogLibraries skips.
  RichEditModules[0] = LoadSystemLibrary(L"riched32.dll");
  RichEditModules[1] = LoadSystemLibrary(L"riched20.dll");
  InitCommonControls();
  INITCOMMONCONTROLSEX classes = {sizeof classes, kAllCommonControlClasses};
  InitCommonControlsEx(&classes);
}

void FreeDialogLibraries() {
  // Each slot is reset to null, so a second call frees nothing twice.
  for (void*& module : RichEditModules) {
    if (module != nullptr) FreeLibrary(static_cast<HMODULE>(module));
    module = nullptr;
  }
}

[[noreturn]] void RunModule() {
  // The DLL search is restricted before any library is loaded.
  RestrictDllSearchToSystem();
  PrepareModuleProcess();

  HINSTANCE instance = GetModuleHandleA(nullptr);
  ModuleInstance = instance;
  ModuleIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_MODULE_ICON));
  BannerBitmap = LoadBitmapA(instance, MAKEINTRESOURCEA(IDB_BANNER));
  LoadDialogLibraries();
  // The message table is loaded from the module file before the reading order is chosen and before
  // any dialog exists.
  LoadMessageTable(ModulePath);
  ChooseReadingOrder();

  // The viewers and hosts live on this frame. RunModule never returns, and the globals point at
  // them until they are cleared after the dialog.
  HtmlViewer text_viewer;
  HtmlViewer license_viewer;
  TextViewer = &text_viewer;
  LicenseViewer = &license_viewer;
  DialogUiHost ui_host;
  InstallUiHost(&ui_host);
  WindowsSetupActions setup_actions;
  SetupActions = &setup_actions;
  // Modal: this call returns only when the start dialog has ended.
  DialogBoxParamA(instance, "STARTDLG", nullptr, StartDialogProc, 0);

  // Once cleared, the log and progress calls made after this point have no visible effect.
  MainDialog = nullptr;
  TextViewer = nullptr;
  LicenseViewer = nullptr;
  // The Setup pass runs only if the run was neither cancelled nor ended, and no error was logged.
  // It runs with a host that has no window.
  if (RunState == RunStateRunning && LoggedErrorCount == 0) {
    DialogScriptHost no_window(nullptr);
    ExecuteScript(no_window, SetupActions, PassSetup, ScriptText);
  }
  DestroyViewerWindow(license_viewer);
  DestroyViewerWindow(text_viewer);
  FreeDialogLibraries();
  // The temporary folder is removed only after the Setup pass and after the viewers are destroyed.
  if (TempModeActive && SetupActions != nullptr) SetupActions->RemoveTempFolder();
  WipeSessionPassword();
  WipeKeyCache();
  MemFree(ScriptText);
  ScriptText = nullptr;
  if (ModuleIcon != nullptr) DestroyIcon(static_cast<HICON>(ModuleIcon));
  if (BannerBitmap != nullptr) DeleteObject(static_cast<HBITMAP>(BannerBitmap));
  // A run that stopped early with no exit code set ends as UserBreak. An exit code set earlier is
  // kept.
  if (ErrorState.ExitCode == 0 && RunState != RunStateRunning) SetExitCode(Exit::UserBreak);
  RunState = RunStateClosing;
  EndProcess(ErrorState.ExitCode);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { RunModule(); }
