// File times: TimeRecord (broken-down local time with a 100 ns remainder), 32-bit DOS
// date-times from archive headers, and system file times (UTC, 100 ns units since
// 1601-01-01) as one 64-bit number. Local <-> UTC uses the system's current bias.
#pragma once
#include <cstdint>

struct TimeRecord {
  int32_t Year = 0;  // 0: the time is not set
  int32_t Month = 0;
  int32_t Day = 0;
  int32_t Hour = 0;
  int32_t Minute = 0;
  int32_t Second = 0;
  int32_t Remainder = 0;  // fraction of the second, 100 ns units (0..9999999)
};

constexpr uint64_t kFileTimeUnitsPerSecond = 10000000;

void ClearTime(TimeRecord& t);
// Fields are taken as they are, without validation (seconds are always even).
void FromDosTime(TimeRecord& t, uint32_t dosTime);
// The local DOS time of the record (2-second granularity, odd seconds round down);
// 0 when the record is not set or lies outside 1980..2107.
uint32_t ToDosTime(const TimeRecord& t);
// UTC file time -> local record.
void FromFileTime(TimeRecord& t, uint64_t utcFileTime);
// Local record -> UTC file time; 0 when the record's fields do not form a valid date
// and time (damaged headers must not produce arbitrary times).
uint64_t ToFileTime(const TimeRecord& t);
uint64_t AsFileTime64(const TimeRecord& t);  // 0 when Year is 0

// The three times a file or folder gets, as the system setters take them: a null entry
// leaves that time as it is (its record is missing or not set).
struct FileTimesToSet {
  uint64_t Times[3];
  const uint64_t* Created = nullptr;
  const uint64_t* Accessed = nullptr;
  const uint64_t* Modified = nullptr;
  FileTimesToSet(const TimeRecord* modified, const TimeRecord* created, const TimeRecord* accessed);
  // The pointers point into Times: a copy would point into the original.
  FileTimesToSet(const FileTimesToSet&) = delete;
  FileTimesToSet& operator=(const FileTimesToSet&) = delete;
};

bool SameTime(const TimeRecord& a, const TimeRecord& b);
bool IsLater(const TimeRecord& a, const TimeRecord& b);
bool IsLaterOrSame(const TimeRecord& a, const TimeRecord& b);
