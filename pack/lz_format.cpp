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
  // Binary search over the 60 bases: the slot is the last base not above distance - 1.
  const uint32_t offset = distance - 1;
  int low = 0, high = kDistanceSymbols - 1;
  while (low < high) {
    const int mid = (low + high + 1) / 2;
    if (kDistanceSlots.base[mid] <= offset) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return low;
}

int ShortSlot(uint32_t distance) { return kShortSlotOf[distance - 1]; }

}  // namespace lz
