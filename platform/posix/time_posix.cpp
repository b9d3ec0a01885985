// Local <-> UTC on POSIX: one bias, taken from the time zone at the first use, applied
// in both directions, so that converting there and back always gives the start value.
#include <ctime>

#include "platform/backend.h"

namespace {

int64_t BiasUnits() {
  static bool known;
  static int64_t bias;
  if (!known) {
    known = true;
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    bias = static_cast<int64_t>(local.tm_gmtoff) * static_cast<int64_t>(kFileTimeUnitsPerSecond);
  }
  return bias;
}

}  // namespace

uint64_t SysUtcToLocal(uint64_t utc) { return utc + static_cast<uint64_t>(BiasUnits()); }

uint64_t SysLocalToUtc(uint64_t local) { return local - static_cast<uint64_t>(BiasUnits()); }
