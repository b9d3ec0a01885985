// Alphabets and slot tables of LZ blocks: which symbol means what, and the base value and
// extra-bit count of each length and distance slot. Pure constants, built at compile time;
// the decoder and the encoder both take their numbers here.
#pragma once
#include <cstdint>

// Matches reach back at most this far; the decoder's window has exactly this size.
constexpr uint32_t kWindowSize = 0x400000;
// No code of any table is longer.
constexpr uint32_t kMaxCodeLength = 15;

constexpr uint32_t kMainAlphabetSize = 299;
constexpr uint32_t kDistanceAlphabetSize = 60;
constexpr uint32_t kLowOffsetAlphabetSize = 17;
constexpr uint32_t kRepeatLengthAlphabetSize = 28;
constexpr uint32_t kLengthCodeAlphabetSize = 20;
// The four alphabets' code lengths travel as one run.
constexpr uint32_t kCodeLengthCount =
    kMainAlphabetSize + kDistanceAlphabetSize + kLowOffsetAlphabetSize + kRepeatLengthAlphabetSize;

// Main alphabet: literals below kEndOfBlockSymbol, then the commands.
constexpr uint32_t kEndOfBlockSymbol = 256;
constexpr uint32_t kFilterSymbol = 257;
constexpr uint32_t kLastMatchSymbol = 258;
constexpr uint32_t kFirstRepeatSymbol = 259;  // 259..262: recent_distances[0..3]
constexpr uint32_t kFirstShortSymbol = 263;   // 263..270: short distances, length 2
constexpr uint32_t kFirstLongSymbol = 271;    // 271..298: length slots
// Low-offset symbol that repeats the previous low offset for this match and
// kLowOffsetRepeatCount more (16 matches in all).
constexpr uint32_t kLowOffsetRepeatSymbol = 16;
constexpr uint32_t kLowOffsetRepeatCount = 15;
// Distance slots above this one send their low four bits through the low-offset table.
constexpr uint32_t kLastPlainDistanceSlot = 9;
// Matches this far back are one (and, past the second, two) bytes longer than coded.
constexpr uint32_t kLongerMatchDistance1 = 0x2000;
constexpr uint32_t kLongerMatchDistance2 = 0x40000;

// Length slots of long and repeat matches (symbols 271..298, and the repeat-length alphabet).
constexpr uint32_t kLengthSlotCount = 28;
struct SlotTable28 {
  uint32_t base[kLengthSlotCount];
  uint8_t bits[kLengthSlotCount];
};

// Length slots: 8 slots of 0 extra bits, then 4 per bit count.
constexpr SlotTable28 MakeLengthSlots() {
  SlotTable28 t{};
  uint32_t base = 0;
  for (uint32_t slot = 0; slot < kLengthSlotCount; slot++) {
    uint8_t bits = slot < 8 ? 0 : uint8_t((slot - 4) / 4);
    t.base[slot] = base;
    t.bits[slot] = bits;
    base += 1u << bits;
  }
  return t;
}
inline constexpr SlotTable28 kLengthSlots = MakeLengthSlots();

struct DistanceSlots {
  uint32_t base[kDistanceAlphabetSize];
  uint8_t bits[kDistanceAlphabetSize];
};

// Slots per extra-bit count 0..18: 4, then 2 for 1..15, 14 for 16, none for 17, 12 for 18.
constexpr DistanceSlots MakeDistanceSlots() {
  constexpr uint8_t kSlotsPerBitCount[19] = {4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 14, 0, 12};
  DistanceSlots t{};
  uint32_t slot = 0, base = 0;
  for (uint8_t bits = 0; bits < 19; bits++) {
    for (uint8_t i = 0; i < kSlotsPerBitCount[bits]; i++, slot++) {
      t.base[slot] = base;
      t.bits[slot] = bits;
      base += 1u << bits;
    }
  }
  return t;
}
inline constexpr DistanceSlots kDistanceSlots = MakeDistanceSlots();
static_assert(kDistanceSlots.base[59] + 1 + ((1u << kDistanceSlots.bits[59]) - 1) == kWindowSize,
              "the largest distance is the window size");

// Short matches (symbols 263..270): length 2, distance 1..256.
constexpr uint32_t kShortSlotCount = 8;
struct ShortDistanceSlots {
  uint32_t base[kShortSlotCount];
  uint8_t bits[kShortSlotCount];
};
inline constexpr ShortDistanceSlots kShortDistanceSlots = {{0, 4, 8, 16, 32, 64, 128, 192},
                                                            {2, 2, 3, 4, 5, 6, 6, 6}};
