// File times as the system reports them (seconds and nanoseconds since 1970, UTC) and
// their conversion to the local broken-down time the format stores. SOURCE_DATE_EPOCH
// clamps every time written, as reproducible builds expect.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "pack/entry_times.h"
#include "pack/pack_error.h"

namespace pack {

struct UnixTime {
  int64_t seconds = 0;
  uint32_t nanoseconds = 0;
};

// Local time of t in the process's time zone, remainder in 100 ns units.
LocalTime ToLocalTime(const UnixTime& t);

// t, or the clamp when t is later than it.
UnixTime ClampTime(const UnixTime& t, std::optional<int64_t> clamp);

// The value of SOURCE_DATE_EPOCH: nothing when unset or empty; throws when it is not a
// plain decimal number of seconds.
std::optional<int64_t> ParseSourceDateEpoch(const char* value);

}  // namespace pack
