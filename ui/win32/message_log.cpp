// Message log and progress bar of the start dialog (see message_log.h). Every operation
// addresses MainDialog and has no visible effect while it does not exist.
#include "ui/win32/message_log.h"

#include "ui/win32/windows_api.h"
#include <commctrl.h>
#include <richedit.h>

#include "htmlview/win32/html_viewer.h"
#include "resources/resource_ids.h"
#include "shell/run_state.h"
#include "shell/ui_host.h"

namespace {

// Beyond any text, so the control puts the caret at the end.
constexpr LPARAM kEndOfText = 100000000;
// Colour of error lines.
constexpr COLORREF kErrorColour = RGB(160, 0, 0);

void MoveCaretToEnd(HWND control) { SendMessageA(control, EM_SETSEL, kEndOfText, kEndOfText); }

void SetInsertionFormat(HWND control, DWORD mask, DWORD effects, COLORREF colour) {
  CHARFORMATA format = {};
  format.cbSize = sizeof format;
  format.dwMask = mask;
  format.dwEffects = effects;
  format.crTextColor = colour;
  SendMessageA(control, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
}

}  // namespace

// The first line turns the text area into the log: any viewer is destroyed, and the control is
// shown and emptied. After that, LogMode makes later lines append.
void AppendLogLineToDialog(bool is_error, const char* text) {
  HWND dialog = static_cast<HWND>(MainDialog);
  if (dialog == nullptr) return;
  HWND control = GetDlgItem(dialog, IDC_TEXT_AREA);
  if (!LogMode) {
    if (TextViewer != nullptr) DestroyViewerWindow(*TextViewer);
    ShowWindow(control, SW_SHOW);
    SetWindowTextA(control, "");
    LogMode = true;
  }

  MoveCaretToEnd(control);
  CHARFORMATA defaults = {};
  defaults.cbSize = sizeof defaults;
  // The control's default format tells which boldness a normal line should get back after an error
  // line was bold.
  SendMessageA(control, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&defaults));
  if (is_error)
    SetInsertionFormat(control, CFM_BOLD | CFM_COLOR, CFE_BOLD, kErrorColour);
  else
    SetInsertionFormat(control, CFM_BOLD, defaults.dwEffects & CFE_BOLD, 0);

  SendMessageA(control, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
  MoveCaretToEnd(control);
  // After error text, the colour goes back to automatic and bold is cleared before the line break,
  // so the next line is not dark red.
  if (is_error) SetInsertionFormat(control, CFM_BOLD | CFM_COLOR, CFE_AUTOCOLOR, 0);
  SendMessageA(control, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("\r\n"));
}

void SetDialogProgressBar(uint64_t total, uint64_t processed) {
  HWND dialog = static_cast<HWND>(MainDialog);
  if (dialog == nullptr) return;
  // Both counts are passed to ProgressPercent as 32-bit values. The percentage becomes the bar's
  // position.
  uint32_t percent = ProgressPercent(static_cast<uint32_t>(processed), static_cast<uint32_t>(total));
  SendDlgItemMessageA(dialog, IDC_PROGRESS, PBM_SETPOS, percent, 0);
}
