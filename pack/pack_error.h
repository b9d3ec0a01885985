// How the writer reports failure without exceptions (it shares the module's build
// flags): a message for the user and the exit code from the module's table.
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
