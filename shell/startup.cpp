// Start-up steps 1 to 3 of the module's entry routine, in their fixed order.
#include "shell/startup.h"

#include "platform/process.h"
#include "platform/strings.h"
#include "shell/command_line.h"
#include "shell/run_state.h"

void PrepareModuleProcess() {
  InitDbcsTable();
  ParseModuleCommandLine(ProcessCommandLine());
  // A cut path would name another file; no path is the honest answer.
  if (!GetModuleFilePath(ModulePath, sizeof ModulePath)) ModulePath[0] = 0;
  SetEnvironmentValue("sfxname", ModulePath);
}
