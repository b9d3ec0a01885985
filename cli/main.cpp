// `qel`: the command-line archiver that writes, lists, tests and extracts archives and
// builds installers. Dispatches to one command per letter.
#include <cstdio>
#include <exception>
#include <new>

#include "cli/cli_arguments.h"
#include "cli/commands.h"
#include "pack/pack_error.h"
#include "shell/messages.h"

namespace {

// The one place where what the writer throws arrives (see pack/pack_error.h). By now the
// unwinding has removed any unfinished output and freed the encoders' memory.
int RunCommand(int (*command)(const CommandContext&), const CommandContext& context) {
  try {
    return command(context);
  } catch (const pack::PackError& failure) {
    std::fprintf(stderr, "qel: %s\n", failure.what());
    return static_cast<int>(failure.ExitCode());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "qel: %s\n", StringTableText(MsgNotEnoughMemory));
    return static_cast<int>(Exit::OutOfMemory);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "qel: %s\n", failure.what());
    return static_cast<int>(Exit::Fatal);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = Utf8Arguments(argc, argv);
  if (args.size() < 2 || args[1] == "--help" || args[1] == "-h" || args[1] == "help") {
    PrintUsage("");
    return args.size() < 2 ? static_cast<int>(Exit::Fatal) : static_cast<int>(Exit::Success);
  }
  const std::string& command = args[1];
  const CommandContext context{std::vector<std::string>(args.begin() + 2, args.end()), args[0]};
  if (command == "a") return RunCommand(RunAdd, context);
  if (command == "sfx") return RunCommand(RunSfx, context);
  if (command == "x") return RunCommand(RunExtract, context);
  if (command == "t") return RunCommand(RunTest, context);
  if (command == "l") return RunCommand(RunList, context);
  return UsageError("", "unknown command " + command);
}
