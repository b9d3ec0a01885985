// Redraws at most five times a second; the line is cleared when the work ends.
#include "cli/progress_line.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define QEL_ISATTY _isatty
#define QEL_FILENO _fileno
#else
#include <unistd.h>
#define QEL_ISATTY isatty
#define QEL_FILENO fileno
#endif

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(200);
constexpr auto kQuietStart = std::chrono::milliseconds(500);  // short work shows nothing

}  // namespace

// last_draw_ is initialised from start_, so start_ must stay declared before last_draw_ in the
// class.
ProgressLine::ProgressLine(uint64_t total)
    : total_(total), enabled_(QEL_ISATTY(QEL_FILENO(stderr)) != 0),
      start_(std::chrono::steady_clock::now()), last_draw_(start_) {}

ProgressLine::~ProgressLine() {
  // Forty spaces overwrite the drawn line and the final carriage return puts the cursor back at
  // its start; runs that never drew leave the terminal untouched.
  if (drawn_) std::fprintf(stderr, "\r%40s\r", "");
}

void ProgressLine::Advance(uint64_t bytes) {
  done_ += bytes;
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  // No line appears before 500 ms have passed, and at most one per 200 ms after that.
  if (now - start_ < kQuietStart || now - last_draw_ < kRedrawInterval) return;
  last_draw_ = now;
  Draw();
}

void ProgressLine::Draw() {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const unsigned percent = total_ == 0 ? 100 : static_cast<unsigned>(done_ * 100 / total_);
  // Average since construction in units of 10^6 bytes: 300,000,000 bytes after 2 s shows 150.0
  // MB/s.
  const double rate = seconds > 0 ? static_cast<double>(done_) / seconds / 1e6 : 0;
  std::fprintf(stderr, "\r%3u%%  %.1f MB/s   ", percent, rate);
  std::fflush(stderr);
  drawn_ = true;
}
