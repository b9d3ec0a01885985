// The script's dialog-side effects on Windows: captions, the destination box, environment
// expansion and the program-files folder, for the window a pass runs for (or none).
#pragma once
#include <windows.h>

#include "script/script_host.h"

class DialogScriptHost final : public ScriptHost {
 public:
  explicit DialogScriptHost(HWND window) : window_(window) {}

  bool ExpandEnvironment(const char* text, char* expanded, int size) override;
  void SetCaption(const char* text) override;
  void ShowDestination(const char* path) override;
  void AddDestinationChoice(const char* path) override;
  bool ReadProgramFilesFolder(char* folder, int size) override;

 private:
  HWND window_;
};
