// Reports a message that takes no arguments. Its text may come from a translation table,
// so it is passed as an argument, never used as a format; an empty text logs nothing.
#pragma once
#include "shell/error_state.h"
#include "shell/messages.h"

inline void ReportMessage(int id) {
  const char* text = GetMessage(id);
  if (text[0] != 0) ReportError("%s", text);
}
