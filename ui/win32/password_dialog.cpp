// Password dialog procedure (see password_dialog.h). The typed text goes straight into the
// caller's buffer, which its owner wipes; the edit control's own copy is overwritten before
// the dialog ends.
#include "ui/win32/password_dialog.h"

#include "ui/win32/windows_api.h"

#include "resources/resource_ids.h"
#include "shell/run_state.h"
#include "ui/win32/dialog_localization.h"

namespace {

constexpr int kMaxPasswordChars = 127;  // the session password holds 128 bytes

struct PasswordPrompt {
  const char* shown_name;
  char* answer;
  size_t size;
};

// The control keeps the text in memory of its own, which is freed without being cleared.
// Filler of the same length is written over it in place before the text is emptied.
void ScrubPasswordBox(HWND window) {
  HWND box = GetDlgItem(window, IDC_PASSWORD_EDIT);
  char filler[kMaxPasswordChars + 1];
  int length = GetWindowTextLengthA(box);
  if (length > kMaxPasswordChars) length = kMaxPasswordChars;
  for (int i = 0; i < length; i++) filler[i] = '*';
  filler[length] = 0;
  SetWindowTextA(box, filler);
  SetWindowTextA(box, "");
}

BOOL OnInitPassword(HWND window, LPARAM parameter) {
  SetWindowLongPtrA(window, DWLP_USER, parameter);
  const auto* prompt = reinterpret_cast<const PasswordPrompt*>(parameter);
  SetDlgItemTextA(window, IDC_PASSWORD_NAME, prompt->shown_name);
  SendDlgItemMessageA(window, IDC_PASSWORD_EDIT, EM_LIMITTEXT, kMaxPasswordChars, 0);
  return TRUE;  // the password box, the first tab stop, gets the focus
}

void OnPasswordAnswer(HWND window, bool confirmed) {
  if (confirmed) {
    const auto* prompt = reinterpret_cast<const PasswordPrompt*>(GetWindowLongPtrA(window, DWLP_USER));
    GetDlgItemTextA(window, IDC_PASSWORD_EDIT, prompt->answer, static_cast<int>(prompt->size));
  }
  ScrubPasswordBox(window);
  EndDialog(window, confirmed ? 1 : 0);
}

INT_PTR CALLBACK PasswordDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  LocalizeDialogMessage(window, message, wparam, lparam, "GETPASSWORD1");
  switch (message) {
    case WM_INITDIALOG:
      return OnInitPassword(window, lparam);
    case WM_COMMAND:
      if (LOWORD(wparam) != IDOK && LOWORD(wparam) != IDCANCEL) return FALSE;
      OnPasswordAnswer(window, LOWORD(wparam) == IDOK);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

bool AskPasswordInDialog(char* answer, size_t size, const char* shown_name) {
  if (size == 0) return false;
  answer[0] = 0;
  PasswordPrompt prompt = {shown_name, answer, size < kMaxPasswordChars + 1 ? size : kMaxPasswordChars + 1};
  return DialogBoxParamA(static_cast<HINSTANCE>(ModuleInstance), "GETPASSWORD1", static_cast<HWND>(MainDialog),
                         PasswordDialogProc, reinterpret_cast<LPARAM>(&prompt)) == 1;
}
