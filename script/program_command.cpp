// Setup command preparation (see program_command.h).
#include "script/program_command.h"

#include "platform/strings.h"

bool AppendModuleSwitches(char* command, size_t size, const char* switches) {
  // An empty switch tail succeeds without touching the command.
  if (switches[0] == 0) return true;
  bool needs_blank = switches[0] != ' ';
  size_t length = StrLen(command);
  // The fit is checked before anything is written. With size 10, "a.exe" plus a blank plus "/S"
  // needs 8 bytes and the terminator, so it fits.
  if (length + (needs_blank ? 1 : 0) + StrLen(switches) >= size) return false;
  if (needs_blank) StrAppend(command, " ");
  StrAppend(command, switches);
  return true;
}

ProgramCommand SplitProgramCommand(char* command) {
  // File is set before the scan. Parameters stays null when no blank or slash is found.
  ProgramCommand result = {command[0] == '"' ? command + 1 : command, nullptr};
  for (char* position = command; *position != 0; ++position) {
    if (*position == '"') {
      char* closing = StrFindByte(position + 1, '"');
      if (closing == nullptr) break;
      *closing = ' ';
      position = closing;
    }
    if (*position == ' ' || position[1] == '/') {
      if (*position == ' ') *position = 0;
      result.Parameters = position + 1;
      break;
    }
  }
  return result;
}
