// `qel x` and `qel t`: the module's own extraction driver on the command line's
// options. -y answers every replace question with Yes, --no-prompt keeps every existing
// file without asking; otherwise the terminal asks.
#include <cstdio>
#include <filesystem>
#include <optional>

#include "cli/cli_arguments.h"
#include "cli/commands.h"
#include "cli/password_input.h"
#include "cli/reading_core.h"
#include "extract/extract_options.h"
#include "extract/extraction_driver.h"
#include "format/exit_codes.h"
#include "pack/pack_messages.h"
#include "pack/path_text.h"
#include "shell/run_state.h"

namespace {

// x and t share this parser. With test_only, -o, -y and --no-prompt skip their branches and reach
// the unknown-option error, so "qel t -o dir a.rar" is refused.
int RunReadingCommand(const CommandContext& context, const char* command, bool test_only) {
  ArgumentCursor cursor(context.args);
  std::string archive;
  std::string destination;
  bool yes = false;
  bool no_prompt = false;
  bool ask_password = false;
  std::optional<std::string> password_file;
  while (!cursor.Done()) {
    const std::string& arg = cursor.Peek();
    if (arg == "--help" || arg == "-h") {
      PrintUsage(command);
      return static_cast<int>(Exit::Success);
    }
    if (!test_only && (arg == "-o" || arg.rfind("-o=", 0) == 0)) {
      if (!cursor.TakeValue("-o", destination)) return UsageError(command, "-o needs a folder");
    } else if (!test_only && arg == "-y") {
      cursor.Take();
      yes = true;
    } else if (!test_only && arg == "--no-prompt") {
      cursor.Take();
      no_prompt = true;
    } else if (arg == "-p") {
      cursor.Take();
      ask_password = true;
    } else if (arg == "--password-file" || arg.rfind("--password-file=", 0) == 0) {
      std::string value;
      if (!cursor.TakeValue("--password-file", value)) return UsageError(command, "--password-file needs a file");
      password_file = value;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError(command, "unknown option " + arg);
    } else if (archive.empty()) {
      archive = cursor.Take();
    } else {
      // A second positional argument is refused, because only one archive is read per run.
      return UsageError(command, "one archive only");
    }
  }
  if (archive.empty()) return UsageError(command, "an archive is needed");
  if (yes && no_prompt) return UsageError(command, "-y and --no-prompt exclude each other");

  // The console host is installed with prompting allowed unless --no-prompt was given, and before
  // TakePassword may ask on the terminal.
  InstallConsoleHost(!no_prompt);
  ExtractOptions options;
  if ((ask_password || password_file) && !TakePassword(password_file, options))
    return static_cast<int>(Exit::Fatal);
  // The mask "*" selects every entry in the archive.
  options.FileMasks.AddString("*", nullptr);
  options.TestOnly = test_only;
  // -y also turns prompts off. OverwriteAll answers every replace question with Yes, and
  // SkipAllExisting keeps each existing file.
  options.NoPrompts = no_prompt || yes;
  OverwriteAll = yes;
  SkipAllExisting = no_prompt;
  if (!AddArchive(options, archive)) return UsageError(command, "archive name too long or not UTF-8");
  if (!destination.empty()) {
    if (!SetDestination(options, destination)) return UsageError(command, "destination too long or not UTF-8");
    // The installer makes its destination before extracting; so does `qel x`.
    std::error_code ec;
    // The error_code overload reports failure through ec instead of throwing, and a folder that
    // already exists is not an error.
    std::filesystem::create_directories(pack::PathFromUtf8(destination), ec);
    if (ec) {
      std::fprintf(stderr, "%s\n", pack::MessageText(MsgCannotCreateFolder, destination).c_str());
      return static_cast<int>(Exit::CreateFailed);
    }
  }
  RunExtractionWith(options);
  // The exit code is whatever the extraction core recorded while it ran.
  return CoreExitCode();
}

}  // namespace

int RunExtract(const CommandContext& context) { return RunReadingCommand(context, "x", false); }
int RunTest(const CommandContext& context) { return RunReadingCommand(context, "t", true); }
