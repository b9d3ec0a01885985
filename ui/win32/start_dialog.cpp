// Start dialog procedure and its Install, Cancel and Browse handlers (see start_dialog.h).
// The dialog is re-entered while extraction pumps messages; Install, Browse and the
// destination box are disabled meanwhile, so only Cancel can act, through RunState.
#include "ui/win32/start_dialog.h"

#include "archive/archive_reader.h"
#include "extract/extraction_driver.h"
#include "htmlview/win32/html_viewer.h"
#include "platform/file_system.h"
#include "platform/memory.h"
#include "platform/strings.h"
#include "resources/resource_ids.h"
#include "script/execute_script.h"
#include "script/script_host.h"
#include "script/script_state.h"
#include "script/win32/dialog_script_host.h"
#include "shell/error_state.h"
#include "shell/messages.h"
#include "shell/run_state.h"
#include "shell/ui_host.h"
#include "ui/win32/dialog_controls.h"
#include "ui/win32/dialog_localization.h"
#include "ui/win32/folder_browser.h"
#include "ui/win32/license_dialog.h"
#include "ui/win32/text_area.h"

namespace {

// Buffer size for the assembled introduction, the terminating zero included.
constexpr int kIntroTextSize = 8192;

HWND Dialog() { return static_cast<HWND>(MainDialog); }
HINSTANCE Instance() { return static_cast<HINSTANCE>(ModuleInstance); }

// Each pass gets a fresh DialogScriptHost bound to the given window, while every pass shares the
// same SetupActions and ScriptText.
void RunPass(HWND window, ScriptPass pass) {
  DialogScriptHost host(window);
  ExecuteScript(host, SetupActions, pass, ScriptText);
}

// When TextViewer is null the text is skipped and nothing is shown.
void ShowText(HWND dialog, const char* text) {
  if (TextViewer != nullptr) ShowHtmlText(*TextViewer, Instance(), GetDlgItem(dialog, IDC_TEXT_AREA), text);
}

// The default introduction: the six HTML pieces of the string table, each after a blank.
void ShowIntroduction(HWND dialog) {
  char* text = static_cast<char*>(MemAllocOrFatal(kIntroTextSize));
  // The buffer starts empty so that the first StrLen is 0, and each piece is then preceded by one
  // space.
  text[0] = 0;
  for (int id = MsgIntroFirst; id <= MsgIntroLast; ++id) {
    const char* piece = GetMessage(id);
    // The check counts the space and the piece against the terminating zero. With 8000 bytes used,
    // a 191-byte piece needs 8000 + 1 + 191 = 8192, which is not below kIntroTextSize, so that
    // piece and every later one are dropped.
    if (StrLen(text) + 1 + StrLen(piece) >= kIntroTextSize) break;
    StrAppend(text, " ");
    StrAppend(text, piece);
  }
  ShowText(dialog, text);
  MemFree(text);
}

BOOL OnInitDialog(HWND dialog) {
  // MainDialog is set before anything else, so that script hosts, message boxes and
  // FinishAfterFatalError (through Dialog()) can find this window.
  MainDialog = dialog;
  MessageOwner = dialog;
  if (ModuleIcon != nullptr) SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(ModuleIcon));
  if (BannerBitmap != nullptr)
    SendDlgItemMessageA(dialog, IDC_START_BANNER, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(BannerBitmap));
  // The replacement happens before any text is shown, so ShowText and the later log go into the
  // rich-edit control under the same ID.
  ReplaceTextAreaWithRichEdit(dialog);

  char current[DestinationSize];
  // When the buffer is too small, GetCurrentDirectoryA returns the size it needs. A result at or
  // above the buffer size therefore means nothing usable was written, and the box starts empty.
  if (GetCurrentDirectoryA(sizeof current, current) >= sizeof current) current[0] = 0;
  SetDlgItemTextA(dialog, IDC_DESTINATION, current);
  EnablePathAutoComplete(GetDlgItem(dialog, IDC_DESTINATION));

  // LogMode is reset before the init pass, so the introduction check below sees only what that
  // pass sets.
  LogMode = false;
  uint32_t length = 0;
  // The script is the module's comment. A null result leaves ScriptLength at 0, which skips every
  // script pass below and also the licence dialog.
  ScriptText = ReadModuleComment(ModulePath, &length);
  ScriptLength = ScriptText != nullptr ? static_cast<int>(length) : 0;
  if (ScriptLength > 0) RunPass(dialog, PassInit);

  if (!LogMode && SilentMode == 0) ShowIntroduction(dialog);

  if (ScriptLength > 0) {
    RunPass(dialog, PassDialog);
    // The dialog pass leaves its text in DialogText, and the text is owned here. It is freed and
    // reset even in silent mode, where it is not shown.
    if (DialogText != nullptr) {
      if (SilentMode == 0) ShowText(dialog, DialogText);
      MemFree(DialogText);
      DialogText = nullptr;
    }
    // The licence dialog is skipped only in silent mode 1. A result of 0 cancels the run and
    // closes the start dialog before the temp-folder pass can run.
    if (SilentMode != 1 && DialogBoxParamA(Instance(), "LICENSEDLG", dialog, LicenseDialogProc, 0) == 0) {
      RunState = RunStateCancel;
      EndDialog(dialog, 1);
      return TRUE;
    }
    RunPass(dialog, PassTempFolder);
  }

  // Mode 2 keeps the destination fixed. Temporary mode locks both Browse and the destination,
  // because EnterDestination replaces the path there anyway.
  if (SilentMode == 2) EnableDialogItem(dialog, IDC_DESTINATION, false);
  if (TempModeActive) {
    EnableDialogItem(dialog, IDC_BROWSE, false);
    EnableDialogItem(dialog, IDC_DESTINATION, false);
  }
  // Auto-start happens only while RunState is still running, so a cancel set by a script pass
  // prevents it.
  if (SilentMode != 0 && RunState == RunStateRunning) {
    // Silent mode 1 extracts before the dialog is ever shown; other modes show it first.
    if (SilentMode == 1)
      SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    else
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  }
  return TRUE;
}

void ClearTextArea(HWND dialog) {
  HWND area = GetDlgItem(dialog, IDC_TEXT_AREA);
  // Selecting everything and replacing it with an empty string clears the control without
  // recreating it.
  SendMessageA(area, EM_SETSEL, 0, -1);
  SendMessageA(area, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
  SetFocus(area);
}

// In temporary mode the folder is made new here, whatever the box shows, so that two
// installers started together never extract into one folder.
bool EnterDestination(HWND dialog, char* destination) {
  if (TempModeActive && SetupActions != nullptr) {
    if (!SetupActions->CreateTempFolder(destination)) return false;
    SetDlgItemTextA(dialog, IDC_DESTINATION, destination);
  }
  // The result of creating the parents is not checked here; entering the directory is the only
  // test of success.
  CreateParentPath(destination, nullptr, false);
  return SetCurrentDirectoryA(destination) != FALSE;
}

void ReportInaccessibleDestination(HWND dialog, const char* destination) {
  char caption[kMessageBufferSize];
  StrCopyBounded(caption, GetMessage(MsgError), sizeof caption);
  char text[kFormatLimit];
  FormatText(text, "\"%s\"\n%s", destination, GetMessage(MsgFolderNotAccessible));
  // The warning exit code and the error count are recorded even when the run is unattended and no
  // box appears.
  SetExitCode(Exit::Warning);
  if (!RunsUnattended()) MessageBoxA(dialog, text, caption, MB_OK | MB_ICONEXCLAMATION);
  ++LoggedErrorCount;
}

void ShowErrorSummary(HWND dialog) {
  int summary = MsgErrorsEncountered;
  // A create failure and a CRC failure each have their own text; any other exit code gets the
  // generic one.
  if (ErrorState.ExitCode == static_cast<int32_t>(Exit::CreateFailed)) summary = MsgSomeFilesNotCreated;
  if (ErrorState.ExitCode == static_cast<int32_t>(Exit::CrcFailed)) summary = MsgFilesCorrupt;
  char caption[kMessageBufferSize];
  StrCopyBounded(caption, GetMessage(MsgError), sizeof caption);
  MessageBoxA(dialog, GetMessage(summary), caption, MB_OK | MB_ICONEXCLAMATION);
}

void OnInstall(HWND dialog) {
  char destination[DestinationSize];
  GetDlgItemTextA(dialog, IDC_DESTINATION, destination, sizeof destination);
  // A second press after a run with errors is the Close button. It only ends the dialog, and it
  // sets RunState to closing when a fatal error stopped the run.
  if (FinishedWithErrors) {
    if (FatalStop) RunState = RunStateClosing;
    EndDialog(dialog, 1);
    return;
  }

  // The introduction is cleared only while the log holds no error, so earlier messages stay
  // readable.
  if (LoggedErrorCount == 0) ClearTextArea(dialog);
  SetFocus(GetDlgItem(dialog, IDC_TEXT_AREA));
  if (!EnterDestination(dialog, destination)) {
    ReportInaccessibleDestination(dialog, destination);
    // A destination that cannot be entered ends the dialog with 0 after the warning.
    EndDialog(dialog, 0);
    return;
  }

  if (SetupActions != nullptr) SetupActions->StoreSavedPath(destination);
  // OnCancel checks ExtractionActive to turn Cancel into a cancel request instead of closing at
  // once.
  ExtractionActive = true;
  EnableDialogItem(dialog, IDC_BROWSE, false);
  EnableDialogItem(dialog, IDC_DESTINATION, false);
  EnableDialogItem(dialog, IDOK, false);

  // The script passes wrap the extraction in a fixed order: presetup and delete run before
  // unpacking, and shortcuts run after it.
  RunPass(dialog, PassPresetup);
  RunPass(dialog, PassDelete);
  RunExtraction(ModulePath);
  RunPass(dialog, PassShortcut);

  // The button is re-enabled so it can act as Close when errors keep the dialog open.
  EnableDialogItem(dialog, IDOK, true);
  ExtractionActive = false;
  // Unattended, the exit code is the whole report: no summary box, no Close state.
  if (LoggedErrorCount > 0 && !RunsUnattended()) {
    FinishedWithErrors = true;
    SetDlgItemTextA(dialog, IDOK, GetMessage(MsgClose));
    ShowErrorSummary(dialog);
  } else {
    EndDialog(dialog, 1);
  }
}

void OnCancel(HWND dialog) {
  if (ExtractionActive) {
    // During extraction, Cancel only sets RunState so the extraction can stop; with no logged
    // errors it then also closes the dialog below.
    RunState = RunStateCancel;
    // With errors logged the dialog stays, so the log can be read in the Close state.
    if (LoggedErrorCount != 0) return;
  }
  RunState = RunStateClosing;
  EndDialog(dialog, 0);
}

void OnBrowse(HWND dialog) {
  char title[kMessageBufferSize];
  StrCopyBounded(title, GetMessage(MsgSelectDestination), sizeof title);
  char folder[MAX_PATH];
  // The destination box changes only when BrowseForFolder returns true.
  if (BrowseForFolder(dialog, title, folder)) SetDlgItemTextA(dialog, IDC_DESTINATION, folder);
}

}  // namespace

INT_PTR CALLBACK StartDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // LocalizeDialogMessage sees every message first, under the STARTDLG name, before the switch
  // handles it. Unhandled messages return FALSE so the default dialog processing applies.
  LocalizeDialogMessage(window, message, wparam, lparam, "STARTDLG");
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(window);
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:
          OnInstall(window);
          return TRUE;
        case IDCANCEL:
          OnCancel(window);
          return TRUE;
        case IDC_BROWSE:
          OnBrowse(window);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

void FinishAfterFatalError() {
  HWND dialog = Dialog();
  FinishedWithErrors = true;
  if (dialog != nullptr) {
    SetDlgItemTextA(dialog, IDOK, GetMessage(MsgClose));
    // The Install handler disabled the button before the failure; Close must be pressable.
    EnableDialogItem(dialog, IDOK, true);
  }
  ExtractionActive = false;
  FatalStop = true;
  // Unattended runs and runs without a dialog skip the wait and go straight to cleanup.
  if (dialog != nullptr && !RunsUnattended()) {
    ShowWindow(dialog, SW_SHOWNORMAL);
    // With no script and no log to read, Close is pressed at once. OnInstall sees
    // FinishedWithErrors and FatalStop, sets RunStateClosing and ends the dialog, so the loop
    // below exits immediately.
    if (ScriptLength == 0 && !LogMode) SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    // Messages are pumped until OnInstall or OnCancel sets RunStateClosing.
    while (RunState != RunStateClosing) {
      // Nothing to do until the user acts: sleep on an empty queue instead of spinning.
      MSG waiting;
      if (PeekMessageA(&waiting, nullptr, 0, 0, PM_NOREMOVE))
        PumpOneMessage();
      else
        WaitMessage();
    }
  }
  // The temporary folder is removed on every path out, whether attended or not.
  if (TempModeActive && SetupActions != nullptr) SetupActions->RemoveTempFolder();
}
