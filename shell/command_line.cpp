// Splitting the command line into the switch tail and the silent switch. The program
// path may be quoted; an unquoted path ends at its first blank or slash.
#include "shell/command_line.h"

#include "platform/strings.h"
#include "shell/run_state.h"

namespace {

const char* FindTail(const char* line) {
  const char* p = line;
  if (*p == '"') {
    p = StrFindByte(p + 1, '"');
    if (p == nullptr) return nullptr;  // unclosed quote: no arguments at all
  }
  for (; *p != 0; p++)
    if (*p == ' ' || *p == '/') return p;
  return nullptr;
}

bool HasSilentSwitch(const char* tail) {
  int quotes = 0;
  for (size_t i = 0; tail[i] != 0; i++) {
    if (tail[i] == '"') quotes++;
    if (quotes % 2 != 0) continue;
    bool switchChar = tail[i] == '/' || (tail[i] == '-' && (i == 0 || tail[i - 1] == ' '));
    if (switchChar && (tail[i + 1] == 's' || tail[i + 1] == 'S') && (tail[i + 2] == 0 || tail[i + 2] == ' '))
      return true;
  }
  return false;
}

bool OnlyBlanks(const char* s) {
  for (; *s != 0; s++)
    if (*s != ' ') return false;
  return true;
}

}  // namespace

void SplitCommandLine(const char* commandLine, CommandLineSplit& out) {
  out.Switches[0] = 0;
  out.Silent = false;
  const char* tail = FindTail(commandLine);
  if (tail == nullptr) return;
  out.Silent = HasSilentSwitch(tail);
  if (OnlyBlanks(tail) || StrLen(tail) >= sizeof out.Switches) return;
  StrCopy(out.Switches, tail);
}

void ParseModuleCommandLine(const char* commandLine) {
  CommandLineSplit split;
  SplitCommandLine(commandLine, split);
  StrCopyBounded(ModuleSwitches, split.Switches, sizeof ModuleSwitches);
  if (split.Silent) {
    SilentMode = 1;
    SilentSwitch = true;
  }
}
