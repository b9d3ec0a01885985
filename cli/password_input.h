// Passwords for `qel`: read from the terminal without echo, or from the first line of a
// file for scripts. Never from the command line itself, where every user of the machine
// could read it in the process list.
#pragma once
#include <optional>
#include <string>
#include <vector>

constexpr size_t kMaxPasswordLength = 127;  // the reader's buffer holds 128 bytes

// The password, NUL-terminated, in password (wiped by the caller). With confirm the
// terminal asks twice. False with the reason in error: no terminal, mismatch, empty,
// too long, or characters outside printable ASCII (the installer reads passwords in its
// own code page, so only ASCII means the same everywhere).
// Wipes a password buffer when the scope ends, however it ends.
class WipeOnExit {
 public:
  explicit WipeOnExit(std::vector<char>& buffer) : buffer_(buffer) {}
  ~WipeOnExit();
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;

 private:
  std::vector<char>& buffer_;
};

bool ReadPassword(const std::optional<std::string>& file, bool confirm, std::vector<char>& password,
                  std::string& error);

// The reading core's prompt: asks on the terminal for the password of shown_name and
// copies it into answer (size bytes). False when there is no terminal or no usable answer.
// Called from module code, which no exception may cross: hence noexcept.
bool AskPasswordOnTerminal(char* answer, size_t size, const char* shown_name) noexcept;

struct ExtractOptions;
// Reads the password for the reading core into options (which wipes its copy); prints
// the reason and returns false when there is none.
bool TakePassword(const std::optional<std::string>& file, ExtractOptions& options);
