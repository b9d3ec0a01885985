// Process-wide state of the setup script: what the commands leave for the dialogs, the
// setup actions and the entry routine. Plain globals, zero at process start.
#pragma once

constexpr int DestinationSize = 1024;

class ScriptActions;

extern char* ScriptText;    // the archive comment, loaded by the start dialog
extern int ScriptLength;    // 0: no script, no pass runs
extern char* DialogText;    // joined Text commands, or null
extern char* LicenseText;   // the License block, or null
extern char DefaultDestination[DestinationSize];  // resolved from the last Path command
extern bool TempModeActive;
extern bool TempModeDeclined;
extern bool SavePathEnabled;
// The platform's setup actions, installed by the entry routine; null where none exist,
// and the commands that need them are then skipped.
extern ScriptActions* SetupActions;

// Every field back to zero, as at process start, freeing the texts; the setup actions
// belong to the entry routine and are only forgotten. For tests and fuzz targets, which
// run many times in one process.
void ResetScriptStateToStart();
