// Conversions between DOS date-times, TimeRecord and system file times. The calendar
// arithmetic is the proleptic Gregorian one the system uses; only the local <-> UTC bias
// comes from the backend.
#include "platform/time_record.h"

#include "platform/backend.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// Days from 1601-01-01 (file-time epoch) to 1970-01-01 (the civil algorithm's epoch).
constexpr int64_t kDaysFrom1601To1970 = 134774;
// The system's calendar range for broken-down times.
constexpr int32_t kFirstYear = 1601;
constexpr int32_t kLastYear = 30827;
// File times at or above this are not valid (the system treats them as negative).
constexpr uint64_t kFileTimeLimit = uint64_t{1} << 63;

// Days from 1970-01-01 to a civil date, negative before it. Years start in March so the leap day
// falls last, and each 400-year era has 146097 days; e.g. 1970-01-01 gives y=1969, era=4, yoe=369,
// doy=306, doe=135080, and 4*146097+135080-719468 = 0.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil: z days from 1970-01-01 become year, month 1..12 and day; z=0 gives
// 1970-01-01.
void CivilFromDays(int64_t z, int32_t& y, int32_t& m, int32_t& d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int32_t>(yoe + era * 400 + (m <= 2));
}

bool IsLeapYear(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int32_t DaysInMonth(int32_t y, int32_t m) {
  static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Month is tested before DaysInMonth indexes its table with it, and the && chain stops at the
// first failed test, so an out-of-range month never reaches kDays.
bool FieldsValid(const TimeRecord& t) {
  return t.Year >= kFirstYear && t.Year <= kLastYear && t.Month >= 1 && t.Month <= 12 && t.Day >= 1 &&
         t.Day <= DaysInMonth(t.Year, t.Month) && t.Hour >= 0 && t.Hour <= 23 && t.Minute >= 0 &&
         t.Minute <= 59 && t.Second >= 0 && t.Second <= 59;
}

}  // namespace

void ClearTime(TimeRecord& t) { t.Year = 0; }

// From bit 0 up: seconds/2 (5 bits), minute (6), hour (5), day (5), month (4), years since 1980
// (7); e.g. a seconds field of 10 gives Second 20, a year field of 44 gives 2024.
void FromDosTime(TimeRecord& t, uint32_t v) {
  t.Second = static_cast<int32_t>((v & 0x1F) * 2);
  t.Minute = static_cast<int32_t>((v >> 5) & 0x3F);
  t.Hour = static_cast<int32_t>((v >> 11) & 0x1F);
  t.Day = static_cast<int32_t>((v >> 16) & 0x1F);
  t.Month = static_cast<int32_t>((v >> 21) & 0x0F);
  t.Year = static_cast<int32_t>((v >> 25) + 1980);
  t.Remainder = 0;
}

uint32_t ToDosTime(const TimeRecord& t) {
  // DOS years run from 1980 to 1980 + 127.
  constexpr int32_t kDosFirstYear = 1980;
  constexpr int32_t kDosLastYear = 2107;
  // An unset record (Year 0) fails the first test. Seconds are halved, so 20 and 21 both store 10.
  if (t.Year < kDosFirstYear || t.Year > kDosLastYear || !FieldsValid(t)) return 0;
  return (static_cast<uint32_t>(t.Year - kDosFirstYear) << 25) | (static_cast<uint32_t>(t.Month) << 21) |
         (static_cast<uint32_t>(t.Day) << 16) | (static_cast<uint32_t>(t.Hour) << 11) |
         (static_cast<uint32_t>(t.Minute) << 5) | static_cast<uint32_t>(t.Second / 2);
}

void FromFileTime(TimeRecord& t, uint64_t utcFileTime) {
  uint64_t local = SysUtcToLocal(utcFileTime);
  // A local time with the top bit set leaves the record unset instead of producing a date.
  if (local >= kFileTimeLimit) {
    ClearTime(t);
    return;
  }
  // Whole seconds since 1601 split into days and second of day; days move to the 1970 base
  // CivilFromDays counts from, and the sub-second rest stays in Remainder.
  uint64_t seconds = local / kFileTimeUnitsPerSecond;
  int64_t days = static_cast<int64_t>(seconds / kSecondsPerDay);
  int64_t secondOfDay = static_cast<int64_t>(seconds % kSecondsPerDay);
  CivilFromDays(days - kDaysFrom1601To1970, t.Year, t.Month, t.Day);
  t.Hour = static_cast<int32_t>(secondOfDay / 3600);
  t.Minute = static_cast<int32_t>(secondOfDay / 60 % 60);
  t.Second = static_cast<int32_t>(secondOfDay % 60);
  t.Remainder = static_cast<int32_t>(local % kFileTimeUnitsPerSecond);
}

uint64_t ToFileTime(const TimeRecord& t) {
  if (!FieldsValid(t)) return 0;
  int64_t days = DaysFromCivil(t.Year, t.Month, t.Day) + kDaysFrom1601To1970;
  int64_t seconds = days * kSecondsPerDay + t.Hour * 3600 + t.Minute * 60 + t.Second;
  uint64_t local = static_cast<uint64_t>(seconds) * kFileTimeUnitsPerSecond + static_cast<uint32_t>(t.Remainder);
  return SysLocalToUtc(local);
}

// Unset records count as 0, as do records with invalid fields through ToFileTime, so IsLater never
// finds either later than another.
uint64_t AsFileTime64(const TimeRecord& t) { return t.Year == 0 ? 0 : ToFileTime(t); }

FileTimesToSet::FileTimesToSet(const TimeRecord* modified, const TimeRecord* created,
                               const TimeRecord* accessed) {
  // The parameters come as modified, created, accessed, but Times and the pointers follow the
  // created, accessed, modified order the system setters take.
  const TimeRecord* records[3] = {created, accessed, modified};
  const uint64_t** used[3] = {&Created, &Accessed, &Modified};
  for (int i = 0; i < 3; i++) {
    Times[i] = 0;
    // A null or unset record leaves its pointer null, so that time is left as it is.
    if (records[i] == nullptr || records[i]->Year == 0) continue;
    Times[i] = ToFileTime(*records[i]);
    *used[i] = &Times[i];
  }
}

bool SameTime(const TimeRecord& a, const TimeRecord& b) {
  return a.Year == b.Year && a.Month == b.Month && a.Day == b.Day && a.Hour == b.Hour && a.Minute == b.Minute &&
         a.Second == b.Second && a.Remainder == b.Remainder;
}

bool IsLater(const TimeRecord& a, const TimeRecord& b) { return AsFileTime64(a) > AsFileTime64(b); }

bool IsLaterOrSame(const TimeRecord& a, const TimeRecord& b) { return IsLater(a, b) || SameTime(a, b); }
