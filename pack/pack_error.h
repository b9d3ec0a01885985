// How the writer fails: one way, by exception. The module stays without exceptions; the
// writer (pack/) and `qel` (cli/) are tools and are built with them (QEL_EXCEPTIONS). The
// encoders keep their working data in standard containers, so nearly any step may throw
// std::bad_alloc; checking every allocation by hand would mean replacing every
// container, and a hand-made path for the failures the writer finds itself (an
// unreadable file, a refused name) would only run beside it. So those throw too, as a
// PackError: a message for the user and the exit code from the module's table.
// `qel` catches once, around each command (cli/main.cpp): a PackError ends it with its
// message and code, std::bad_alloc with "Not enough memory" and exit code 8, any other
// exception (an encoder's broken invariant) with its text and exit code 2. Unwinding
// runs ReplacingOutput's destructor, which removes the unfinished file, so the old
// archive stays as it was. No exception crosses module code: the writer calls the
// module only for leaf work (CRC, key derivation, the reading core), and the one
// callback the module makes into `qel`, the terminal password prompt, is noexcept.
// The module (qelsfx.exe) links nothing from here.
#pragma once
#include <stdexcept>
#include <string>

#include "format/exit_codes.h"

namespace pack {

class PackError : public std::runtime_error {
 public:
  PackError(Exit exit_code, const std::string& message) : std::runtime_error(message), exit_code_(exit_code) {}
  Exit ExitCode() const { return exit_code_; }

 private:
  Exit exit_code_;
};

}  // namespace pack
