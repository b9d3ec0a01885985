// How a Setup or Presetup line becomes a program and its parameters. The command is
// script text from the archive: every step stays inside the command's buffer.
#pragma once
#include <cstddef>

// Appends the module's own switch tail, after a blank unless the tail begins with one.
// False when the result would not fit `size` bytes; the command is then unchanged and
// must not be started, since its parameters would be cut.
bool AppendModuleSwitches(char* command, size_t size, const char* switches);

struct ProgramCommand {
  char* File;        // inside the command; a leading double quote is skipped
  char* Parameters;  // inside the command, or null when there are none
};

// Splits in place: a quoted section runs to the next double quote, which becomes a blank;
// the file ends at the first blank (which becomes the terminator) or before a slash.
ProgramCommand SplitProgramCommand(char* command);
