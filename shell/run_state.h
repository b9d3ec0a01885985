// The process-wide fields through which the subsystems cooperate. All start zero: no
// constructor runs before the entry routine, and only the owners named in the comments
// write them. Window and module handles are opaque here; Windows code casts them.
#pragma once
#include <cstddef>
#include <cstdint>

class HtmlViewer;

constexpr size_t kModuleSwitchesSize = 1024;
constexpr size_t kModulePathSize = 1024;
constexpr size_t kSessionPasswordSize = 128;

// Values of RunState.
constexpr int32_t RunStateRunning = 0;
constexpr int32_t RunStateCancel = 1;   // cancel requested; extraction stops at its next check
constexpr int32_t RunStateClosing = 2;

// Command line and module (written by the entry routine).
extern char ModuleSwitches[kModuleSwitchesSize];  // tail after the program name, or ""
extern int32_t SilentMode;      // 0 interactive, 1 silent switch or script, others from the script
extern bool SilentSwitch;       // the silent switch was on the command line
extern char ModulePath[kModulePathSize];
extern void* ModuleInstance;
extern void* ModuleIcon;
extern void* BannerBitmap;
extern void* RichEditModules[2];
extern HtmlViewer* TextViewer;
extern HtmlViewer* LicenseViewer;

// Dialog and run control.
extern void* MainDialog;     // the start dialog while it exists
extern void* MessageOwner;   // owner of error message boxes
extern int32_t RunState;
extern int32_t LoggedErrorCount;  // only zero / non-zero is meaningful
extern bool LogMode;
extern bool ExtractionActive;
extern bool FinishedWithErrors;
extern bool FatalStop;
extern bool OverwriteAll;
extern bool SkipAllExisting;
extern char SessionPassword[kSessionPasswordSize];  // wiped with zeros at shutdown

// Started with the silent switch, as deployment tools start installers: nobody is there to
// answer, so no message box, prompt or Close state may wait for a person. (The script's
// Silent command hides the dialog too, but someone may still be watching.)
inline bool RunsUnattended() { return SilentSwitch; }

// Overwrites SessionPassword with zeros in a way the compiler keeps.
void WipeSessionPassword();
// Every field back to zero, as at process start, the password wiped; frees nothing, since
// the windows and viewers named here belong to the UI. For tests and fuzz targets, which
// run many times in one process.
void ResetRunStateToStart();
