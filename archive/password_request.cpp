// Password source for encrypted headers and entries. The session password lives in the run
// state and is wiped at exit; copies made here are wiped by their owners.
#include "archive/password_request.h"

#include "platform/strings.h"
#include "shell/run_state.h"
#include "shell/ui_host.h"

bool RequestPassword(char* password, size_t size, const char* shown_name) {
  if (size == 0) return false;
  if (SessionPassword[0] == 0 && !CurrentUiHost().AskPassword(SessionPassword, sizeof SessionPassword, shown_name)) {
    // The host may have written part of an answer before it was cancelled.
    WipeSessionPassword();
    password[0] = 0;
    RunState = RunStateCancel;
    return false;
  }
  StrCopyBounded(password, SessionPassword, size);
  return password[0] != 0;
}
