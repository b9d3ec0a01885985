// Entry times as the format stores them: a DOS date-time in local time plus the
// optional extended-time field carrying odd seconds, 100 ns remainders and the
// creation, access and archiving times.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace pack {

struct LocalTime {
  int year = 1980;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  uint32_t remainder = 0;  // fraction of the second in 100 ns units, 0..9999999
};

struct EntryTimes {
  LocalTime modification;
  std::optional<LocalTime> creation;
  std::optional<LocalTime> access;
  std::optional<LocalTime> archiving;
};

// DOS date-time of t, with the odd second dropped; times outside 1980..2107 are
// clamped to the nearest representable one.
uint32_t ToDosTime(const LocalTime& t);

// The ext_time field for these times, or nothing when dos_time already says it all
// (even second, no remainder, no other times).
std::vector<uint8_t> EncodeExtTime(const EntryTimes& times);

}  // namespace pack
