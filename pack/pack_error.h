// How the writer fails. The module stays without exceptions; the writer (pack/) and
// `qel` (cli/) are tools and are built with them (QEL_EXCEPTIONS). The encoders keep
// their working data in standard containers, so nearly any step may throw
// std::bad_alloc; checking every allocation by hand would mean replacing every
// container. Instead `qel` catches once, around each command (cli/main.cpp):
// std::bad_alloc ends the command with "Not enough memory" and exit code 8, any other
// exception (an encoder's broken invariant) with its text and exit code 2. Unwinding
// runs ReplacingOutput's destructor, which removes the unfinished file, so the old
// archive stays as it was. No exception crosses module code: the writer calls the
// module only for leaf work (CRC, key derivation, the reading core), and the one
// callback the module makes into `qel`, the terminal password prompt, is noexcept.
// The module (qelsfx.exe) links nothing from here.
// Failures the writer expects (an unreadable file, a refused name) are reported here:
// a message for the user and the exit code from the module's table.
#pragma once
#include <string>

namespace pack {

enum ExitCode : int {
  kExitSuccess = 0,
  kExitWarning = 1,
  kExitFatal = 2,
  kExitCrcFailed = 3,
  kExitWriteFailed = 5,
  kExitOpenFailed = 6,
  kExitOutOfMemory = 8,
  kExitCreateFailed = 9,
  kExitUserBreak = 255,
};

struct PackFailure {
  int exit_code = kExitSuccess;
  std::string message;

  bool Failed() const { return exit_code != kExitSuccess; }
  // Keeps the first failure: later ones are usually its consequences.
  void Set(int code, const std::string& text) {
    if (!Failed()) {
      exit_code = code;
      message = text;
    }
  }
};

}  // namespace pack
