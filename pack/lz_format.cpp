// Slot lookups for the LZ stream's length and distance tables (see lz_format.h).
// Callers pass values inside the ranges the tables cover.
#include "pack/lz_format.h"

#include <cstddef>

namespace lz {

namespace {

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

constexpr std::array<uint8_t, 256> kLengthSlotOf = SlotTable(kLengthBase);
constexpr std::array<uint8_t, 256> kShortSlotOf = SlotTable(kShortBase);

}  // namespace

int LengthSlot(uint32_t value) { return kLengthSlotOf[value]; }

int DistanceSlot(uint32_t distance) {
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

int ShortSlot(uint32_t distance) { return kShortSlotOf[distance - 1]; }

}  // namespace lz
