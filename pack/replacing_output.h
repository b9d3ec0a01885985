// An output file that appears only when complete: data goes to a temporary file beside
// the target, which replaces the target on Commit and is removed otherwise, so a failed
// run never leaves a half-written archive or installer behind.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>

#include "pack/pack_error.h"

namespace pack {

class ReplacingOutput {
 public:
  ReplacingOutput() = default;
  ReplacingOutput(const ReplacingOutput&) = delete;
  ReplacingOutput& operator=(const ReplacingOutput&) = delete;
  ~ReplacingOutput();

  // Throws with exit code 9 when the temporary file cannot be created or target exists
  // but is no regular file; a target that is a link to a file replaces the linked file.
  void Open(const std::filesystem::path& target);
  std::ofstream& Stream() { return stream_; }
  const std::filesystem::path& TemporaryPath() const { return temporary_; }
  // Closes and moves the file into place; throws with exit code 5 or 9 when that fails.
  void Commit();

  // Makes Ctrl+C and termination remove the unfinished file and end with exit code 255.
  static void RemoveUnfinishedOnInterrupt();

 private:
  std::string shown_name_;  // the target as given, for messages
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::ofstream stream_;
  bool committed_ = false;
};

}  // namespace pack
