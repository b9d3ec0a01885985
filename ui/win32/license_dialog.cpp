// Licence dialog procedure (see license_dialog.h). A script without License never shows
// it: the dialog ends itself during initialisation.
#include "ui/win32/license_dialog.h"

#include "htmlview/win32/html_viewer.h"
#include "platform/memory.h"
#include "resources/resource_ids.h"
#include "script/execute_script.h"
#include "script/script_state.h"
#include "script/win32/dialog_script_host.h"
#include "shell/run_state.h"
#include "ui/win32/dialog_localization.h"

namespace {

BOOL OnInitLicense(HWND window) {
  if (BannerBitmap != nullptr)
    SendDlgItemMessageA(window, IDC_LICENSE_BANNER, STM_SETIMAGE, IMAGE_BITMAP,
                        reinterpret_cast<LPARAM>(BannerBitmap));
  DialogScriptHost host(window);
  ExecuteScript(host, SetupActions, PassLicense, ScriptText);
  if (LicenseText == nullptr) {
    EndDialog(window, 1);
    return TRUE;
  }
  if (LicenseViewer != nullptr)
    ShowHtmlText(*LicenseViewer, static_cast<HINSTANCE>(ModuleInstance), GetDlgItem(window, IDC_LICENSE_TEXT),
                 LicenseText);
  MemFree(LicenseText);
  LicenseText = nullptr;
  // Focus on Accept rather than the text, which the system would show all selected.
  SetFocus(GetDlgItem(window, IDOK));
  return FALSE;
}

}  // namespace

INT_PTR CALLBACK LicenseDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  LocalizeDialogMessage(window, message, wparam, lparam, "LICENSEDLG");
  switch (message) {
    case WM_INITDIALOG:
      return OnInitLicense(window);
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
        EndDialog(window, LOWORD(wparam) == IDOK ? 1 : 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}
