// `qel a`: options to CreateOptions, the input scan, then the writer. Warnings about
// passed-over inputs are printed and end the run with exit code 1 after a complete
// archive; failures print the reason and leave no archive behind.
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "cli/cli_arguments.h"
#include "cli/commands.h"
#include "cli/password_input.h"
#include "cli/progress_line.h"
#include "pack/comment_text.h"
#include "pack/create_archive.h"
#include "pack/entry_packing.h"
#include "pack/output_overlap.h"
#include "pack/path_text.h"
#include "pack/replacing_output.h"
#include "pack/sfx_stub.h"

namespace {

namespace fs = std::filesystem;

// Holds everything ParseAdd reads. The create member goes to the writer as it is, while the
// module, translation, comment and password settings are turned into create's stub, comment and
// password by RunAdd before the scan. base defaults to "." so the PATHs are taken from the current
// folder unless -C is given.
struct AddRequest {
  pack::CreateOptions create;
  std::string base = ".";
  std::optional<std::string> comment_file;
  std::optional<std::string> module;
  bool default_module = false;
  std::optional<std::string> translation;
  bool ask_password = false;
  std::optional<std::string> password_file;
  std::string archive;
  std::vector<std::string> paths;
};

// Parses the command line into request; a non-zero result is the exit code.
int ParseAdd(const CommandContext& context, AddRequest& request, bool& help) {
  ArgumentCursor cursor(context.args);
  // Sets the default level before the loop so that a later -mN replaces it: 3 when a compressor is
  // built in, otherwise the store level.
  request.create.level = pack::CompressionAvailable() ? 3 : pack::kStoreLevel;
  bool options_end = false;
  while (!cursor.Done()) {
    const std::string& arg = cursor.Peek();
    std::string value;
    // An argument counts as positional after "--", when it is empty, when it does not start with
    // '-', and when it is a lone "-". The first positional is the archive and every later one is a
    // path, so options may come between them. For example, "qel a out.rar -s dir" gives archive
    // out.rar, solid on, and paths {dir}.
    if (options_end || arg.empty() || arg[0] != '-' || arg == "-") {
      if (request.archive.empty())
        request.archive = cursor.Take();
      else
        request.paths.push_back(cursor.Take());
    } else if (arg == "--") {
      // The "--" itself is consumed, so everything after it, such as a path named "-s", is taken
      // as a name.
      cursor.Take();
      options_end = true;
    } else if (arg == "--help" || arg == "-h") {
      help = true;
      return 0;
    } else if (arg == "-C" || arg.rfind("-C=", 0) == 0) {
      // TakeValue accepts both "-C=DIR" and "-C DIR". When no value is left, the command ends with
      // the usage error's exit code.
      if (!cursor.TakeValue("-C", request.base)) return UsageError("a", "-C needs a folder");
    } else if (arg == "--comment" || arg.rfind("--comment=", 0) == 0) {
      if (!cursor.TakeValue("--comment", value)) return UsageError("a", "--comment needs a file");
      request.comment_file = value;
    } else if (arg == "--sfx" || arg.rfind("--sfx=", 0) == 0) {
      if (!cursor.TakeValue("--sfx", value)) return UsageError("a", "--sfx needs a module");
      request.module = value;
    } else if (arg == "--sfx-default") {
      cursor.Take();
      request.default_module = true;
    } else if (arg == "--lang" || arg.rfind("--lang=", 0) == 0) {
      if (!cursor.TakeValue("--lang", value)) return UsageError("a", "--lang needs a file");
      request.translation = value;
    } else if (arg == "-p") {
      cursor.Take();
      request.ask_password = true;
    } else if (arg == "--password-file" || arg.rfind("--password-file=", 0) == 0) {
      if (!cursor.TakeValue("--password-file", value)) return UsageError("a", "--password-file needs a file");
      request.password_file = value;
    } else if (arg == "--encrypt-headers") {
      cursor.Take();
      request.create.encrypt_headers = true;
    } else if (arg == "-hp") {  // -p and --encrypt-headers in one
      cursor.Take();
      request.ask_password = true;
      request.create.encrypt_headers = true;
    } else if (arg == "--unpack-version" || arg.rfind("--unpack-version=", 0) == 0) {
      // Only the exact strings "29" and "36" pass, so std::stoi below always receives a valid
      // number and cannot throw.
      if (!cursor.TakeValue("--unpack-version", value) || (value != "29" && value != "36"))
        return UsageError("a", "--unpack-version takes 29 or 36");
      request.create.unpack_version = static_cast<uint8_t>(std::stoi(value));
    } else if (arg == "--utf8-names") {
      cursor.Take();
      request.create.name_form = pack::NameForm::kUtf8;
    } else if (arg == "--wide-names") {
      cursor.Take();
      request.create.name_form = pack::NameForm::kEncodedWide;
    } else if (arg == "--ppm" || arg.rfind("--ppm=", 0) == 0) {
      if (!cursor.TakeValue("--ppm", value)) return UsageError("a", "--ppm needs ORDER:MB");
      PpmSettings ppm;
      char tail = 0;
      // The trailing %c makes sscanf return 3 when anything follows the second number. So "8:32"
      // gives 2 and is accepted, "8:32x" gives 3, and "8" gives 1; anything other than 2 is
      // refused. The ranges are checked by PpmSettingsError.
      if (std::sscanf(value.c_str(), "%d:%d%c", &ppm.order, &ppm.megabytes, &tail) != 2)
        return UsageError("a", "--ppm needs ORDER:MB, for example 8:32");
      if (const std::string error = PpmSettingsError(ppm); !error.empty()) return UsageError("a", error);
      request.create.ppm = ppm;
    } else if (arg == "--no-filters") {
      cursor.Take();
      request.create.filters = false;
    } else if (arg == "-s") {
      cursor.Take();
      request.create.solid = true;
    } else if (arg.size() == 3 && arg[1] == 'm' && arg[2] >= '0' && arg[2] <= '0' + pack::kMaxLevel) {
      cursor.Take();
      request.create.level = arg[2] - '0';
      // A store-only build refuses any level other than the store level here, at parse time,
      // before any file is touched.
      if (request.create.level != pack::kStoreLevel && !pack::CompressionAvailable())
        return UsageError("a", "this build has no compressor; only -m0 is available");
    } else {
      return UsageError("a", "unknown option " + arg);
    }
  }
  // These checks run after the loop, so option order does not matter: "--ppm 8:32 -m0" and "-m0
  // --ppm 8:32" are both refused. In a store-only build the default level is store, so --ppm is
  // always refused there.
  if (request.create.ppm && request.create.level == pack::kStoreLevel)
    return UsageError("a", "--ppm compresses; it cannot go with -m0");
  if (request.archive.empty() || request.paths.empty()) return UsageError("a", "an archive and at least one path are needed");
  if (request.module && request.default_module) return UsageError("a", "--sfx and --sfx-default exclude each other");
  // -hp passes this check on its own because it sets ask_password as well as encrypt_headers.
  if (request.create.encrypt_headers && !request.ask_password && !request.password_file)
    return UsageError("a", "--encrypt-headers needs -p, -hp or --password-file");
  // A translation table only has a place after a module, so --lang without a module is refused
  // rather than ignored.
  if (request.translation && !request.module && !request.default_module)
    return UsageError("a", "--lang needs --sfx or --sfx-default");
  return 0;
}

// Module and translation table into the stub, and the files the archive must not
// replace.
void PrepareStub(const CommandContext& context, const AddRequest& request, std::vector<uint8_t>& stub,
                 std::vector<pack::NamedInput>& inputs) {
  // ParseAdd has already refused --sfx together with --sfx-default, so at most one of the next two
  // lines sets module.
  std::optional<fs::path> module;
  if (request.module) module = pack::PathFromUtf8(*request.module);
  if (request.default_module) module = pack::DefaultModuleNextTo(ProgramPath(context.argv0));
  // Without a module, stub and inputs stay as they were and the archive is written without a
  // module in front.
  if (!module) return;
  // The module and the table are recorded as inputs so that RunAdd's CheckOutputSparesInputs
  // refuses an archive path that names either of them.
  inputs.push_back({*module, "the module"});
  if (request.translation) inputs.push_back({pack::PathFromUtf8(*request.translation), "the translation table"});
  std::vector<uint8_t> module_bytes = pack::ReadWholeFile(*module);
  // The signature is dropped from the module bytes before the stub is built, so the stub carries
  // the module without it.
  NoteDroppedSignature(module_bytes);
  std::optional<std::vector<uint8_t>> table;
  if (request.translation) table = pack::ReadWholeFile(pack::PathFromUtf8(*request.translation));
  stub = pack::BuildSfxStub(module_bytes, table);
}

}  // namespace

int RunAdd(const CommandContext& context) {
  AddRequest request;
  bool help = false;
  // ParseAdd returns 0 both for a finished parse and for --help, so the help flag has to be tested
  // separately.
  if (const int code = ParseAdd(context, request, help); code != 0) return code;
  if (help) {
    PrintUsage("a");
    return static_cast<int>(Exit::Success);
  }

  // Registered before the password prompt, the comment read and the write, so an interrupt during
  // the write removes the unfinished output.
  pack::ReplacingOutput::RemoveUnfinishedOnInterrupt();
  std::vector<char> password;
  // Declared right after password so that, on every return from RunAdd and on unwinding from the
  // writer, the guard wipes the password bytes.
  const WipeOnExit wipe(password);
  if (request.ask_password || request.password_file) {
    std::string error;
    // Passing true asks twice on the terminal and compares the answers. A password file is read
    // once, with no confirmation.
    if (!ReadPassword(request.password_file, true, password, error)) {
      std::fprintf(stderr, "qel: %s\n", error.c_str());
      return static_cast<int>(Exit::Fatal);
    }
    // ReadPassword has terminated the buffer with '\0'. password is not changed again before
    // RunAdd returns, so this pointer stays valid for CreateArchive.
    request.create.password = password.data();
  }
  // The clamp parsed from SOURCE_DATE_EPOCH also limits the comment file's time below.
  request.create.time_clamp = pack::ParseSourceDateEpoch(std::getenv("SOURCE_DATE_EPOCH"));
  std::vector<pack::NamedInput> inputs;
  // PrepareStub writes the stub straight into the create options and adds the module and table to
  // inputs.
  PrepareStub(context, request, request.create.stub, inputs);
  if (request.comment_file) inputs.push_back({pack::PathFromUtf8(*request.comment_file), "the comment file"});
  if (request.password_file) inputs.push_back({pack::PathFromUtf8(*request.password_file), "the password file"});
  const fs::path archive = pack::PathFromUtf8(request.archive);
  // Compares the archive path with the module, table, comment file and password file. The PATHs
  // are handled differently: the scan below receives the archive as a path to leave out.
  pack::CheckOutputSparesInputs(archive, inputs);
  if (request.comment_file) {
    const fs::path path = pack::PathFromUtf8(*request.comment_file);
    const std::vector<uint8_t> bytes = pack::ReadWholeFile(path);
    const pack::FileMetadata meta = pack::ReadFileMetadata(path);
    // The comment's time comes from the comment file's modification time, clamped like the entry
    // times and converted to local time.
    request.create.comment = pack::CommentFromFileBytes(
        bytes, pack::ToLocalTime(pack::ClampTime(meta.modification, request.create.time_clamp)));
  }

  pack::InputScan scan;
  // Passing {archive} keeps an archive that lies inside a packed folder out of the entries. Notes
  // are only printed, while warnings also decide the exit code below.
  pack::ScanInputs(request.paths, pack::PathFromUtf8(request.base), {archive}, scan);
  for (const std::string& note : scan.notes) std::fprintf(stderr, "qel: %s\n", note.c_str());
  for (const std::string& warning : scan.warnings) std::fprintf(stderr, "qel: %s\n", warning.c_str());

  uint64_t total = 0;
  // The sum of the input sizes is the progress line's 100%. Advance then receives the byte counts
  // that CreateArchive reports.
  for (const pack::InputItem& item : scan.items) total += item.meta.size;
  {
    ProgressLine progress(total);
    pack::CreateArchive(archive, scan.items, request.create, [&progress](uint64_t bytes) { progress.Advance(bytes); });
  }
  // Any passed-over input gives the warning exit code, even though the archive is complete.
  return static_cast<int>(scan.warnings.empty() ? Exit::Success : Exit::Warning);
}
