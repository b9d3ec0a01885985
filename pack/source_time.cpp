// Conversion through the C runtime's local-time routine: the reader turns DOS times
// back with the same time-zone rules of the machine it runs on.
#include "pack/source_time.h"

#include <ctime>

namespace pack {
namespace {

constexpr int64_t kMaxEpochDigits = 18;  // keeps the parse inside int64_t

}  // namespace

LocalTime ToLocalTime(const UnixTime& t) {
  const time_t seconds = static_cast<time_t>(t.seconds);
  std::tm parts{};
#ifdef _WIN32
  if (localtime_s(&parts, &seconds) != 0) return LocalTime{};
#else
  if (localtime_r(&seconds, &parts) == nullptr) return LocalTime{};
#endif
  LocalTime local;
  local.year = parts.tm_year + 1900;
  local.month = parts.tm_mon + 1;
  local.day = parts.tm_mday;
  local.hour = parts.tm_hour;
  local.minute = parts.tm_min;
  local.second = parts.tm_sec > 59 ? 59 : parts.tm_sec;  // a leap second folds into :59
  local.remainder = t.nanoseconds / 100;
  return local;
}

UnixTime ClampTime(const UnixTime& t, std::optional<int64_t> clamp) {
  if (clamp && t.seconds >= *clamp && !(t.seconds == *clamp && t.nanoseconds == 0)) return UnixTime{*clamp, 0};
  return t;
}

std::optional<int64_t> ParseSourceDateEpoch(const char* value) {
  if (value == nullptr || *value == '\0') return std::nullopt;
  int64_t seconds = 0;
  int digits = 0;
  for (const char* p = value; *p; ++p) {
    if (*p < '0' || *p > '9' || ++digits > kMaxEpochDigits)
      throw PackError(Exit::Fatal, std::string("SOURCE_DATE_EPOCH is not a number of seconds: ") + value);
    seconds = seconds * 10 + (*p - '0');
  }
  return seconds;
}

}  // namespace pack
