// Storage of the script state; nothing here runs before the entry routine.
#include "script/script_state.h"

char* ScriptText;
int ScriptLength;
char* DialogText;
char* LicenseText;
char DefaultDestination[DestinationSize];
bool TempModeActive;
bool TempModeDeclined;
bool SavePathEnabled;
ScriptActions* SetupActions;
