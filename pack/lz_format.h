// The LZ stream's slot lookups as the encoder needs them: which symbol and which extra
// bits carry a length or a distance, and which matches each form can carry. The alphabets
// and slot tables themselves are the format's (format/lz_alphabet.h). Pure arithmetic over
// the stream layout; nothing here trusts or checks caller data.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "format/lz_alphabet.h"

namespace lz {

// Matches stay one byte short of the full window: no decoder ever has to copy a byte
// onto itself, whatever its copy loop looks like.
inline constexpr uint32_t kMaxDistance = kWindowSize - 1;
inline constexpr uint32_t kMaxMatch = 260;  // the longest long match (258 + 2 adjustment)
inline constexpr uint32_t kMaxShortDistance = 256;

// Where the 16-bit and the 18-bit distance slots start (distance - 1).
inline constexpr uint32_t kSixteenBitSlotsStart = 131072;
inline constexpr uint32_t kEighteenBitSlotsStart = 1048576;

// Long matches this far back are coded one (or two) bytes shorter: the decoder adds them back.
inline uint32_t LengthBonus(uint32_t distance) {
  return (distance >= kLongerMatchDistance1) + (distance >= kLongerMatchDistance2);
}

namespace detail {

// Slot of every value 0..255 (lengths) and of every short distance 1..256 (index d - 1).
template <std::size_t N>
constexpr std::array<uint8_t, 256> SlotTable(const uint32_t (&bases)[N]) {
  std::array<uint8_t, 256> table{};
  std::size_t slot = 0;
  for (int value = 0; value < 256; ++value) {
    while (slot + 1 < N && bases[slot + 1] <= static_cast<uint32_t>(value)) ++slot;
    table[value] = static_cast<uint8_t>(slot);
  }
  return table;
}

inline constexpr std::array<uint8_t, 256> kLengthSlotOf = SlotTable(kLengthSlots.base);
inline constexpr std::array<uint8_t, 256> kShortSlotOf = SlotTable(kShortDistanceSlots.base);

}  // namespace detail

// Slot of a value 0..255 in the length slot table.
inline int LengthSlot(uint32_t value) { return detail::kLengthSlotOf[value]; }

// Slot of a distance 1..kWindowSize.
inline int DistanceSlot(uint32_t distance) {
  const uint32_t offset = distance - 1;
  if (offset < 4) return static_cast<int>(offset);
  // Slots 4..33 come in pairs per bit count: the top bit picks the pair, the next one the slot.
  if (offset < kSixteenBitSlotsStart) {
    const int top = 31 - __builtin_clz(offset);
    return 2 * top + static_cast<int>((offset >> (top - 1)) & 1);
  }
  // Then 14 slots of 64 KB and 12 of 256 KB.
  if (offset < kEighteenBitSlotsStart) return 32 + static_cast<int>(offset >> 16);
  return 44 + static_cast<int>(offset >> 18);
}

// Slot of a short-match distance 1..256.
inline int ShortSlot(uint32_t distance) { return detail::kShortSlotOf[distance - 1]; }

// Shortest and longest match a long-match symbol can carry at this distance.
inline uint32_t MinLongMatch(uint32_t distance) { return 3 + LengthBonus(distance); }
inline uint32_t MaxLongMatch(uint32_t distance) { return 258 + LengthBonus(distance); }
// Repeat matches (symbols 259..262) carry 2..257 bytes.
inline constexpr uint32_t kMinRepeatMatch = 2;
inline constexpr uint32_t kMaxRepeatMatch = 257;

}  // namespace lz
