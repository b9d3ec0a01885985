// Time conversions: DOS times with their 2-second granularity, file times with the 100 ns
// remainder, broken-down local times, and records damaged headers can produce.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "platform/time_record.h"

namespace {

// Make sets every date and time field; Remainder defaults to 0, so whole-second cases need not
// pass it.
TimeRecord Make(int year, int month, int day, int hour, int minute, int second, int remainder = 0) {
  TimeRecord t;
  t.Year = year, t.Month = month, t.Day = day, t.Hour = hour, t.Minute = minute, t.Second = second;
  t.Remainder = remainder;
  return t;
}

// ExpectFields uses EXPECT rather than ASSERT, so every mismatching field is reported, Remainder
// included.
void ExpectFields(const TimeRecord& t, int year, int month, int day, int hour, int minute, int second, int remainder) {
  EXPECT_EQ(t.Year, year);
  EXPECT_EQ(t.Month, month);
  EXPECT_EQ(t.Day, day);
  EXPECT_EQ(t.Hour, hour);
  EXPECT_EQ(t.Minute, minute);
  EXPECT_EQ(t.Second, second);
  EXPECT_EQ(t.Remainder, remainder);
}

TEST(DosTime, HandDecodedValues) {
  TimeRecord t;
  // The fields expected below read the upper half as year 29 after 1980, month 1 and day 1, with a
  // zero time half.
  FromDosTime(t, 0x3A210000);
  ExpectFields(t, 2009, 1, 1, 0, 0, 0, 0);
  // 2023-07-15 13:45:58: year 43, month 7, day 15, hour 13, minute 45, seconds/2 = 29.
  uint32_t v = (43u << 25) | (7u << 21) | (15u << 16) | (13u << 11) | (45u << 5) | 29u;
  FromDosTime(t, v);
  ExpectFields(t, 2023, 7, 15, 13, 45, 58, 0);
  // 58 seconds is even, so encoding the decoded record gives back v bit for bit.
  EXPECT_EQ(ToDosTime(t), v);
}

TEST(DosTime, OddSecondsRoundDownAndFieldsAreNotValidated) {
  // 59 seconds keeps only 59 / 2 = 29 in the low five bits, so decoding would give 58.
  EXPECT_EQ(ToDosTime(Make(2020, 2, 29, 23, 59, 59)) & 0x1F, 29u);
  TimeRecord t;
  FromDosTime(t, 0xFFFFFFFF);  // month 15, day 31, hour 31, minute 63, second 62
  ExpectFields(t, 2107, 15, 31, 31, 63, 62, 0);
  // The record decoded from all ones is out of range and encodes to 0, as do a year before 1980
  // and a cleared record.
  EXPECT_EQ(ToDosTime(t), 0u);
  EXPECT_EQ(ToDosTime(Make(1979, 12, 31, 0, 0, 0)), 0u);
  EXPECT_EQ(ToDosTime(TimeRecord{}), 0u);
}

TEST(FileTime, EpochDistanceIsExact) {
  // 1601-01-01 to 1970-01-01 in 100 ns units; both ends carry the same bias.
  uint64_t epoch1970 = ToFileTime(Make(1970, 1, 1, 0, 0, 0));
  uint64_t epoch1601 = ToFileTime(Make(1601, 1, 1, 0, 0, 0));
  // 134774 days times 86400 seconds times 10^7; the subtraction cancels any shared bias.
  EXPECT_EQ(epoch1970 - epoch1601, 116444736000000000ull);
  uint64_t leapDay = ToFileTime(Make(2000, 3, 1, 0, 0, 0)) - ToFileTime(Make(2000, 2, 28, 0, 0, 0));
  // 2000 is divisible by 400 and so a leap year (two days from Feb 28 to Mar 1); 1900 is divisible
  // by 100 but not 400 (one day).
  EXPECT_EQ(leapDay, 2 * 86400 * 10000000ull);
  uint64_t noLeap = ToFileTime(Make(1900, 3, 1, 0, 0, 0)) - ToFileTime(Make(1900, 2, 28, 0, 0, 0));
  EXPECT_EQ(noLeap, 86400 * 10000000ull);
}

TEST(FileTime, RoundTripKeepsTheRemainder) {
  const uint64_t samples[] = {
      116444736000000000ull,                // 1970-01-01
      132000000005000000ull,                // half a second past a whole second
      130000000000000001ull,                // 100 ns
      125911584000000000ull + 9999999ull,   // just before a second boundary
      300000000000000000ull,                // year 2551
  };
  for (uint64_t utc : samples) {
    TimeRecord t;
    FromFileTime(t, utc);
    EXPECT_EQ(ToFileTime(t), utc) << utc;
    // AsFileTime64 must agree with ToFileTime for every valid record.
    EXPECT_EQ(AsFileTime64(t), utc);
  }
  TimeRecord half;
  FromFileTime(half, 132000000005000000ull);
  // 132000000005000000 mod 10^7 is 5000000, the sub-second part kept in Remainder.
  EXPECT_EQ(half.Remainder, 5000000);
}

TEST(FileTime, BrokenDownRoundTripOverEveryMonthAndOddSeconds) {
  for (int month = 1; month <= 12; month++) {
    // Day 30 is valid in every month but February, which gets 29 in leap 2024; odd seconds and a
    // remainder are values a DOS time would lose.
    TimeRecord t = Make(2024, month, month == 2 ? 29 : 30, 23, 58, 59, 1234567);
    TimeRecord back;
    FromFileTime(back, ToFileTime(t));
    EXPECT_TRUE(SameTime(t, back)) << month;
  }
}

TEST(FileTime, RandomValidRecordsSurviveTheRoundTrip) {
  // The fixed seed makes the 20000 cases the same on every run.
  std::mt19937 random(99);
  for (int i = 0; i < 20000; i++) {
    // Years fall in 1602 to 29601 and days stop at 28, so every drawn record is valid; ASSERT
    // stops at the first failure.
    int year = 1602 + static_cast<int>(random() % 28000);
    int month = 1 + static_cast<int>(random() % 12);
    int day = 1 + static_cast<int>(random() % 28);
    TimeRecord t = Make(year, month, day, static_cast<int>(random() % 24), static_cast<int>(random() % 60),
                        static_cast<int>(random() % 60), static_cast<int>(random() % 10000000));
    TimeRecord back;
    FromFileTime(back, ToFileTime(t));
    ASSERT_TRUE(SameTime(t, back)) << year << "-" << month << "-" << day;
  }
}

TEST(FileTime, InvalidRecordsGiveZeroInsteadOfArbitraryTimes) {
  // Each record breaks one rule: month 0 or 13, Feb 29 in 2009, April 31, day 0, hour 24, minute
  // 60, second 62, a year before 1601.
  const TimeRecord bad[] = {Make(2009, 0, 1, 0, 0, 0),  Make(2009, 13, 1, 0, 0, 0), Make(2009, 2, 29, 0, 0, 0),
                            Make(2009, 4, 31, 0, 0, 0), Make(2009, 1, 0, 0, 0, 0),  Make(2009, 1, 1, 24, 0, 0),
                            Make(2009, 1, 1, 0, 60, 0), Make(2009, 1, 1, 0, 0, 62), Make(1600, 1, 1, 0, 0, 0)};
  for (const TimeRecord& t : bad) EXPECT_EQ(ToFileTime(t), 0u) << t.Year << "-" << t.Month << "-" << t.Day;
}

TEST(Comparison, ClearedRecordsCountAsEarliest) {
  TimeRecord cleared;
  TimeRecord set = Make(2009, 1, 1, 0, 0, 0);
  // A default record converts to 0, below every set time.
  EXPECT_EQ(AsFileTime64(cleared), 0u);
  EXPECT_FALSE(IsLater(cleared, set));
  EXPECT_TRUE(IsLater(set, cleared));
  TimeRecord other;
  EXPECT_TRUE(SameTime(cleared, other));
  EXPECT_TRUE(IsLaterOrSame(cleared, other));
  TimeRecord later = set;
  later.Remainder = 1;
  // A remainder of 1 (100 ns) alone makes a record later.
  EXPECT_TRUE(IsLater(later, set));
  EXPECT_FALSE(IsLaterOrSame(set, later));
  ClearTime(later);
  EXPECT_EQ(later.Year, 0);
}

}  // namespace
