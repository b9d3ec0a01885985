// The start-up steps every module run takes before any window exists: the lead-byte
// table, the command line, the module's own path and the `sfxname` variable that every
// program started later inherits.
#pragma once

// Fills DbcsTable, ModuleSwitches / SilentMode / SilentSwitch, ModulePath (empty when
// the path does not fit) and sets the environment variable sfxname to ModulePath.
void PrepareModuleProcess();
