// `qel sfx [--lang TABLE] [MODULE] ARCHIVE INSTALLER`: two paths mean the default
// module next to qel, three name it.
#include <cstdio>
#include <optional>

#include "cli/cli_arguments.h"
#include "cli/commands.h"
#include "pack/installer_assembly.h"
#include "pack/output_overlap.h"
#include "pack/path_text.h"
#include "pack/replacing_output.h"
#include "pack/sfx_stub.h"

int RunSfx(const CommandContext& context) {
  ArgumentCursor cursor(context.args);
  std::vector<std::string> paths;
  std::optional<std::string> translation;
  while (!cursor.Done()) {
    const std::string& arg = cursor.Peek();
    if (arg == "--help" || arg == "-h") {
      PrintUsage("sfx");
      return static_cast<int>(Exit::Success);
    }
    if (arg == "--lang" || arg.rfind("--lang=", 0) == 0) {
      std::string value;
      if (!cursor.TakeValue("--lang", value)) return UsageError("sfx", "--lang needs a file");
      translation = value;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("sfx", "unknown option " + arg);
    } else {
      paths.push_back(cursor.Take());
    }
  }
  if (paths.size() < 2 || paths.size() > 3) return UsageError("sfx", "expected [MODULE] ARCHIVE INSTALLER");

  pack::ReplacingOutput::RemoveUnfinishedOnInterrupt();
  pack::PackFailure failure;
  const std::optional<std::filesystem::path> module =
      paths.size() == 3 ? std::optional(pack::PathFromUtf8(paths[0])) : pack::DefaultModuleNextTo(ProgramPath(context.argv0), failure);
  std::optional<std::vector<uint8_t>> module_bytes;
  if (module) module_bytes = pack::ReadWholeFile(*module, failure);
  std::optional<std::vector<uint8_t>> table;
  if (module_bytes && translation) table = pack::ReadWholeFile(pack::PathFromUtf8(*translation), failure);
  std::vector<uint8_t> stub;
  if (!failure.Failed()) stub = pack::BuildSfxStub(*module_bytes, table, failure);
  const size_t archive_at = paths.size() - 2;
  const std::filesystem::path installer = pack::PathFromUtf8(paths[archive_at + 1]);
  // The archive may be replaced by its own installer; the module and table may not.
  std::vector<pack::NamedInput> spared;
  if (module) spared.push_back({*module, "the module"});
  if (translation) spared.push_back({pack::PathFromUtf8(*translation), "the translation table"});
  if (!failure.Failed() && pack::OutputSparesInputs(installer, spared, failure))
    pack::AssembleInstaller(stub, pack::PathFromUtf8(paths[archive_at]), installer, failure);
  if (failure.Failed()) {
    std::fprintf(stderr, "qel: %s\n", failure.message.c_str());
    return static_cast<int>(failure.exit_code);
  }
  return static_cast<int>(Exit::Success);
}
