// `qel`: the command-line archiver that writes, lists, tests and extracts archives and
// builds installers. Dispatches to one command per letter.
#include <cstdio>

#include "cli/cli_arguments.h"
#include "cli/commands.h"
#include "format/exit_codes.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = Utf8Arguments(argc, argv);
  if (args.size() < 2 || args[1] == "--help" || args[1] == "-h" || args[1] == "help") {
    PrintUsage("");
    return args.size() < 2 ? static_cast<int>(Exit::Fatal) : static_cast<int>(Exit::Success);
  }
  const std::string& command = args[1];
  const CommandContext context{std::vector<std::string>(args.begin() + 2, args.end()), args[0]};
  if (command == "a") return RunAdd(context);
  if (command == "sfx") return RunSfx(context);
  if (command == "x") return RunExtract(context);
  if (command == "t") return RunTest(context);
  if (command == "l") return RunList(context);
  return UsageError("", "unknown command " + command);
}
