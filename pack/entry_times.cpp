// DOS time and extended-time encoding. The remainder is written with as few bytes as
// keep it exact: the field holds the upper n bytes of a 24-bit value.
#include "pack/entry_times.h"

namespace pack {
namespace {

constexpr int kFirstDosYear = 1980;
constexpr int kLastDosYear = 2107;  // 7 bits of years after 1980
constexpr uint32_t kMaxRemainder = 9999999;

LocalTime ClampToDosRange(const LocalTime& t) {
  if (t.year < kFirstDosYear) return LocalTime{};
  if (t.year > kLastDosYear) return LocalTime{kLastDosYear, 12, 31, 23, 59, 59, kMaxRemainder};
  LocalTime clamped = t;
  if (clamped.remainder > kMaxRemainder) clamped.remainder = kMaxRemainder;
  return clamped;
}

// One 4-bit group plus the bytes it asks for; the DOS time itself is added by the caller.
uint8_t TimeGroup(const LocalTime& t, std::vector<uint8_t>& remainder_bytes) {
  uint8_t group = 0x8;
  if (t.second & 1) group |= 0x4;
  uint32_t remainder = t.remainder;
  int count = 3;
  while (count > 0 && (remainder & 0xFF) == 0) {
    remainder >>= 8;
    --count;
  }
  // Byte j goes to bit 8 * (j + 3 - n): least significant of the kept upper bytes first.
  for (int j = 0; j < count; ++j) remainder_bytes.push_back(static_cast<uint8_t>(remainder >> (8 * j)));
  return static_cast<uint8_t>(group | count);
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

uint32_t ToDosTime(const LocalTime& time) {
  const LocalTime t = ClampToDosRange(time);
  return static_cast<uint32_t>(t.year - kFirstDosYear) << 25 | static_cast<uint32_t>(t.month) << 21 |
         static_cast<uint32_t>(t.day) << 16 | static_cast<uint32_t>(t.hour) << 11 |
         static_cast<uint32_t>(t.minute) << 5 | static_cast<uint32_t>(t.second) >> 1;
}

std::vector<uint8_t> EncodeExtTime(const EntryTimes& times) {
  const LocalTime modification = ClampToDosRange(times.modification);
  const bool needed = (modification.second & 1) || modification.remainder != 0 || times.creation ||
                      times.access || times.archiving;
  if (!needed) return {};

  std::vector<uint8_t> body;
  uint16_t flags = 0;
  std::vector<uint8_t> remainder;
  flags |= static_cast<uint16_t>(TimeGroup(modification, remainder) << 12);
  body.insert(body.end(), remainder.begin(), remainder.end());

  const std::optional<LocalTime>* others[] = {&times.creation, &times.access, &times.archiving};
  int shift = 8;
  for (const std::optional<LocalTime>* other : others) {
    if (other->has_value()) {
      const LocalTime t = ClampToDosRange(**other);
      remainder.clear();
      flags |= static_cast<uint16_t>(TimeGroup(t, remainder) << shift);
      PutU32(body, ToDosTime(t));
      body.insert(body.end(), remainder.begin(), remainder.end());
    }
    shift -= 4;
  }

  std::vector<uint8_t> field{static_cast<uint8_t>(flags), static_cast<uint8_t>(flags >> 8)};
  field.insert(field.end(), body.begin(), body.end());
  return field;
}

}  // namespace pack
