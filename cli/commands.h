// The commands of `qel`; each takes the arguments after its name and returns the exit
// code from the module's table.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CommandContext {
  std::vector<std::string> args;  // after the command name
  std::string argv0;
};

int RunAdd(const CommandContext& context);
int RunSfx(const CommandContext& context);
int RunExtract(const CommandContext& context);
int RunTest(const CommandContext& context);
int RunList(const CommandContext& context);

// Usage texts; PrintUsage("") prints the overview.
void PrintUsage(const std::string& command);
// Takes the sfx module's own signature out, saying so: it cannot stay valid once an
// archive follows the module, so installers are signed after they are built.
void NoteDroppedSignature(std::vector<uint8_t>& module);
// Reports a command-line mistake and returns the exit code for it.
int UsageError(const std::string& command, const std::string& message);
