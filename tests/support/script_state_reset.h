// Puts the process-wide run and script state back as a process starts, so that script
// runs in one test process do not see each other's flags, texts or destination.
#pragma once

#include "platform/memory.h"
#include "script/script_state.h"
#include "shell/run_state.h"

inline void ResetScriptRunState() {
  SilentMode = 0;
  SilentSwitch = false;
  OverwriteAll = false;
  SkipAllExisting = false;
  TempModeActive = false;
  TempModeDeclined = false;
  SavePathEnabled = false;
  MemFree(DialogText);
  DialogText = nullptr;
  MemFree(LicenseText);
  LicenseText = nullptr;
  DefaultDestination[0] = 0;
}
