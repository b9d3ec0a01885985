// On Windows the narrow argv is in the ANSI code page and loses characters, so the
// wide command line is taken and converted.
#include "cli/cli_arguments.h"

#include "pack/path_text.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include "pack/text_encoding.h"
#endif

// Returns the arguments as UTF-8, with argv[0] first; argv is used as it stands when
// CommandLineToArgvW returns null, and always off Windows.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
#ifdef _WIN32
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide != nullptr) {
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) {
      const std::wstring arg(wide[i]);
      // Each wchar_t is a UTF-16 unit on Windows, so copying unit by unit into a u16string keeps
      // surrogate pairs intact.
      args.push_back(pack::Utf16ToUtf8(std::u16string(arg.begin(), arg.end())));
    }
    // Freed only after every argument has been copied into args.
    LocalFree(wide);
    return args;
  }
#endif
  return std::vector<std::string>(argv, argv + argc);
}

std::filesystem::path ProgramPath(const std::string& argv0) {
  std::error_code ec;
#ifdef _WIN32
  wchar_t buffer[32768];
  const DWORD length = GetModuleFileNameW(nullptr, buffer, 32768);
  // A length equal to the buffer size means the path was cut short, so that case falls through to
  // argv0.
  if (length > 0 && length < 32768) return std::filesystem::path(std::wstring(buffer, length));
#else
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return self;
#endif
  return std::filesystem::absolute(pack::PathFromUtf8(argv0), ec);
}

// Consumes one argument and takes "option=value" from it; otherwise the next argument is the
// value, so "--out=a" and "--out" "a" both give "a". Returns false only when nothing follows.
bool ArgumentCursor::TakeValue(const std::string& option, std::string& value) {
  const std::string arg = Take();
  if (arg.size() > option.size() && arg.compare(0, option.size(), option) == 0 && arg[option.size()] == '=') {
    value = arg.substr(option.size() + 1);
    return true;
  }
  if (Done()) return false;
  value = Take();
  return true;
}
