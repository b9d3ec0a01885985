// The reading core takes narrow names in the system's code page (UTF-8 on POSIX) with
// UTF-16 companions; both are made from the UTF-8 command line here.
#include "cli/reading_core.h"

#include <cstring>

#include "cli/password_input.h"
#include "extract/extract_options.h"
#include "pack/text_encoding.h"
#include "platform/paths.h"
#include "shell/error_state.h"
#include "shell/run_state.h"
#include "ui/console/console_host.h"

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// Narrow and wide forms of text, both terminated, within MAX_NAME_UNITS.
bool ToNamePair(const std::string& text, char (&narrow)[MAX_NAME_UNITS], char16_t (&wide)[MAX_NAME_UNITS]) {
  const std::optional<std::u16string> utf16 = pack::Utf8ToUtf16(text);
  if (!utf16 || utf16->size() >= MAX_NAME_UNITS) return false;
#ifdef _WIN32
  // Windows narrow names are in the ANSI code page: the wide form is the one used.
  const std::vector<uint8_t> fallback = pack::Utf16ToOem(*utf16);
  std::string narrow_text(fallback.begin(), fallback.end());
#else
  const std::string& narrow_text = text;
#endif
  if (narrow_text.size() >= MAX_NAME_UNITS) return false;
  std::memcpy(narrow, narrow_text.c_str(), narrow_text.size() + 1);
  std::memcpy(wide, utf16->c_str(), (utf16->size() + 1) * sizeof(char16_t));
  return true;
}

}  // namespace

void InstallConsoleHost(bool ask_passwords) {
  static ConsoleHost host(false);
  host.CatchBreak();
  if (ask_passwords) host.SetPasswordPrompt(AskPasswordOnTerminal);
  InstallUiHost(&host);
}

bool AddArchive(ExtractOptions& options, const std::string& archive) {
  char narrow[MAX_NAME_UNITS];
  char16_t wide[MAX_NAME_UNITS];
  if (!ToNamePair(archive, narrow, wide)) return false;
  options.AddArchiveName(narrow, wide);
  return true;
}

bool SetDestination(ExtractOptions& options, const std::string& folder) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/' && path.back() != kSeparator) path += kSeparator;
  return ToNamePair(path, options.ExtractPath, options.ExtractPathW);
}

int CoreExitCode() {
  // As the installer's entry routine does: a cancelled run that set nothing else ends
  // with 255. Beyond that, a run that logged errors never reports plain success.
  if (ErrorState.ExitCode == 0 && RunState != 0) return static_cast<int>(Exit::UserBreak);
  if (ErrorState.ExitCode == 0 && LoggedErrorCount != 0) return static_cast<int>(Exit::Warning);
  return ErrorState.ExitCode;
}
