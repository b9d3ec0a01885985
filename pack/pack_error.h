// How the writer reports failure without exceptions (it shares the module's build
// flags): a message for the user and the exit code from the module's table.
#pragma once
#include <string>

#include "format/exit_codes.h"

namespace pack {

struct PackFailure {
  Exit exit_code = Exit::Success;
  std::string message;

  bool Failed() const { return exit_code != Exit::Success; }
  // Keeps the first failure: later ones are usually its consequences.
  void Set(Exit code, const std::string& text) {
    if (!Failed()) {
      exit_code = code;
      message = text;
    }
  }
};

}  // namespace pack
