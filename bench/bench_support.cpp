// Clocks and memory I/O for the benchmark programs.
#include "bench/bench_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Passed to posix_spawnp, so the child inherits the benchmark's environment.
extern char** environ;

namespace bench {

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The arguments are taken by value because argv needs writable char pointers from data(). Only
// standard output goes to /dev/null, so the child's error messages still show. wait4 collects the
// child's resource use, and any start failure, signal or nonzero exit ends the benchmark with
// status 2.
double ChildSeconds(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "bench: cannot run %s\n", argv[0]);
    std::exit(2);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  posix_spawn_file_actions_destroy(&quiet);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench: %s failed\n", argv[0]);
    std::exit(2);
  }
  // User and system time are added as seconds plus microseconds times 1e-6; for example 1 s 500000
  // µs user and 0 s 250000 µs system give 1.75.
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

int MemoryIo::ReadPacked(uint8_t* buffer, int count) {
  // The count is clamped to the bytes not yet read, so once all packed bytes are consumed every
  // call returns 0.
  const size_t n = std::min(size_t(count), packed_.size() - read_);
  std::memcpy(buffer, packed_.data() + read_, n);
  read_ += n;
  return int(n);
}

// Output accumulates: nothing is cleared between calls, so the sink ends up holding the entry's
// whole unpacked stream.
void MemoryIo::WriteUnpacked(const uint8_t* data, size_t count) { out_.insert(out_.end(), data, data + count); }

}  // namespace bench
