// The command keywords of the setup script, in the order in which they are matched.
#pragma once

enum ScriptCommand : int {
  CommandNone = -1,
  CommandDelete,
  CommandText,
  CommandTitle,
  CommandPath,
  CommandSilent,
  CommandOverwrite,
  CommandSetup,
  CommandTempMode,
  CommandLicense,
  CommandPresetup,
  CommandExtSign,
  CommandShortcut,
  CommandSavePath,
};

// The command whose keyword equals the whole name, case ignored; CommandNone otherwise.
// Nothing is trimmed: "Path " is not a command.
ScriptCommand FindScriptCommand(const char* name);
