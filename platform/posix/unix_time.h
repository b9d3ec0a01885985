// UTC file times (100 ns since 1601) <-> POSIX times (since 1970).
#pragma once
#include <cstdint>
#include <ctime>
#include <sys/stat.h>

// 100 ns units from 1601-01-01 to 1970-01-01.
constexpr uint64_t kUnixEpochFileTime = 116444736000000000ull;

// A null time gives UTIME_OMIT, which leaves that time alone.
inline timespec FileTimeToTimespec(const uint64_t* fileTime) {
  timespec t{};
  if (fileTime == nullptr) {
    t.tv_nsec = UTIME_OMIT;
    return t;
  }
  int64_t units = static_cast<int64_t>(*fileTime - kUnixEpochFileTime);
  int64_t seconds = units / 10000000;
  int64_t rest = units % 10000000;
  if (rest < 0) {
    rest += 10000000;
    seconds--;
  }
  t.tv_sec = static_cast<time_t>(seconds);
  t.tv_nsec = static_cast<long>(rest * 100);
  return t;
}

inline uint64_t TimespecToFileTime(const timespec& t) {
  return static_cast<uint64_t>(static_cast<int64_t>(t.tv_sec) * 10000000 + t.tv_nsec / 100) + kUnixEpochFileTime;
}
