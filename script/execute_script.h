// The setup-script interpreter: one pass re-reads the whole script and performs the
// commands that belong to that pass. The script is untrusted archive content.
#pragma once

#include "script/script_pass.h"

class ScriptHost;
class ScriptActions;

// `actions` may be null: the setup actions are then skipped, while the dialog-side
// effects and the run-state flags still take place. A null script returns at once.
void ExecuteScript(ScriptHost& host, ScriptActions* actions, ScriptPass pass, const char* script);
