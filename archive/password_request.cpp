// Password source for encrypted headers and entries. The session password lives in the run
// state and is wiped at exit; copies made here are wiped by their owners.
#include "archive/password_request.h"

#include "platform/strings.h"
#include "shell/run_state.h"

bool RequestPassword(char* password, size_t size, const char* shown_name) {
  (void)shown_name;  // shown by the prompt, once the UI offers one
  if (SessionPassword[0] == 0 || size == 0) return false;
  StrCopyBounded(password, SessionPassword, size);
  return true;
}
