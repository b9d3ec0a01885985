// Terminal echo is switched off for the answer and restored afterwards.
#include "cli/password_input.h"

#include <cstdio>
#include <cstring>

#include "crypt/secure_wipe.h"
#include "extract/extract_options.h"
#include "pack/path_text.h"
#include "ui/console/terminal_text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace {

// While an EchoOff lives, typed characters are not echoed; the destructor puts back the saved
// terminal or console mode.
class EchoOff {
 public:
  EchoOff() {
#ifdef _WIN32
    input_ = GetStdHandle(STD_INPUT_HANDLE);
    // Active only if both calls succeed. When stdin is not a console, GetConsoleMode fails and no
    // prompt is attempted.
    active_ = GetConsoleMode(input_, &saved_) && SetConsoleMode(input_, saved_ & ~ENABLE_ECHO_INPUT);
#else
    active_ = tcgetattr(STDIN_FILENO, &saved_) == 0;
    if (active_) {
      termios quiet = saved_;
      quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      // TCSAFLUSH also discards input typed before the prompt, so earlier keystrokes do not become
      // part of the password.
      active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
#endif
  }
  // The mode is restored only when it was changed, so the terminal is left untouched otherwise.
  ~EchoOff() {
#ifdef _WIN32
    if (active_) SetConsoleMode(input_, saved_);
#else
    if (active_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
#endif
  }
  bool Active() const { return active_; }

 private:
  bool active_ = false;
#ifdef _WIN32
  HANDLE input_;
  DWORD saved_ = 0;
#else
  termios saved_{};
#endif
};

// One line into line (without its end), wiping what it replaces.
bool ReadLine(std::FILE* in, std::vector<char>& line) {
  // The previous contents are wiped before clear() drops them, because clear keeps the bytes in
  // the buffer's storage.
  SecureWipe(line.data(), line.size());
  line.clear();
  line.reserve(kMaxPasswordLength + 3);  // no reallocation leaves copies behind
  int c;
  while ((c = std::fgetc(in)) != EOF && c != '\n') {
    // Stops storing after kMaxPasswordLength + 2 characters but keeps reading up to the line end.
    // An over-long line therefore still exceeds the limit and is refused by Acceptable, never cut
    // down to a valid password.
    if (line.size() > kMaxPasswordLength + 1) continue;  // keeps the buffer bounded
    line.push_back(static_cast<char>(c));
  }
  // A "\r\n" line end from a file written on Windows leaves the password without its '\r'.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // Returns false only at end of input with nothing read, which AskOnTerminal reports as "no
  // answer".
  return c != EOF || !line.empty();
}

bool AskOnTerminal(const char* prompt, std::vector<char>& answer) {
  EchoOff echo;
  // Without a terminal whose echo can be switched off, no prompt is shown, and ReadPassword
  // reports that a password file is needed.
  if (!echo.Active()) return false;
  std::fputs(prompt, stderr);
  std::fflush(stderr);
  const bool read = ReadLine(stdin, answer);
  std::fputs("\n", stderr);
  return read;
}

bool Acceptable(const std::vector<char>& password, std::string& error) {
  if (password.empty()) {
    error = "the password is empty";
    return false;
  }
  if (password.size() > kMaxPasswordLength) {
    error = "the password is longer than 127 characters";
    return false;
  }
  for (char c : password) {
    // Works whether char is signed or not: bytes from 0x80 up are negative and fail the first
    // test, or they exceed 0x7E.
    if (c < 0x20 || c > 0x7E) {
      error = "the password may hold printable ASCII characters only";
      return false;
    }
  }
  return true;
}

}  // namespace

// Wipes the whole capacity, not just size(), so bytes left behind by pop_back or clear are covered
// too.
WipeOnExit::~WipeOnExit() { SecureWipe(buffer_.data(), buffer_.capacity()); }

bool ReadPassword(const std::optional<std::string>& file, bool confirm, std::vector<char>& password,
                  std::string& error) {
  if (file) {
#ifdef _WIN32
    // _wfopen takes the UTF-8 name converted to a wide path, so names outside the ANSI code page
    // open on Windows.
    std::FILE* in = _wfopen(pack::PathFromUtf8(*file).c_str(), L"rb");
#else
    std::FILE* in = std::fopen(file->c_str(), "rb");
#endif
    if (in == nullptr) {
      error = "cannot open " + *file;
      return false;
    }
    // The result is ignored. An empty file reads as an empty password, and Acceptable then reports
    // it as empty.
    ReadLine(in, password);
    std::fclose(in);
  } else {
    if (!AskOnTerminal("Password: ", password)) {
      error = "a password is needed and there is no terminal to ask; use --password-file";
      return false;
    }
    if (confirm) {
      std::vector<char> again;
      // The second answer is wiped whether or not the two answers match.
      const bool same = AskOnTerminal("Password again: ", again) && again == password;
      SecureWipe(again.data(), again.size());
      if (!same) {
        error = "the passwords differ";
        return false;
      }
    }
  }
  if (!Acceptable(password, error)) return false;
  // The terminator is added only after the checks, so a returned password is at most
  // kMaxPasswordLength + 1 bytes including '\0'.
  password.push_back('\0');
  return true;
}

namespace {

// The password from file (or the terminal) into answer, terminated; prints why not.
bool ReadPasswordInto(const std::optional<std::string>& file, char* answer, size_t size) {
  std::vector<char> password;
  const WipeOnExit wipe(password);
  std::string error;
  if (!ReadPassword(file, false, password, error)) {
    std::fprintf(stderr, "qel: %s\n", error.c_str());
    return false;
  }
  // A password that does not fit the caller's buffer is refused without a message, and answer is
  // left unchanged.
  if (password.size() > size) return false;
  std::memcpy(answer, password.data(), password.size());
  return true;
}

}  // namespace

bool TakePassword(const std::optional<std::string>& file, ExtractOptions& options) {
  // Ties the length limit to kPasswordSize, so the longest terminated password, kMaxPasswordLength
  // + 1 bytes, is at most kPasswordSize.
  static_assert(kMaxPasswordLength < kPasswordSize);
  return ReadPasswordInto(file, options.Password, sizeof options.Password);
}

bool AskPasswordOnTerminal(char* answer, size_t size, const char* shown_name) noexcept {
  const char* shown = shown_name != nullptr ? shown_name : "The archive";
  // The name may come from an archive header, so it goes through WriteTerminalText. Without a
  // name, "The archive" is shown.
  WriteTerminalText(stderr, shown, std::strlen(shown), false);  // an entry name from the archive
  std::fprintf(stderr, " is encrypted.\n");
  return ReadPasswordInto(std::nullopt, answer, size);
}
