// Storage of the script state; nothing here runs before the entry routine.
#include "script/script_state.h"

#include "platform/memory.h"

char* ScriptText;
int ScriptLength;
char* DialogText;
char* LicenseText;
char DefaultDestination[DestinationSize];
bool TempModeActive;
bool TempModeDeclined;
bool SavePathEnabled;
ScriptActions* SetupActions;

// Frees each text before clearing its pointer, so a later pass or reset starts from null texts.
void ResetScriptStateToStart() {
  MemFree(ScriptText);
  ScriptText = nullptr;
  ScriptLength = 0;
  MemFree(DialogText);
  DialogText = nullptr;
  MemFree(LicenseText);
  LicenseText = nullptr;
  // Emptying the first byte is enough, because Path rewrites DefaultDestination as a terminated
  // string.
  DefaultDestination[0] = 0;
  TempModeActive = false;
  TempModeDeclined = false;
  SavePathEnabled = false;
  SetupActions = nullptr;
}
