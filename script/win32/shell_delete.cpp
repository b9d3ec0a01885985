// Silent tree deletion (see shell_delete.h). The shell wants a list of names ended by an
// empty name, so the path is copied with two terminators.
#include "script/win32/shell_delete.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/paths.h"
#include "shell/run_state.h"

bool DeleteTreeSilently(const char* path, bool quiet) {
  char names[MAX_NAME_UNITS + 1];
  int length = lstrlenA(path);
  if (length == 0 || length >= static_cast<int>(MAX_NAME_UNITS)) return false;
  CopyMemory(names, path, length);
  names[length] = 0;
  names[length + 1] = 0;
  SHFILEOPSTRUCTA operation = {};
  operation.wFunc = FO_DELETE;
  operation.pFrom = names;
  operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION;  // 0x14
  if (quiet || RunsUnattended()) operation.fFlags |= FOF_NOERRORUI;
  return SHFileOperationA(&operation) == 0 && !operation.fAnyOperationsAborted;
}
