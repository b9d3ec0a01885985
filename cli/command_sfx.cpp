// `qel sfx [--lang TABLE] [MODULE] ARCHIVE INSTALLER`: two paths mean the default
// module next to qel, three name it.
#include <cstdio>
#include <optional>

#include "cli/cli_arguments.h"
#include "cli/commands.h"
#include "pack/installer_assembly.h"
#include "pack/module_signature.h"
#include "pack/output_overlap.h"
#include "pack/path_text.h"
#include "pack/replacing_output.h"
#include "pack/sfx_stub.h"

// Defined here and also called by PrepareStub in `qel a`, so both ways of building an installer
// drop the signature the same way.
void NoteDroppedSignature(std::vector<uint8_t>& module) {
  if (pack::DropModuleSignature(module))
    std::fprintf(stderr, "qel: the module's signature is left out: it cannot stay valid with an archive "
                         "after the module; sign the installer once it is built\n");
}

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
  // Two paths are ARCHIVE and INSTALLER with the default module; three put the MODULE first. Any
  // other count is refused.
  if (paths.size() < 2 || paths.size() > 3) return UsageError("sfx", "expected [MODULE] ARCHIVE INSTALLER");

  // Registered before the installer is written, so an interrupt removes a half-written installer.
  pack::ReplacingOutput::RemoveUnfinishedOnInterrupt();
  const std::filesystem::path module =
      paths.size() == 3 ? pack::PathFromUtf8(paths[0]) : pack::DefaultModuleNextTo(ProgramPath(context.argv0));
  std::vector<uint8_t> module_bytes = pack::ReadWholeFile(module);
  NoteDroppedSignature(module_bytes);
  std::optional<std::vector<uint8_t>> table;
  if (translation) table = pack::ReadWholeFile(pack::PathFromUtf8(*translation));
  const std::vector<uint8_t> stub = pack::BuildSfxStub(module_bytes, table);
  // This is 0 for two paths and 1 for three. For example, "qel sfx m.exe a.rar i.exe" gives 1, so
  // a.rar is the archive and i.exe is the installer.
  const size_t archive_at = paths.size() - 2;
  const std::filesystem::path installer = pack::PathFromUtf8(paths[archive_at + 1]);
  // The archive may be replaced by its own installer; the module and table may not.
  std::vector<pack::NamedInput> spared{{module, "the module"}};
  if (translation) spared.push_back({pack::PathFromUtf8(*translation), "the translation table"});
  pack::CheckOutputSparesInputs(installer, spared);
  // The stub already holds the module without its signature and the table, if one was given.
  pack::AssembleInstaller(stub, pack::PathFromUtf8(paths[archive_at]), installer);
  return static_cast<int>(Exit::Success);
}
