// The module's command line: everything after the program name is the switch tail that
// setup programs receive; only the silent switch ("/s", "-s", in either case) is read.
#pragma once
#include <cstddef>

struct CommandLineSplit {
  char Switches[1024];  // the tail, beginning with its separator; "" when none or blanks only
  bool Silent;          // the silent switch was found
};

// Pure: splits one ANSI command line. A tail too long for Switches is found silent or
// not as a whole but is not passed on (a cut tail could change what a program is told).
void SplitCommandLine(const char* commandLine, CommandLineSplit& out);

// SplitCommandLine into the run state: ModuleSwitches, SilentMode (1 when silent) and
// SilentSwitch.
void ParseModuleCommandLine(const char* commandLine);
