// The setup actions on Windows: saved destinations in the registry, the temporary folder,
// deletion before extraction, setup programs and shortcuts. Installed by the module's
// entry routine. None of them reports an error: a failed action is skipped.
#pragma once
#include "script/script_host.h"
#include "script/script_state.h"

class WindowsSetupActions final : public ScriptActions {
 public:
  void LoadSavedPath(char* path) override;
  void StoreSavedPath(const char* destination) override;
  void PrepareTempFolder(const char* question, const char* caption) override;
  bool CreateTempFolder(char* destination) override;
  void RemoveTempFolder() override;
  void DeleteMatching(const char* mask) override;
  void RunSetupProgram(char* command, bool presetup) override;
  void CreateScriptShortcut(const char* const arguments[6]) override;

 private:
  // The exact folder CreateTempFolder made; the only one RemoveTempFolder may delete.
  char created_temp_folder_[DestinationSize] = {};
};
