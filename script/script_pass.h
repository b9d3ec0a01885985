// The passes of the setup script: each command acts only in the pass that belongs to it,
// so one text drives the dialog, the steps around extraction and the final setup program.
#pragma once

enum ScriptPass : int {
  PassDialog = 0,      // start dialog initialisation: Text, Title, Path
  PassTempFolder = 1,  // after the licence: TempMode folder and question
  PassDelete = 2,      // Install, after Presetup: Delete
  PassLicense = 3,     // licence dialog initialisation: License
  PassSetup = 4,       // after the start dialog closed cleanly: Setup
  PassPresetup = 5,    // Install, destination entered: Presetup
  PassShortcut = 6,    // Install, after extraction: Shortcut
  PassInit = 7,        // right after the script is loaded: TempMode flags, SavePath
};
