// Command-line arguments as UTF-8, whatever the system's own form, and a small cursor
// over them for the commands' option parsing.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

std::vector<std::string> Utf8Arguments(int argc, char** argv);

// The running program's own file, for finding the sfx module next to it.
std::filesystem::path ProgramPath(const std::string& argv0);

class ArgumentCursor {
 public:
  explicit ArgumentCursor(std::vector<std::string> args) : args_(std::move(args)) {}

  bool Done() const { return next_ >= args_.size(); }
  const std::string& Peek() const { return args_[next_]; }
  std::string Take() { return args_[next_++]; }
  // The value of an option that takes one: the rest after "=", or the next argument.
  // False when none is left.
  bool TakeValue(const std::string& option, std::string& value);

 private:
  std::vector<std::string> args_;
  size_t next_ = 0;
};
