// Keyword lookup of the setup script (see script_commands.h).
#include "script/script_commands.h"

#include "platform/strings.h"

namespace {

// Indexed by ScriptCommand; the order is the order of matching.
constexpr const char* kKeywords[] = {
    "Delete",   "Text",     "Title",   "Path",     "Silent",   "Overwrite", "Setup",
    "TempMode", "License",  "Presetup", "ExtSign", "Shortcut", "SavePath",
};

}  // namespace

ScriptCommand FindScriptCommand(const char* name) {
  for (int i = 0; i < static_cast<int>(sizeof(kKeywords) / sizeof(kKeywords[0])); ++i)
    if (StrCompareNoCase(name, kKeywords[i]) == 0) return static_cast<ScriptCommand>(i);
  return CommandNone;
}
