// Storage of the process-wide run state; zero-initialised statics, as the entry routine
// expects.
#include "shell/run_state.h"

char ModuleSwitches[kModuleSwitchesSize];
int32_t SilentMode;
bool SilentSwitch;
char ModulePath[kModulePathSize];
void* ModuleInstance;
void* ModuleIcon;
void* BannerBitmap;
void* RichEditModules[2];
HtmlViewer* TextViewer;
HtmlViewer* LicenseViewer;

void* MainDialog;
void* MessageOwner;
int32_t RunState;
int32_t LoggedErrorCount;
bool LogMode;
bool ExtractionActive;
bool FinishedWithErrors;
bool FatalStop;
bool OverwriteAll;
bool SkipAllExisting;
char SessionPassword[kSessionPasswordSize];

void ResetRunStateToStart() {
  ModuleSwitches[0] = 0;
  SilentMode = 0;
  SilentSwitch = false;
  ModulePath[0] = 0;
  ModuleInstance = nullptr;
  ModuleIcon = nullptr;
  BannerBitmap = nullptr;
  RichEditModules[0] = RichEditModules[1] = nullptr;
  TextViewer = nullptr;
  LicenseViewer = nullptr;
  MainDialog = nullptr;
  MessageOwner = nullptr;
  RunState = RunStateRunning;
  LoggedErrorCount = 0;
  LogMode = false;
  ExtractionActive = false;
  FinishedWithErrors = false;
  FatalStop = false;
  OverwriteAll = false;
  SkipAllExisting = false;
  WipeSessionPassword();
}

void WipeSessionPassword() {
  // Volatile stores: the buffer is dead afterwards, so plain stores could be dropped.
  volatile char* p = SessionPassword;
  for (size_t i = 0; i < kSessionPasswordSize; i++) p[i] = 0;
}
