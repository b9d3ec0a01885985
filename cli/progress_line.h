// One self-overwriting line with percent and MB/s on a terminal; nothing at all when the
// output is not a terminal, so logs and pipes get no control characters.
#pragma once
#include <chrono>
#include <cstdint>

class ProgressLine {
 public:
  explicit ProgressLine(uint64_t total);
  ~ProgressLine();

  void Advance(uint64_t bytes);

 private:
  void Draw();

  uint64_t total_;
  uint64_t done_ = 0;
  bool enabled_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_draw_;
};
