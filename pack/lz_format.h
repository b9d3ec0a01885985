// The LZ stream's alphabets and slot tables as the encoder sees them: which symbol and
// which extra bits carry a length or a distance, and which matches each form can carry.
// Pure arithmetic over the stream layout; nothing here trusts or checks caller data.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace lz {

inline constexpr uint32_t kWindowSize = 0x400000;
// Matches stay one byte short of the full window: no decoder ever has to copy a byte
// onto itself, whatever its copy loop looks like.
inline constexpr uint32_t kMaxDistance = kWindowSize - 1;
inline constexpr uint32_t kMaxMatch = 260;  // the longest long match (258 + 2 adjustment)

// Main alphabet.
inline constexpr int kMainSymbols = 299;
inline constexpr int kEndOfBlock = 256;
inline constexpr int kFilterDefinition = 257;  // followed by a definition's bytes (filters)
inline constexpr int kRepeatLast = 258;    // the last match again, same length and distance
inline constexpr int kFirstRepeat = 259;   // 259..262: recent distance 0..3, length coded
inline constexpr int kFirstShort = 263;    // 263..270: length 2, distance 1..256
inline constexpr int kFirstLong = 271;     // 271..298: length slot, then a distance slot
// The other alphabets of an LZ block, in the order their lengths are sent.
inline constexpr int kDistanceSymbols = 60;
inline constexpr int kLowOffsetSymbols = 17;
inline constexpr int kLowOffsetRepeat = 16;  // this and the next 15 low offsets repeat
inline constexpr int kLowOffsetRepeatRun = 16;
inline constexpr int kRepeatLengthSymbols = 28;
inline constexpr int kCodeLengthSymbols = 20;
inline constexpr int kTableLengths = kMainSymbols + kDistanceSymbols + kLowOffsetSymbols +
                                     kRepeatLengthSymbols;  // 404
inline constexpr int kMaxCodeLength = 15;

inline constexpr int kLengthSlots = 28;
inline constexpr std::array<uint8_t, kLengthSlots> kLengthBits = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
inline constexpr std::array<uint8_t, kLengthSlots> kLengthBase = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  10,  12,  14,  16,  20,
    24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};

inline constexpr int kShortSlots = 8;
inline constexpr std::array<uint8_t, kShortSlots> kShortBase = {0, 4, 8, 16, 32, 64, 128, 192};
inline constexpr std::array<uint8_t, kShortSlots> kShortBits = {2, 2, 3, 4, 5, 6, 6, 6};
inline constexpr uint32_t kMaxShortDistance = 256;

// Distance slots: 4 slots without extra bits, two each for 1..15 bits, 14 with 16 bits
// and 12 with 18 bits; each base follows the previous slot's range.
struct DistanceSlots {
  std::array<uint32_t, kDistanceSymbols> base{};
  std::array<uint8_t, kDistanceSymbols> bits{};
  constexpr DistanceSlots() {
    int slot = 0;
    auto add = [&](int count, uint8_t extra) {
      for (int i = 0; i < count; ++i, ++slot) {
        bits[slot] = extra;
        base[slot] = slot == 0 ? 0 : base[slot - 1] + (1u << bits[slot - 1]);
      }
    };
    add(4, 0);
    for (uint8_t b = 1; b <= 15; ++b) add(2, b);
    add(14, 16);
    add(12, 18);
  }
};
inline constexpr DistanceSlots kDistanceSlots{};
// Where the 16-bit and the 18-bit distance slots start (distance - 1).
inline constexpr uint32_t kSixteenBitSlotsStart = 131072;
inline constexpr uint32_t kEighteenBitSlotsStart = 1048576;
// Slots above this one send their low four extra bits through the low-offset alphabet.
inline constexpr int kLastDirectDistanceSlot = 9;

// Long matches lose one length step at these distances: the decoder adds them back.
inline constexpr uint32_t kFirstLengthBonus = 0x2000;
inline constexpr uint32_t kSecondLengthBonus = 0x40000;

inline uint32_t LengthBonus(uint32_t distance) {
  return (distance >= kFirstLengthBonus) + (distance >= kSecondLengthBonus);
}

namespace detail {

// Slot of every value 0..255 (lengths) and of every short distance 1..256 (index d - 1).
template <std::size_t N>
constexpr std::array<uint8_t, 256> SlotTable(const std::array<uint8_t, N>& bases) {
  std::array<uint8_t, 256> table{};
  std::size_t slot = 0;
  for (int value = 0; value < 256; ++value) {
    while (slot + 1 < N && bases[slot + 1] <= value) ++slot;
    table[value] = static_cast<uint8_t>(slot);
  }
  return table;
}

inline constexpr std::array<uint8_t, 256> kLengthSlotOf = SlotTable(kLengthBase);
inline constexpr std::array<uint8_t, 256> kShortSlotOf = SlotTable(kShortBase);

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
